/*
 * Installed on the application object, the filter sees every event sent to any object of the app.
 * It picks out presses, moves with a button held, and touches, and calls the callback once per
 * physical event. A repeat is recognised by its type, time stamp and the global position of its
 * first point, compared with the last reported event.
 */
#include "ui/pointer_activity_filter.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTabletEvent>

PointerActivityFilter::PointerActivityFilter(std::function<void()> onActivity, QObject *parent)
    : QObject(parent)
    , _onActivity(std::move(onActivity))
{
    QCoreApplication::instance()->installEventFilter(this);
}

PointerActivityFilter::~PointerActivityFilter()
{
    // The application object may be destroyed before the filter; this check covers that case.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

bool PointerActivityFilter::eventFilter(QObject *watched, QEvent *event)
{
    bool activity = false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TabletPress:
    case QEvent::TouchBegin:
        activity = true;
        break;
    case QEvent::MouseMove:
    case QEvent::TabletMove:
        // A move with no button down, such as hovering, is not activity.
        activity = static_cast<QSinglePointEvent *>(event)->buttons() != Qt::NoButton;
        break;
    case QEvent::TouchUpdate:
        activity = true;
        break;
    default:
        break;
    }
    if (activity) {
        const auto *pointer = static_cast<QPointerEvent *>(event);
        const QPointF global =
            pointer->points().isEmpty() ? QPointF() : pointer->points().first().globalPosition();
        // One physical event reaches the window and then each widget on its way up;
        // all carry its time stamp and global position.
        const bool repeat = _lastType == event->type() && _lastTimestamp == pointer->timestamp() &&
                            _lastGlobal == global && pointer->timestamp() != 0;
        // Events with a zero time stamp carry no identity, so each of them is reported.
        if (!repeat) {
            _lastType = event->type();
            _lastTimestamp = pointer->timestamp();
            _lastGlobal = global;
            if (_onActivity)
                _onActivity();
        }
    }
    // The base filter returns false, so every event still reaches its target and the filter only
    // observes.
    return QObject::eventFilter(watched, event);
}
