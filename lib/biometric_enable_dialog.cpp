/*
 * Builds the master-password prompt and swaps the placeholder Filled button for a BusyButton that
 * only emits enableRequested. setBusy() is driven from outside. While _busy is set, clicks on
 * enable are ignored, cancel is disabled and reject() returns early.
 */
#include "biometric_enable_dialog.h"

#include "l10n/app_localizations.h"
#include "ui/busy_button.h"
#include "ui/text_field.h"

#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

BiometricEnableDialog::BiometricEnableDialog(QWidget *parent)
    : AppDialog(parent)
{
    setObjectName(QStringLiteral("biometricEnableDialog"));
    const AppLocalizations &l10n = AppLocalizations::of(parent);
    setTitle(l10n.confirmMasterPassword());
    _field = new TextField(l10n.masterPasswordLabel(), this);
    _field->setObjectName(QStringLiteral("masterPasswordField"));
    _field->setObscured(true);
    contentLayout()->addWidget(_field);

    _cancel = addAction(l10n.cancelText(), ButtonVariant::Text, QDialog::Rejected);
    _cancel->setObjectName(QStringLiteral("cancelButton"));

    // The action row only takes plain buttons: put the busy button in the place of one.
    // It is not the default button, so Enter in the field starts nothing.
    QPushButton *placeholder = addButton(l10n.dialogEnableButton(), ButtonVariant::Filled);
    _enable = new BusyButton(l10n.dialogEnableButton(), this);
    _enable->setObjectName(QStringLiteral("enableButton"));
    Theme::setButtonVariant(_enable, ButtonVariant::Filled);
    _enable->setAutoDefault(false);
    _enable->setDefault(false);
    // replaceWidget hands back the layout item that held the placeholder, which is deleted here;
    // the placeholder widget itself is deleted on the next line.
    delete layout()->replaceWidget(placeholder, _enable);
    delete placeholder;
    connect(_enable, &QPushButton::clicked, this, [this] {
        // The button shows a progress state when busy, but a click still reaches this slot, so the
        // flag is checked again.
        if (!_busy)
            Q_EMIT enableRequested();
    });

    // Deferred to the event loop so focus is set after the dialog is shown, not while it is still
    // being built.
    QTimer::singleShot(0, _field->edit(), qOverload<>(&QWidget::setFocus));
}

QString BiometricEnableDialog::password() const
{
    return _field->text();
}

void BiometricEnableDialog::setBusy(bool busy)
{
    _busy = busy;
    _enable->setBusy(busy);
    _cancel->setEnabled(!busy);
}

void BiometricEnableDialog::reject()
{
    // Covers Escape and any other reject path, so a running check cannot be dismissed.
    if (_busy)
        return;
    AppDialog::reject();
}
