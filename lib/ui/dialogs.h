#pragma once

// Modal dialogs that return a result to a coroutine, without a nested event loop.
//
// Usage:
//   auto *dialog = new AppDialog(this);                 // parent: the screen (or dialog)
//   dialog->setTitle(l10n.enableBiometricsDialogTitle());
//   dialog->setMessage(l10n.enableBiometricsDialogContent());
//   dialog->addAction(l10n.enableBiometricsDialogNotNow(), ButtonVariant::Text, QDialog::Rejected);
//   dialog->addAction(l10n.enableBiometricsDialogYesEnable(), ButtonVariant::Filled, QDialog::Accepted);
//   QPointer<MyScreen> self(this);
//   const int result = co_await Dialogs::show(dialog);  // window-modal, open()
//   if (!self) co_return;
//
// Any QDialog subclass works with Dialogs::show (for a form, read its fields right
// after the co_await: the dialog is deleted on the next turn of the event loop).
// The result is whatever the dialog passed to done(); Rejected when it was closed
// by Escape, its close button, Navigator::replaceAll or its destruction. The caller
// resumes only after removals scheduled in the same turn (e.g. a replaceAll) took
// effect, so its QPointer checks see screens that are gone as gone.

#include "ui/theme.h"

#include <QCoro/QCoroTask>
#include <QDialog>

class QLabel;
class QPushButton;
class QVBoxLayout;
class QHBoxLayout;

namespace Dialogs {

[[nodiscard]] QCoro::Task<int> show(QDialog *dialog);

// A two-button question; true when the confirm button was pressed.
[[nodiscard]] QCoro::Task<bool> confirm(QWidget *parent, const QString &title, const QString &message,
                                        const QString &cancelText, const QString &confirmText,
                                        ButtonVariant confirmVariant = ButtonVariant::Filled);

} // namespace Dialogs

// A Material-style dialog: title, optional message, free content, actions at the
// bottom right. Enter presses the default action (the last filled one added).
class AppDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AppDialog(QWidget *parent);

    void setTitle(const QString &title);
    void setMessage(const QString &message);
    // Put fields and other content here; it sits between the message and the actions.
    QVBoxLayout *contentLayout() const { return _content; }

    // A button that closes the dialog with result when clicked.
    QPushButton *addAction(const QString &text, ButtonVariant variant, int result);
    // A button that does not close the dialog (connect it yourself).
    QPushButton *addButton(const QString &text, ButtonVariant variant);

    QLabel *titleLabel() const { return _title; }
    QLabel *messageLabel() const { return _message; }

private:
    QLabel *_title;
    QLabel *_message;
    QVBoxLayout *_content;
    QHBoxLayout *_actions;
};
