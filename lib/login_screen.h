#pragma once

#include "biometric_service.h"
#include "crypto_service.h"
#include "ui/page.h"

#include <QCoro/QCoroTask>

#include <optional>

class ProgressSpinner;
class QAction;
class QLabel;
class QPushButton;
class QStackedWidget;
class TextField;

// The unlock screen: the master password (typed, or released by Windows Hello) is
// turned into the vault key and proved against the stored verification hash; the
// main vault screen then replaces every screen.
class LoginScreen : public Page
{
    Q_OBJECT
public:
    explicit LoginScreen(QWidget *parent = nullptr);
    ~LoginScreen() override;

    // Without texts (the Windows Hello path) the defaults of that path are used.
    QCoro::Task<> _login(std::optional<QString> configNotFoundMsg = std::nullopt,
                         std::optional<QString> incorrectPasswordMsg = std::nullopt,
                         std::optional<QString> loginFailedMsg = std::nullopt);
    QCoro::Task<> _tryBiometricLogin(QString reason);

    bool isBusy() const { return _busy; }
    bool automaticAttemptStarted() const { return _automaticAttemptStarted; }
    TextField *passwordField() const { return _password; }
    QPushButton *unlockButton() const { return _unlock; }
    QAction *biometricAction() const { return _biometric; }
    ProgressSpinner *progressIndicator() const { return _spinner; }

    // Unequal lengths give false; otherwise every byte pair is compared, without
    // stopping early.
    static bool _areListsEqual(const QByteArray &a, const QByteArray &b);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void loginFromUser();
    void setBusy(bool busy);

    TextField *_password;
    QAction *_biometric;
    QStackedWidget *_actionArea;
    QPushButton *_unlock;
    ProgressSpinner *_spinner;
    CryptoService _cryptoService;
    BiometricService _biometricService;
    bool _busy = false;
    bool _automaticAttemptStarted = false;
};
