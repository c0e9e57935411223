/*
 * Turns two Qt sources into AppLifecycleState reports through one callback. The first source is
 * application state changes from QGuiApplication. The second is window-state and activation events
 * on the main window, seen through an event filter. Both sources can report the same change, so
 * the callback may receive Resumed several times in a row.
 */
#include "ui/app_lifecycle_listener.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

AppLifecycleListener::AppLifecycleListener(QWidget *mainWindow, Callback onStateChanged)
    : QObject(mainWindow)
    , _window(mainWindow)
    , _onStateChanged(std::move(onStateChanged))
{
    // Installing the filter on the window routes its events through eventFilter before the window
    // handles them.
    mainWindow->installEventFilter(this);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            &AppLifecycleListener::onApplicationStateChanged);
}

AppLifecycleListener::~AppLifecycleListener()
{
    if (_window)
        _window->removeEventFilter(this);
}

void AppLifecycleListener::report(AppLifecycleState state)
{
    // An empty callback is allowed; reports are then dropped.
    if (_onStateChanged)
        _onStateChanged(state);
}

void AppLifecycleListener::onApplicationStateChanged(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationActive:
        // Active with a minimised main window (a dialog kept focus) is not "back".
        if (_window && !(_window->windowState() & Qt::WindowMinimized))
            report(AppLifecycleState::Resumed);
        break;
    case Qt::ApplicationInactive:
        report(AppLifecycleState::Inactive);
        break;
    case Qt::ApplicationHidden:
        report(AppLifecycleState::Hidden);
        break;
    case Qt::ApplicationSuspended:
        report(AppLifecycleState::Paused);
        break;
    }
}

bool AppLifecycleListener::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _window) {
        switch (event->type()) {
        case QEvent::WindowStateChange:
            // Minimising reports Hidden; restoring counts as Resumed only if the window also has
            // focus.
            if (_window->windowState() & Qt::WindowMinimized)
                report(AppLifecycleState::Hidden);
            else if (_window->isActiveWindow())
                report(AppLifecycleState::Resumed);
            break;
        case QEvent::WindowActivate:
            if (!(_window->windowState() & Qt::WindowMinimized))
                report(AppLifecycleState::Resumed);
            break;
        default:
            break;
        }
    }
    // No event is consumed, so the window still receives every one.
    return QObject::eventFilter(watched, event);
}
