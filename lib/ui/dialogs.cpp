/*
 * Lets coroutines wait for modal dialogs. UiAwait::resumeLater posts a coroutine handle as a
 * low-priority event to one Resumer object, which resumes it when the event is delivered.
 * Dialogs::show opens a dialog, waits for its result and schedules its deletion; confirm builds a
 * two-action AppDialog and maps its result to a bool. AppDialog stacks a title, a message, free
 * content and a right-aligned row of actions.
 */
#include "ui/dialogs.h"

#include "ui/signal_awaiter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <coroutine>
#include <memory>

namespace {

class ResumeEvent : public QEvent
{
public:
    static QEvent::Type type()
    {
        // Registered once, on first use, through a function-local static.
        static const auto t = static_cast<QEvent::Type>(QEvent::registerEventType());
        return t;
    }
    explicit ResumeEvent(std::coroutine_handle<> handle)
        : QEvent(type())
        , handle(handle)
    {}
    std::coroutine_handle<> handle;
};

class Resumer : public QObject
{
public:
    static Resumer *instance()
    {
        // Parented to the application object; the QPointer lets a deleted instance be recreated on
        // the next call.
        static QPointer<Resumer> resumer;
        if (!resumer)
            resumer = new Resumer(QCoreApplication::instance());
        return resumer;
    }

protected:
    bool event(QEvent *e) override
    {
        if (e->type() == ResumeEvent::type()) {
            // The coroutine runs inside event delivery; returning true marks the event as handled.
            static_cast<ResumeEvent *>(e)->handle.resume();
            return true;
        }
        return QObject::event(e);
    }

private:
    using QObject::QObject;
};

} // namespace

void UiAwait::resumeLater(std::coroutine_handle<> handle)
{
    // Low priority, so events of higher priority already posted are delivered before the coroutine
    // resumes.
    QCoreApplication::postEvent(Resumer::instance(), new ResumeEvent(handle), Qt::LowEventPriority);
}

namespace Dialogs {

QCoro::Task<int> show(QDialog *dialog)
{
    QPointer<QDialog> guard(dialog);
    // Named, not a temporary: g++ 12 mishandles non-trivial temporaries in co_await.
    UiAwait::FinishedAwaiter<QDialog> finished{guard, QDialog::Rejected, [](QDialog *d) { d->open(); }};
    const int result = co_await finished;
    if (guard)
        guard->deleteLater();
    co_return result;
}

QCoro::Task<bool> confirm(QWidget *parent, const QString &title, const QString &message,
                          const QString &cancelText, const QString &confirmText, ButtonVariant confirmVariant)
{
    auto *dialog = new AppDialog(parent);
    dialog->setTitle(title);
    dialog->setMessage(message);
    // Cancel rejects and confirm accepts; a Filled or Danger confirm button becomes the default,
    // so Enter confirms.
    dialog->addAction(cancelText, ButtonVariant::Text, QDialog::Rejected);
    dialog->addAction(confirmText, confirmVariant, QDialog::Accepted);
    const int result = co_await show(dialog);
    // A dialog closed by Escape or its close button gives Rejected here, and so false.
    co_return result == QDialog::Accepted;
}

} // namespace Dialogs

AppDialog::AppDialog(QWidget *parent)
    : QDialog(parent)
    , _title(new QLabel(this))
    , _message(new QLabel(this))
    , _content(new QVBoxLayout)
    , _actions(new QHBoxLayout)
{
    setWindowTitle(QStringLiteral("Kelmora"));
    setMinimumWidth(360);
    setMaximumWidth(560);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(16);

    _title->setObjectName(QStringLiteral("dialogTitle"));
    _title->setWordWrap(true);
    Theme::setTextRole(_title, TextRole::Title);
    // Both labels stay hidden until setTitle or setMessage gives them non-empty text.
    _title->hide();
    _message->setObjectName(QStringLiteral("dialogMessage"));
    _message->setWordWrap(true);
    _message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Theme::setTextRole(_message, TextRole::Muted);
    _message->hide();

    layout->addWidget(_title);
    layout->addWidget(_message);
    layout->addLayout(_content);
    layout->addSpacing(4);
    _actions->setSpacing(8);
    // The leading stretch pushes the buttons to the right.
    _actions->addStretch(1);
    layout->addLayout(_actions);
}

void AppDialog::setTitle(const QString &title)
{
    _title->setText(title);
    _title->setVisible(!title.isEmpty());
    setAccessibleName(title);
}

void AppDialog::setMessage(const QString &message)
{
    _message->setText(message);
    _message->setVisible(!message.isEmpty());
    setAccessibleDescription(message);
}

QPushButton *AppDialog::addButton(const QString &text, ButtonVariant variant)
{
    auto *button = new QPushButton(text, this);
    Theme::setButtonVariant(button, variant);
    // With auto-default off, a button does not become the default when it gets focus; only Filled
    // and Danger ones are made default.
    button->setAutoDefault(false);
    if (variant == ButtonVariant::Filled || variant == ButtonVariant::Danger)
        button->setDefault(true);
    _actions->addWidget(button);
    return button;
}

QPushButton *AppDialog::addAction(const QString &text, ButtonVariant variant, int result)
{
    QPushButton *button = addButton(text, variant);
    // The dialog is the context, so the connection ends when the dialog is destroyed.
    connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    return button;
}
