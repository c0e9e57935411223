/*
 * Two small dialogs on AppDialog that run an awaited callback and close only after it succeeded.
 * CategoryNameDialog trims the text and refuses an empty or unchanged name before calling onSave.
 * DeleteCategoryDialog calls onDelete. Both disable their button and set a busy flag while
 * awaiting, copy the callback so it outlives the dialog, and touch themselves afterwards only if a
 * QPointer shows they still exist. A thrown error is only logged, and the dialog stays open.
 */
#include "category_name_dialog.h"

#include "l10n/app_localizations.h"
#include "ui/text_field.h"

#include <QDebug>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

CategoryNameDialog::CategoryNameDialog(const QString &title, const QString &fieldLabel,
                                       const QString &currentName, OnSave onSave, QWidget *parent)
    : AppDialog(parent)
    , _onSave(std::move(onSave))
    , _currentName(currentName)
    , _field(new TextField(fieldLabel, this))
{
    // Texts come from the parent's catalogue when there is a parent, else from the dialog's own.
    const AppLocalizations &l10n = AppLocalizations::of(parent ? static_cast<QObject *>(parent) : this);
    setTitle(title);
    _field->setObjectName(QStringLiteral("categoryNameField"));
    _field->setText(currentName);
    contentLayout()->addWidget(_field);
    QPushButton *cancel = addAction(l10n.cancelButton(), ButtonVariant::Text, QDialog::Rejected);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    _saveButton = addButton(l10n.save(), ButtonVariant::Filled);
    _saveButton->setObjectName(QStringLiteral("saveButton"));
    connect(_saveButton, &QPushButton::clicked, this, [this] { _save(); });
    // Enter in the field takes the same path as the save button, so the _storing guard covers
    // both.
    connect(_field->edit(), &QLineEdit::returnPressed, this, [this] { _save(); });
}

void CategoryNameDialog::showEvent(QShowEvent *event)
{
    AppDialog::showEvent(event);
    // Selecting all lets typing replace the current name at once.
    _field->edit()->setFocus();
    _field->edit()->selectAll();
}

QCoro::Task<> CategoryNameDialog::_save()
{
    const QString name = _field->text().trimmed();
    if (name.isEmpty() || name == _currentName || _storing)
        co_return;
    // One store per press: a second press while the first is written would add a twin.
    _storing = true;
    _saveButton->setEnabled(false);
    QPointer<CategoryNameDialog> self(this);
    // The copy keeps the callback alive if the dialog is deleted during the await.
    const OnSave onSave = _onSave;
    bool stored = false;
    try {
        co_await onSave(name);
        stored = true;
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("Error al guardar la categoría: ") +
                                  QString::fromUtf8(error.what());
    }
    // A dialog destroyed while onSave ran is left alone, flags included.
    if (!self)
        co_return;
    _storing = false;
    _saveButton->setEnabled(true);
    // On failure the button is re-enabled and the dialog stays open for another try.
    if (stored)
        accept();
}

DeleteCategoryDialog::DeleteCategoryDialog(const QString &name, std::function<QCoro::Task<>()> onDelete,
                                           QWidget *parent)
    : AppDialog(parent)
    , _onDelete(std::move(onDelete))
{
    const AppLocalizations &l10n = AppLocalizations::of(parent ? static_cast<QObject *>(parent) : this);
    setObjectName(QStringLiteral("deleteCategoryDialog"));
    setTitle(l10n.deleteCategoryDialogTitle());
    setMessage(l10n.deleteCategoryDialogContent(name));
    QPushButton *cancel = addAction(l10n.cancelButton(), ButtonVariant::Text, QDialog::Rejected);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    _deleteButton = addButton(l10n.deleteText(), ButtonVariant::Danger);
    _deleteButton->setObjectName(QStringLiteral("confirmDeleteButton"));
    connect(_deleteButton, &QPushButton::clicked, this, [this] { _delete(); });
}

QCoro::Task<> DeleteCategoryDialog::_delete()
{
    // A second press during a running delete does nothing.
    if (_deleting)
        co_return;
    _deleting = true;
    _deleteButton->setEnabled(false);
    QPointer<DeleteCategoryDialog> self(this);
    const auto onDelete = _onDelete;
    bool deleted = false;
    try {
        co_await onDelete();
        deleted = true;
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("Error al eliminar la categoría: ") +
                                  QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    _deleting = false;
    _deleteButton->setEnabled(true);
    // On failure the button is re-enabled and the dialog stays open.
    if (deleted)
        accept();
}
