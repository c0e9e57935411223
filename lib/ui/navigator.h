#pragma once

// The app's single stack of screens, and the key through which code outside the
// widget tree (the automatic lock) reaches it.
//
// Usage:
//   Navigator::of(this)->push(new SettingsScreen(_vaultKey));   // on top, back returns
//   Navigator::of(this)->pop();                                  // back
//   Navigator::of(this)->replace(new OtherScreen);               // swap the top screen
//   Navigator::of(this)->replaceAll(new WelcomeScreen);          // only screen left; also
//                                                                // rejects every open dialog
//                                                                // and dismisses every sheet
//   if (Navigator *n = key->currentNavigator()) ...              // from a service
//
// The navigator owns its screens. A removed screen is hidden at once and deleted
// on the next turn of the event loop, so a screen may remove itself from its own
// slot or coroutine; code that awaited something checks its QPointer afterwards.

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class Navigator;
class QStackedWidget;

// A handle to the root navigator that outlives no one: it reads as nullptr before
// the navigator exists and after it is destroyed.
class NavigatorKey
{
public:
    Navigator *currentNavigator() const { return _navigator.data(); }

private:
    friend class Navigator;
    QPointer<Navigator> _navigator;
};

class Navigator : public QWidget
{
    Q_OBJECT
public:
    explicit Navigator(std::shared_ptr<NavigatorKey> key, QWidget *parent = nullptr);
    ~Navigator() override;

    // The navigator that shows context, found through its parents (a dialog's parent
    // is the screen that opened it). nullptr outside any navigator.
    static Navigator *of(const QWidget *context);

    void push(QWidget *screen);
    // Removes the top screen; false (and nothing happens) when it is the only one.
    bool pop();
    void replace(QWidget *screen);
    void replaceAll(QWidget *screen);

    // Rejects every dialog and dismisses every bottom sheet of the navigator's window.
    void closeDialogsAndSheets();

    QWidget *currentScreen() const;
    QList<QWidget *> screens() const; // bottom first
    int depth() const { return static_cast<int>(_screens.size()); }
    bool canPop() const { return _screens.size() > 1; }

Q_SIGNALS:
    void screensChanged();

private:
    void show(QWidget *screen);
    void discard(QWidget *screen);

    std::shared_ptr<NavigatorKey> _key;
    QStackedWidget *_stack;
    QList<QPointer<QWidget>> _screens;
};
