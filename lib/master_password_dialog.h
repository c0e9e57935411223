#pragma once

#include "ui/dialogs.h"

#include <QCoro/QCoroTask>

#include <functional>

class QPushButton;
class TextField;

// Asks for the master password before something sensitive (the export). Confirm and Enter
// run the check; the dialog closes with Accepted only when it passed, and with Rejected
// for a wrong password, a missing salt or hash, Cancel, Escape or a failure of the check.
// Pressing Confirm or Enter again while a check runs does nothing: the dialog closes once,
// with the result of the first check.
class MasterPasswordDialog : public AppDialog
{
    Q_OBJECT
public:
    using Check = std::function<QCoro::Task<bool>(QString typedPassword)>;

    // check defaults to ExportService::checkMasterPassword.
    explicit MasterPasswordDialog(QWidget *parent, Check check = {});

    TextField *passwordField() const { return _field; }
    QPushButton *confirmButton() const { return _confirm; }
    bool isChecking() const { return _checking; }

private:
    QCoro::Task<> _runCheck();

    Check _check;
    TextField *_field;
    QPushButton *_confirm;
    bool _checking = false;
};
