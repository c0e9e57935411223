/*
 * Builds the master-password confirmation dialog and runs its check. The password field, Cancel
 * and Confirm are laid out in the constructor. Confirm and Enter both lead to _runCheck. _runCheck
 * awaits the injected check on the typed text, treats a thrown exception as a failed check, and
 * closes the dialog with Accepted or Rejected. The _checking flag is set before the await and
 * never cleared, so only the first check can close the dialog.
 */
#include "master_password_dialog.h"

#include "export_service.h"
#include "l10n/app_localizations.h"
#include "ui/text_field.h"

#include <QDebug>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

MasterPasswordDialog::MasterPasswordDialog(QWidget *parent, Check check)
    : AppDialog(parent)
    , _check(check ? std::move(check) : Check(&ExportService::checkMasterPassword))
{
    setObjectName(QStringLiteral("masterPasswordDialog"));
    const AppLocalizations &l10n = AppLocalizations::of(parent);
    setTitle(l10n.confirmMasterPassword());
    _field = new TextField(l10n.masterPasswordLabel(), this);
    _field->setObjectName(QStringLiteral("masterPasswordField"));
    _field->setObscured(true);
    contentLayout()->addWidget(_field);

    // A fixed text in the product, not a catalogue entry.
    QPushButton *cancel = addAction(QStringLiteral("Cancelar"), ButtonVariant::Text, QDialog::Rejected);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    _confirm = addButton(l10n.dialogConfirmButton(), ButtonVariant::Filled);
    _confirm->setObjectName(QStringLiteral("confirmButton"));
    connect(_confirm, &QPushButton::clicked, this, [this] { _runCheck(); });
    // Enter in the field reaches the default button too; the busy flag keeps the two from
    // starting two checks.
    connect(_field->edit(), &QLineEdit::returnPressed, this, [this] { _runCheck(); });
    // The zero-delay timer sets focus on the next event-loop turn, once the dialog is showing.
    // Because the edit is the context object, the call is dropped if the edit is destroyed first.
    QTimer::singleShot(0, _field->edit(), qOverload<>(&QWidget::setFocus));
}

QCoro::Task<> MasterPasswordDialog::_runCheck()
{
    if (_checking)
        co_return;
    _checking = true;
    // The dialog can be destroyed while the check is awaited. self becomes null then, and done()
    // must not be called.
    QPointer<MasterPasswordDialog> self(this);
    // The callable is copied into the coroutine frame so it stays alive for the whole await, even
    // if the dialog and its _check member go away.
    const Check check = _check;
    bool passed = false;
    try {
        passed = co_await check(_field->text());
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Error al verificar la contraseña maestra: ") +
                                  QString::fromUtf8(e.what());
        // A check that throws closes the dialog just like a wrong password: with Rejected.
        passed = false;
    }
    if (!self)
        co_return;
    done(passed ? QDialog::Accepted : QDialog::Rejected);
}
