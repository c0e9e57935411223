#pragma once

#include "ui/navigator.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>

class QTimer;

// Locks the open vault after a period without pointer activity by replacing every
// screen (and dialog) with a fresh unlock screen. One instance per process.
//
// The period is the preference auto_lock_minutes (missing: 5, 0: never). At most
// one lock timer is pending at any time, however resets overlap: the reset that
// finishes last wins. While no vault can be open (the welcome screen, or the set-up
// or restore screen above it) a due timer does nothing: an unlock screen there would
// stand for a vault that does not exist.
class AutoLockService : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDefaultMinutes = 5;

    static AutoLockService &instance();

    // Keeps the root navigator's key and starts the first period.
    void initialize(std::shared_ptr<NavigatorKey> navigatorKey);
    // Restarts the period from now (reads the preference first).
    QCoro::Task<> resetTimer();
    void stopTimer();

    bool hasPendingTimer() const;
    std::chrono::milliseconds pendingInterval() const;

    // Tests: the length of one minute of the period, so a "1 minute" period can
    // last milliseconds. Default: 60 s.
    void setMinuteLength(std::chrono::milliseconds length) { _minuteLength = length; }
    std::chrono::milliseconds minuteLength() const { return _minuteLength; }
    // What replaces the screens on a lock (default: a new LoginScreen).
    void setLockScreenFactory(std::function<QWidget *()> factory) { _lockScreenFactory = std::move(factory); }

Q_SIGNALS:
    // After a lock replaced the screens.
    void locked();

private:
    AutoLockService() = default;
    void _lockApp();
    bool vaultMayBeOpen(const Navigator &navigator) const;

    std::shared_ptr<NavigatorKey> _navigatorKey;
    QPointer<QTimer> _timer;
    std::chrono::milliseconds _minuteLength{60000};
    std::function<QWidget *()> _lockScreenFactory;
};
