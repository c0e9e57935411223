#pragma once

// The small dialog that names a category: "new category" on the main screen and
// "rename" on the category page. Save trims the text; an empty name, or the name the
// category already has, does nothing and keeps the dialog open. Otherwise onSave stores
// it; the dialog closes when that succeeded and stays open, silently, when it failed.

#include "ui/dialogs.h"

#include <QCoro/QCoroTask>

#include <functional>

class QPushButton;
class TextField;

class CategoryNameDialog : public AppDialog
{
    Q_OBJECT
public:
    using OnSave = std::function<QCoro::Task<>(QString name)>;

    // fieldLabel empty: the field has no label. currentName: the text the field starts
    // with, which saving refuses as unchanged (empty for a new category).
    CategoryNameDialog(const QString &title, const QString &fieldLabel, const QString &currentName,
                       OnSave onSave, QWidget *parent);

    TextField *field() const { return _field; }
    QCoro::Task<> _save();

protected:
    void showEvent(QShowEvent *event) override;

private:
    OnSave _onSave;
    QString _currentName;
    TextField *_field;
    QPushButton *_saveButton;
    bool _storing = false;
};

// The confirmation before a category is soft-deleted. Its delete button awaits onDelete
// and then closes; a failing delete leaves it open.
class DeleteCategoryDialog : public AppDialog
{
    Q_OBJECT
public:
    DeleteCategoryDialog(const QString &name, std::function<QCoro::Task<>()> onDelete, QWidget *parent);
    QCoro::Task<> _delete();

private:
    std::function<QCoro::Task<>()> _onDelete;
    QPushButton *_deleteButton;
    bool _deleting = false;
};
