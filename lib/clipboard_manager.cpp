/*
 * Implements the app-wide clipboard helper: copy() places text as secret-marked MIME data and
 * restarts a single-shot timer, whose timeout calls clear() to replace the clipboard content with
 * an empty secret entry.
 */
#include "clipboard_manager.h"

#include "platform/secret_clipboard.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

ClipboardManager &ClipboardManager::instance()
{
    // The QPointer resets to null when the manager is destroyed with the application object, so a
    // later call creates a fresh one rather than returning a dangling reference.
    static QPointer<ClipboardManager> manager;
    if (!manager)
        manager = new ClipboardManager(kClearDelay, QCoreApplication::instance());
    return *manager;
}

ClipboardManager::ClipboardManager(std::chrono::milliseconds clearDelay, QObject *parent)
    : QObject(parent)
    , _timer(new QTimer(this))
    , _clearDelay(clearDelay)
{
    _timer->setSingleShot(true);
    connect(_timer, &QTimer::timeout, this, &ClipboardManager::clear);
}

void ClipboardManager::copy(const QString &text)
{
    // Stopping first makes each copy restart the full delay.
    _timer->stop();
    QGuiApplication::clipboard()->setMimeData(SecretClipboard::mimeData(text));
    _timer->start(_clearDelay);
}

void ClipboardManager::setClearDelay(std::chrono::milliseconds delay)
{
    // A running timer keeps its old interval; the new delay applies from the next copy.
    _clearDelay = delay;
}

bool ClipboardManager::isClearPending() const
{
    return _timer->isActive();
}

void ClipboardManager::clear()
{
    QGuiApplication::clipboard()->setMimeData(SecretClipboard::mimeData(QString()));
}
