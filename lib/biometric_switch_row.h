#pragma once

// The settings screen's biometric unlock switch: a row shown only on a device that
// can verify the user, whose switch shows whether biometric unlock is on. Turning it
// on takes a verification and then the master password, checked against the stored
// verification hash; turning it off removes the stored copy at once. Owned by the
// settings screen, which hands in its own way of appending a row so the row sits at
// its place in the list.

#include "biometric_service.h"
#include "crypto_service.h"
#include "ui/icons.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class BiometricEnableDialog;
class LocalAuthenticator;
class Page;
class SettingsRow;
class ToggleSwitch;

class BiometricSwitchRow : public QObject
{
    Q_OBJECT
public:
    using AppendRow = std::function<SettingsRow *(Icons::Name icon, const QString &objectName)>;

    // authenticator: empty for the one of this OS (createLocalAuthenticator()).
    BiometricSwitchRow(Page *screen, const AppendRow &appendRow,
                       std::shared_ptr<LocalAuthenticator> authenticator = {});

    SettingsRow *row() const { return _row; }
    ToggleSwitch *toggle() const { return _switch; }
    bool biometricsAvailable() const { return _biometricsAvailable; }
    bool biometricsEnabled() const { return _biometricsEnabled; }
    // Whether _checkBiometrics has finished once.
    bool biometricsChecked() const { return _checked; }

    // The confirmation after switching off: no catalogue text exists for it, so the
    // few words are kept here per language of the catalogue.
    static QString disabledMessage(const QString &localeName);

    QCoro::Task<> _checkBiometrics();
    QCoro::Task<> _handleBiometricSwitch(bool value);
    // Opens the enabling dialog and returns at once.
    void _promptForMasterPasswordAndEnable();

Q_SIGNALS:
    void checkFinished();
    void switchHandled();
    void enablingCheckFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<> _runEnablingCheck(QPointer<BiometricEnableDialog> dialog);
    void _rebuild();
    void _retranslate();

    // A QWidget pointer: it is still read while the screen is being taken down.
    QPointer<QWidget> _screen;
    SettingsRow *_row;
    QPointer<QWidget> _divider;
    ToggleSwitch *_switch;
    BiometricService _biometricService;
    CryptoService _cryptoService;
    bool _biometricsAvailable = false;
    bool _biometricsEnabled = false;
    bool _checked = false;
};
