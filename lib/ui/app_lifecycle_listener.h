#pragma once

// Maps what Qt reports about the main window and the application into the app's
// lifecycle states: minimised or hidden window -> Hidden, suspended application ->
// Paused, active again -> Resumed, merely losing focus -> Inactive.
//
// Usage:
//   auto *listener = new AppLifecycleListener(mainWindow, [this](AppLifecycleState s) { ... });

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

enum class AppLifecycleState
{
    Resumed,
    Inactive,
    Hidden,
    Paused,
    Detached
};

class AppLifecycleListener : public QObject
{
    Q_OBJECT
public:
    using Callback = std::function<void(AppLifecycleState)>;

    AppLifecycleListener(QWidget *mainWindow, Callback onStateChanged);
    ~AppLifecycleListener() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void report(AppLifecycleState state);
    void onApplicationStateChanged(Qt::ApplicationState state);

    QPointer<QWidget> _window;
    Callback _onStateChanged;
};
