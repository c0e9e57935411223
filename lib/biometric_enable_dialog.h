#pragma once

// The dialog that asks for the master password before biometric unlock is turned on.
// Its enable button only asks for the check (enableRequested); the settings switch runs
// it and drives the busy state. While busy, both actions are disabled, the enable
// button turns its label into a progress indicator and Escape does not close the
// dialog, so a check can neither start twice nor be cut off. Enter in the field does
// nothing.

#include "ui/dialogs.h"

class BusyButton;
class QPushButton;
class TextField;

class BiometricEnableDialog : public AppDialog
{
    Q_OBJECT
public:
    explicit BiometricEnableDialog(QWidget *parent);

    QString password() const;
    TextField *passwordField() const { return _field; }
    QPushButton *cancelButton() const { return _cancel; }
    BusyButton *enableButton() const { return _enable; }

    bool isBusy() const { return _busy; }
    void setBusy(bool busy);

    void reject() override;

Q_SIGNALS:
    void enableRequested();

private:
    TextField *_field;
    QPushButton *_cancel;
    BusyButton *_enable;
    bool _busy = false;
};
