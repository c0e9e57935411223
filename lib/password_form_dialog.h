#pragma once

// PasswordFormDialog: the one dialog in which an entry is created or changed. It collects
// the five texts and the category, offers a generated password and a live strength
// meter, checks the three required fields and hands the plain values to onSave, which
// stores them and reloads the main screen before the dialog closes.

#include "database_helper.h"
#include "ui/dialogs.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class BusyButton;
class QAction;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class StrengthBar;
class TextField;

class PasswordFormDialog : public AppDialog
{
    Q_OBJECT
public:
    using Record = DatabaseHelper::Record;
    using OnSave = std::function<QCoro::Task<>(Record input)>;

    // entry: the decrypted record being edited, or none for a new entry. categories: the
    // main screen's decrypted categories in their order.
    PasswordFormDialog(OnSave onSave, std::optional<Record> entry, QList<Record> categories, QWidget *parent);

    bool isSaving() const { return _isSaving; }
    std::optional<qint64> selectedCategoryId() const { return _selectedCategoryId; }

    // Validates, builds the entry input, awaits onSave, closes on success.
    QCoro::Task<> _saveForm();
    void _generateAndSetPassword();
    void _checkPasswordStrength();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void _setPasswordVisible(bool visible);
    void _setSaving(bool saving);
    void _growNotes();
    void _fitToWindow();

    OnSave _onSave;
    std::optional<Record> _entry;
    QList<Record> _categories;
    std::optional<qint64> _selectedCategoryId;
    bool _isPasswordVisible = false;
    bool _isSaving = false;
    bool _strengthInitialized = false;

    QScrollArea *_scroll;
    TextField *_site;
    TextField *_url;
    TextField *_username;
    TextField *_password;
    QAction *_generateAction;
    QAction *_revealAction;
    StrengthBar *_strength;
    QLabel *_notesLabel;
    QPlainTextEdit *_notes;
    QLabel *_categoryLabel;
    QComboBox *_category;
    QPushButton *_cancel;
    BusyButton *_save;
};
