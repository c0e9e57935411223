#pragma once

// Puts copied fields on the system clipboard, marked as secret, and empties the
// clipboard again a fixed time after the last copy. One instance and one timer for
// the whole app: every copy restarts the delay, and only the last copy's timer
// clears. The clearing empties whatever the clipboard holds at that moment.

#include <QObject>

#include <chrono>

class QTimer;

class ClipboardManager : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kClearDelay{45000};

    // The app-wide instance, created on first use; it lives as long as the application.
    static ClipboardManager &instance();

    explicit ClipboardManager(std::chrono::milliseconds clearDelay = kClearDelay, QObject *parent = nullptr);

    void copy(const QString &text);

    // Tests shorten the delay; the next copy uses it.
    void setClearDelay(std::chrono::milliseconds delay);
    std::chrono::milliseconds clearDelay() const { return _clearDelay; }
    bool isClearPending() const;

private:
    void clear();

    QTimer *_timer;
    std::chrono::milliseconds _clearDelay;
};
