#pragma once

// MyHomePage: the screen of the unlocked vault. It owns the decrypted entries and
// categories for as long as it exists, shows them as a numbered, searchable list with a
// category filter bar, and opens the entry form, the entry details, the new-category
// dialog and the settings. Every change made through its dialogs is written through
// DatabaseHelper and followed by a full reload.

#include "database_helper.h"
#include "secure_buffer.h"
#include "ui/page.h"

#include <QCoro/QCoroTask>

#include <optional>

class CategoryFilterBar;
class PasswordListDelegate;
class PasswordListModel;
class ProgressSpinner;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QToolButton;
class QAction;

class MyHomePage : public Page
{
    Q_OBJECT
public:
    using Record = DatabaseHelper::Record;
    using RecordList = DatabaseHelper::RecordList;

    explicit MyHomePage(VaultKey vaultKey, QWidget *parent = nullptr);
    ~MyHomePage() override;

    const VaultKey &vaultKey() const { return _vaultKey; }

    // Reloads and decrypts everything, then refilters. Started after the first frame and
    // after every change; callable directly by tests and benchmarks.
    QCoro::Task<> _loadInitialData();
    // Recomputes the shown entries from the search text and the chosen category.
    void _filterPasswords();

    const RecordList &passwords() const;
    RecordList filteredPasswords() const;
    const RecordList &categories() const { return _categories; }
    std::optional<qint64> selectedCategoryId() const { return _selectedCategoryId; }
    bool isLoading() const { return _isLoading; }
    bool isSyncing() const { return _isSyncing; }
    const QString &apiToken() const { return _apiToken; }
    const std::optional<QString> &deviceId() const { return _deviceId; }

    // The covering layer and the disabled sync button of a manual synchronisation run.
    void setSyncing(bool syncing);

    QListView *listView() const { return _list; }
    PasswordListDelegate *listDelegate() const { return _delegate; }

Q_SIGNALS:
    // Emitted at the end of every _loadInitialData, successful or not.
    void loadFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _retranslate();
    void _updateCounter();
    void _updateBody();
    void _updateSyncButton();
    void _buildCategoryFilterBar();
    void _selectCategory(std::optional<qint64> categoryId);
    void _placeOverlays();
    void _openSettings();

    QCoro::Task<> _showAddOptionsSheet();
    QCoro::Task<> _showAddPasswordDialog();
    QCoro::Task<> _addPassword(Record input);
    QCoro::Task<> _showEditPasswordDialog(Record entry);
    QCoro::Task<> _updatePassword(qint64 id, Record input);
    QCoro::Task<> _showPasswordDetailsDialog(Record entry);
    QCoro::Task<> _deletePassword(qint64 id);
    QCoro::Task<> _showAddCategoryDialog();
    QCoro::Task<> _addCategory(QString name);

    const VaultKey _vaultKey;

    RecordList _categories;
    std::optional<qint64> _selectedCategoryId;
    bool _isLoading = true;
    bool _isSyncing = false;
    bool _loadStarted = false;
    QString _apiToken;
    std::optional<QString> _deviceId;

    PasswordListModel *_model;
    PasswordListDelegate *_delegate;

    QLabel *_title;
    QLabel *_subtitle;
    QToolButton *_syncButton;
    QToolButton *_settingsButton;
    QLineEdit *_searchField;
    QAction *_clearSearch;
    CategoryFilterBar *_filterBar;
    QWidget *_listArea;
    QStackedWidget *_listStack;
    ProgressSpinner *_spinner;
    QLabel *_emptyMessage;
    QListView *_list;
    QWidget *_syncingLayer;
    QLabel *_syncingText;
    QToolButton *_addButton;
};
