#pragma once

// Reports user activity for the automatic lock: every mouse press, and every move
// with a button held, in any window of the app (dialogs included). Keyboard, wheel
// and plain mouse moves are not activity. Each physical event is reported once,
// however many widgets it is delivered to on its way.
//
// Usage:
//   auto *filter = new PointerActivityFilter([] { AutoLockService::instance().resetTimer(); }, parent);
// It installs itself on the application and removes itself when destroyed.

#include <QObject>
#include <QPointF>

#include <functional>

class PointerActivityFilter : public QObject
{
    Q_OBJECT
public:
    explicit PointerActivityFilter(std::function<void()> onActivity, QObject *parent = nullptr);
    ~PointerActivityFilter() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> _onActivity;
    // Identity of the last reported event, to drop its re-deliveries.
    int _lastType = 0;
    quint64 _lastTimestamp = 0;
    QPointF _lastGlobal;
};
