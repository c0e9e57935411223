/*
 * Declares the category management page. It keeps the vault key it is built with, the category
 * records from its last load, and flags for whether a load runs and whether the first load is
 * still due. A stacked widget switches between an empty-state label and a container of rows.
 * Rename and delete are coroutines that callers may await, and loadFinished is a signal for
 * listeners.
 */
#pragma once

// ManageCategoriesScreen: the page, opened from the settings, on which categories are
// renamed and (soft-)deleted. New categories are made on the main screen.

#include "database_helper.h"
#include "secure_buffer.h"
#include "ui/page.h"

#include <QCoro/QCoroTask>

class QLabel;
class QListWidget;
class QStackedWidget;
class QVBoxLayout;

class ManageCategoriesScreen : public Page
{
    Q_OBJECT
public:
    using Record = DatabaseHelper::Record;

    explicit ManageCategoriesScreen(VaultKey vaultKey, QWidget *parent = nullptr);

    const QList<Record> &categories() const { return _categories; }
    bool isLoading() const { return _isLoading; }

    QCoro::Task<> _loadAndDecryptCategories();
    QCoro::Task<> _renameCategory(qint64 id, QString name);
    QCoro::Task<> _deleteCategory(qint64 id, QString name);

Q_SIGNALS:
    void loadFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void _retranslate();
    void _rebuildRows();

    const VaultKey _vaultKey;
    QList<Record> _categories;
    bool _isLoading = true;
    bool _needsInitialLoad = true;

    QStackedWidget *_stack;
    QLabel *_emptyMessage;
    QWidget *_rows;
    QVBoxLayout *_rowsLayout;
};
