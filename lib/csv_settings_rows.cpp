/*
 * Builds the settings screen's import and export rows and drives the export. The import row pushes
 * an import screen. The export row runs an asynchronous chain of identity check, warning dialog,
 * CSV creation and save, with a spinner shown and the row disabled while it runs. After every
 * await the chain checks that both this object and the screen still exist, because either can be
 * destroyed while a dialog is open.
 */
#include "csv_settings_rows.h"

#include "app_exception.h"
#include "biometric_service.h"
#include "csv/qt_file_dialogs.h"
#include "database_helper.h"
#include "export_service.h"
#include "import_screen.h"
#include "l10n/app_localizations.h"
#include "master_password_dialog.h"
#include "settings_row.h"
#include "ui/dialogs.h"
#include "ui/navigator.h"
#include "ui/page.h"
#include "ui/progress_spinner.h"
#include "ui/snack_bar.h"

#include <QEvent>
#include <QPushButton>

CsvSettingsRows::CsvSettingsRows(Page *screen, VaultKey vaultKey, const AppendRow &appendRow,
                                 Services services)
    : QObject(screen)
    , _screen(screen)
    , _vaultKey(std::move(vaultKey))
    , _services(std::move(services))
{
    // Defaults are filled in here, so later code uses database and dialogs without a null check.
    if (!_services.database)
        _services.database = &DatabaseHelper::instance();
    if (!_services.dialogs)
        _services.dialogs = std::make_shared<QtFileDialogs>(screen);

    _importRow = appendRow(Icons::Upload, QStringLiteral("importRow"));
    connect(_importRow, &SettingsRow::clicked, this, &CsvSettingsRows::_openImportScreen);

    _exportRow = appendRow(Icons::Download, QStringLiteral("exportRow"));
    _exportSpinner = new ProgressSpinner(_exportRow);
    _exportSpinner->setObjectName(QStringLiteral("exportProgress"));
    _exportSpinner->setDiameter(20);
    _exportSpinner->hide();
    _exportRow->setTrailingWidget(_exportSpinner);
    // A click during a running export is ignored, so at most one export runs at a time.
    connect(_exportRow, &SettingsRow::clicked, this, [this] {
        if (!_isExporting)
            _startExportProcess();
    });

    // The filter on the screen lets retranslate run on each of the screen's language changes.
    screen->installEventFilter(this);
    retranslate();
}

bool CsvSettingsRows::eventFilter(QObject *watched, QEvent *event)
{
    // Compared as a plain QObject: the screen also sends events while it is being destroyed,
    // when it is no longer a Page.
    if (event->type() == QEvent::LanguageChange && watched == parent())
        retranslate();
    return QObject::eventFilter(watched, event);
}

void CsvSettingsRows::retranslate()
{
    const AppLocalizations &l10n = AppLocalizations::of(_screen);
    _importRow->setTitle(l10n.settingsImportFromCsv());
    _importRow->setSubtitle(l10n.settingsImportFromCsvSubtitle());
    _exportRow->setTitle(l10n.settingsExportVault());
    _exportRow->setSubtitle(l10n.settingsExportVaultSubtitle());
}

void CsvSettingsRows::_openImportScreen()
{
    if (Navigator *navigator = Navigator::of(_screen))
        navigator->push(new ImportScreen(_vaultKey, nullptr, _services.database));
}

void CsvSettingsRows::_setExporting(bool exporting)
{
    _isExporting = exporting;
    _exportRow->setEnabled(!exporting);
    _exportSpinner->setVisible(exporting);
}

QCoro::Task<bool> CsvSettingsRows::_promptForMasterPassword()
{
    // If the screen is gone by now, no dialog is shown and the answer counts as refused.
    if (!_screen)
        co_return false;
    auto *dialog = new MasterPasswordDialog(_screen);
    const int result = co_await Dialogs::show(dialog);
    co_return result == QDialog::Accepted;
}

QCoro::Task<bool> CsvSettingsRows::_showWarningDialog()
{
    const AppLocalizations &l10n = AppLocalizations::of(_screen);
    auto *dialog = new AppDialog(_screen);
    dialog->setObjectName(QStringLiteral("exportWarningDialog"));
    dialog->setTitle(l10n.dialogExportWarningTitle());
    dialog->setMessage(l10n.dialogExportWarningContent());
    dialog->addAction(l10n.cancelText(), ButtonVariant::Text, QDialog::Rejected)
        ->setObjectName(QStringLiteral("cancelButton"));
    QPushButton *understood =
        dialog->addAction(l10n.dialogUnderstoodExportButton(), ButtonVariant::Filled, QDialog::Accepted);
    understood->setObjectName(QStringLiteral("understoodButton"));
    understood->setStyleSheet(QStringLiteral("QPushButton { background: #FF9800; color: white; }"));
    const int result = co_await Dialogs::show(dialog);
    co_return result == QDialog::Accepted;
}

QCoro::Task<> CsvSettingsRows::_startExportProcess()
{
    // These are pointers rather than members because after each await, self and screen turn null
    // if the rows or the screen were destroyed, and the procedure then stops.
    QPointer<CsvSettingsRows> self(this);
    QPointer<Page> screen = _screen;
    if (!screen)
        co_return;
    // Held by this procedure, so a closed screen leaves nothing dangling behind it.
    const std::shared_ptr<FileDialogs> dialogs = _services.dialogs;
    DatabaseHelper *database = _services.database;
    const VaultKey vaultKey = _vaultKey;
    const BiometricService biometrics =
        _services.authenticator ? BiometricService(_services.authenticator) : BiometricService();

    // When the biometric check does not confirm, the master password is asked for instead. Only a
    // refusal of both ends the export, with an error message.
    bool confirmed = co_await biometrics.authenticate(AppLocalizations::of(screen).exportVaultConfirm());
    if (!self || !screen)
        co_return;
    if (!confirmed) {
        confirmed = co_await _promptForMasterPassword();
        if (!self || !screen)
            co_return;
        if (!confirmed) {
            SnackBar::show(screen, AppLocalizations::of(screen).dialogIncorrectMasterPassword(),
                           SnackBarStyle::Error);
            co_return;
        }
    }

    const bool understood = co_await _showWarningDialog();
    if (!self || !screen || !understood)
        co_return;

    // From here the row stays disabled and the spinner visible until the export ends, whether it
    // succeeded or threw.
    _setExporting(true);
    ExportService exporter(*database, dialogs.get());
    try {
        QString text = co_await exporter.createCsvExport(vaultKey);
        const bool saved = co_await exporter.saveCsvFile(std::move(text));
        // No success message appears unless saveCsvFile reports the file as saved.
        if (saved && screen)
            SnackBar::show(screen, AppLocalizations::of(screen).exportSuccessMessage(),
                           SnackBarStyle::Success);
    } catch (const std::exception &e) {
        // A failure of either step becomes an error message. The screen is checked first because
        // it may have closed meanwhile.
        if (screen)
            SnackBar::show(screen, errorText(e), SnackBarStyle::Error);
    }
    // If this object was destroyed during the export, none of its state is touched and
    // exportFinished is not emitted.
    if (!self)
        co_return;
    _setExporting(false);
    Q_EMIT exportFinished();
}
