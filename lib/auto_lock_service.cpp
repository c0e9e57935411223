/*
 * Runs a single-shot lock timer, restarted by resetTimer() after it reads the period from the
 * preferences. When it fires, _lockApp() replaces the navigator's whole stack with a lock screen
 * and emits locked(), but only if the bottom screen is not the welcome screen. stopTimer() is
 * called at both ends of the reset, so overlapping resets leave at most one timer.
 */
#include "auto_lock_service.h"

#include "login_screen.h"
#include "preference_keys.h"
#include "preference_store.h"
#include "welcome_screen.h"

#include <QDebug>
#include <QTimer>

AutoLockService &AutoLockService::instance()
{
    // Lives for the whole process; never destroyed, so a late timer cannot reach a
    // dead service.
    static AutoLockService *service = new AutoLockService;
    return *service;
}

void AutoLockService::initialize(std::shared_ptr<NavigatorKey> navigatorKey)
{
    _navigatorKey = std::move(navigatorKey);
    // The task is not awaited; it runs until its first suspension and finishes on its own.
    resetTimer();
}

QCoro::Task<> AutoLockService::resetTimer()
{
    // Stops the old timer first, so it cannot fire while the preference is being read.
    stopTimer();
    int minutes = kDefaultMinutes;
    try {
        PreferenceStore *prefs = co_await PreferenceStore::instance();
        minutes = prefs->getInt(PreferenceKeys::autoLockMinutes).value_or(kDefaultMinutes);
    } catch (const std::exception &e) {
        // Not reported to the user; the next activity tries again.
        qDebug().noquote() << QStringLiteral("Error al leer el bloqueo automático: ") +
                                  QString::fromUtf8(e.what());
        // Clears any timer that another reset started during the wait, so a failed read leaves
        // none pending.
        stopTimer();
        co_return;
    }
    // Another reset may have started a timer while this one waited: the reset that
    // finishes last decides.
    stopTimer();
    // Zero or a negative stored value means never: no timer is made.
    if (minutes <= 0)
        co_return;
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    // For example, 3 minutes with the default 60000 ms minute gives 180000 ms.
    timer->setInterval(_minuteLength * minutes);
    connect(timer, &QTimer::timeout, this, &AutoLockService::_lockApp);
    _timer = timer;
    timer->start();
}

void AutoLockService::stopTimer()
{
    if (_timer) {
        _timer->stop();
        // deleteLater rather than delete, because stopTimer also runs inside the timer's own
        // timeout slot.
        _timer->deleteLater();
        _timer = nullptr;
    }
}

bool AutoLockService::hasPendingTimer() const
{
    // _timer is a QPointer, so it reads as null once the timer object has been deleted.
    return _timer && _timer->isActive();
}

std::chrono::milliseconds AutoLockService::pendingInterval() const
{
    return _timer ? _timer->intervalAsDuration() : std::chrono::milliseconds(0);
}

bool AutoLockService::vaultMayBeOpen(const Navigator &navigator) const
{
    const QList<QWidget *> screens = navigator.screens();
    // Only the bottom screen is checked: a set-up screen pushed over the welcome screen still
    // counts as no vault.
    return !screens.isEmpty() && !qobject_cast<WelcomeScreen *>(screens.first());
}

void AutoLockService::_lockApp()
{
    stopTimer();
    Navigator *navigator = _navigatorKey ? _navigatorKey->currentNavigator() : nullptr;
    if (!navigator || !vaultMayBeOpen(*navigator))
        return;
    // The factory from tests wins; otherwise a new LoginScreen is created.
    QWidget *screen = _lockScreenFactory ? _lockScreenFactory() : new LoginScreen;
    navigator->replaceAll(screen);
    Q_EMIT locked();
}
