#pragma once

#include "import_service.h"
#include "secure_buffer.h"
#include "ui/page.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class DatabaseHelper;
class FileDialogs;
class QVBoxLayout;

enum class ImportState
{
    idle,
    importing,
    finished,
};

// The page the settings open from their import row: explains the expected CSV format,
// lets the user pick a file, runs the import while showing progress, then shows the
// counts and every message. Leaving while an import runs lets it finish unseen.
class ImportScreen : public Page
{
    Q_OBJECT
public:
    // database and dialogs default to the shared database and the real file dialogs.
    explicit ImportScreen(VaultKey vaultKey, QWidget *parent = nullptr, DatabaseHelper *database = nullptr,
                          std::shared_ptr<FileDialogs> dialogs = {});

    ImportState importState() const { return _importState; }
    const std::optional<ImportResult> &importResult() const { return _importResult; }
    const std::optional<QString> &fileName() const { return _fileName; }

private:
    QCoro::Task<> _startImport();
    void _reset();
    void _rebuild();
    QWidget *_buildIdleView();
    QWidget *_buildImportingView();
    QWidget *_buildResultView();

    VaultKey _vaultKey;
    DatabaseHelper &_database;
    std::shared_ptr<FileDialogs> _dialogs;
    ImportState _importState = ImportState::idle;
    std::optional<ImportResult> _importResult;
    std::optional<QString> _fileName;
    QVBoxLayout *_layout;
    QWidget *_view = nullptr;
};
