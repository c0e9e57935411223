/*
 * Builds the close-and-wipe confirmation: a cancel button that rejects the dialog and a
 * danger-styled wipe button that accepts it, so callers wipe only on QDialog::Accepted.
 */
#include "close_vault_dialog.h"

#include "l10n/app_localizations.h"

#include <QPushButton>

CloseVaultDialog::CloseVaultDialog(QWidget *parent)
    : AppDialog(parent)
{
    setObjectName(QStringLiteral("closeVaultDialog"));
    // Translations are looked up through the parent when there is one, otherwise through the
    // dialog itself.
    const AppLocalizations &l10n = AppLocalizations::of(parent ? static_cast<QObject *>(parent) : this);
    setTitle(l10n.dialogCloseVaultTitle());
    setMessage(l10n.dialogCloseVaultContent());
    addAction(l10n.cancelText(), ButtonVariant::Text, QDialog::Rejected)
        ->setObjectName(QStringLiteral("cancelButton"));
    QPushButton *wipe = addAction(l10n.dialogCloseAndWipeButton(), ButtonVariant::Danger, QDialog::Accepted);
    wipe->setObjectName(QStringLiteral("wipeButton"));
    // Enter must not wipe the vault: only a deliberate click does.
    wipe->setDefault(false);
}
