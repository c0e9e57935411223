#pragma once

#include "secure_buffer.h"
#include "ui/icons.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class DatabaseHelper;
class FileDialogs;
class LocalAuthenticator;
class Page;
class ProgressSpinner;
class SettingsRow;

// What the import and export rows work with; every member defaults to the real one.
struct CsvSettingsServices
{
    DatabaseHelper *database = nullptr;
    std::shared_ptr<FileDialogs> dialogs;
    std::shared_ptr<LocalAuthenticator> authenticator;
};

// The settings screen's import and export rows and the export procedure behind the
// export row: identity check (Windows Hello, else the master password), the warning,
// the save dialog, the messages. Owned by the settings screen, which hands in its own
// way of appending a row so the rows sit at their place in its list.
class CsvSettingsRows : public QObject
{
    Q_OBJECT
public:
    using AppendRow = std::function<SettingsRow *(Icons::Name icon, const QString &objectName)>;

    using Services = CsvSettingsServices;

    CsvSettingsRows(Page *screen, VaultKey vaultKey, const AppendRow &appendRow, Services services = {});

    SettingsRow *importRow() const { return _importRow; }
    SettingsRow *exportRow() const { return _exportRow; }
    bool isExporting() const { return _isExporting; }

    void retranslate();

    QCoro::Task<> _startExportProcess();
    QCoro::Task<bool> _promptForMasterPassword();

Q_SIGNALS:
    void exportFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _openImportScreen();
    void _setExporting(bool exporting);
    QCoro::Task<bool> _showWarningDialog();

    QPointer<Page> _screen;
    VaultKey _vaultKey;
    Services _services;
    SettingsRow *_importRow;
    SettingsRow *_exportRow;
    ProgressSpinner *_exportSpinner;
    bool _isExporting = false;
};
