#pragma once

#include "biometric_service.h"
#include "crypto_service.h"
#include "secure_buffer.h"
#include "ui/page.h"

#include <QCoro/QCoroTask>

class BusyButton;
class QPushButton;
class StrengthBar;
class TextField;

// First-run set-up: the master password twice, its live strength, then the master
// salt, verification hash, set-up flag and device identifier are stored, Windows
// Hello unlock is offered, and the main vault screen replaces every screen.
class SetupScreen : public Page
{
    Q_OBJECT
public:
    explicit SetupScreen(QWidget *parent = nullptr);
    ~SetupScreen() override;

    QCoro::Task<> _createMasterPassword();
    bool isBusy() const { return _busy; }

    TextField *passwordField() const { return _password; }
    TextField *confirmField() const { return _confirm; }
    StrengthBar *strengthBar() const { return _strength; }
    BusyButton *saveButton() const { return _save; }
    QPushButton *cancelButton() const { return _cancel; }

private:
    void _checkPasswordStrength();
    QCoro::Task<bool> _showEnableBiometricsDialog();
    void _navigateToHome(VaultKey key);
    void setBusy(bool busy);

    TextField *_password;
    StrengthBar *_strength;
    TextField *_confirm;
    BusyButton *_save;
    QPushButton *_cancel;
    CryptoService _cryptoService;
    BiometricService _biometricService;
    bool _busy = false;
};
