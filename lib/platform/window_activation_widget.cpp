/*
 * Installs a handler that un-minimises, shows, raises and activates the given widget. It holds the
 * widget through a QPointer, so it returns false once the widget is destroyed.
 */
#include "platform/window_activation_widget.h"

#include "platform/window_activation.h"

#include <QPointer>
#include <QWidget>

void installWindowActivation(QWidget *window)
{
    WindowActivation::setHandler([target = QPointer<QWidget>(window)] {
        if (!target)
            return false;
        if (target->isMinimized())
            target->setWindowState((target->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        target->show();
        target->raise();
        target->activateWindow();
        return true;
    });
}
