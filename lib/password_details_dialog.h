#pragma once

// PasswordDetailsDialog: one decrypted entry, read-only. From here the user copies any
// field (the clipboard is emptied again by ClipboardManager), reveals the password,
// auto-types user name and password into the previously active window, or goes on to
// edit or delete the entry through the main screen's callbacks.

#include "database_helper.h"
#include "ui/dialogs.h"

#include <functional>

class QLabel;
class QToolButton;
class QVBoxLayout;

class PasswordDetailsDialog : public AppDialog
{
    Q_OBJECT
public:
    using Record = DatabaseHelper::Record;

    PasswordDetailsDialog(Record entry, QWidget *parent);

    // Given by the main screen; each closes this dialog first.
    void setOnEdit(std::function<void()> onEdit) { _onEdit = std::move(onEdit); }
    void setOnDelete(std::function<void()> onDelete) { _onDelete = std::move(onDelete); }

    bool isPasswordVisible() const { return _isPasswordVisible; }

    // "yyyy-MM-dd HH:mm" in the machine's time zone; "N/A" for an empty text; a text that
    // is no ISO-8601 date and time comes back unchanged.
    static QString _formatDate(const QString &text);

    QCoro::Task<> _showDeleteConfirmation();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void _build();
    void _buildDetailRow(const QString &name, const QString &label, const QString &value,
                         bool canCopy = false, bool isPassword = false);
    void _startAutoType();

    Record _entry;
    std::function<void()> _onEdit;
    std::function<void()> _onDelete;
    bool _isPasswordVisible = false;
    QWidget *_rows = nullptr;
    QVBoxLayout *_rowsLayout = nullptr;
};
