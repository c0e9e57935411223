/*
 * Holds the one activation handler the UI installs and calls it when asked. An empty handler, or
 * one that returns false, makes showAppWindow log a message and return false.
 */
#include "platform/window_activation.h"

#include <QDebug>

#include <utility>

namespace WindowActivation {

namespace {

Handler &handler()
{
    static Handler instance;
    return instance;
}

} // namespace

void setHandler(Handler newHandler)
{
    handler() = std::move(newHandler);
}

bool showAppWindow()
{
    if (handler() && handler()())
        return true;
    qDebug() << "No hay ventana de la aplicación que mostrar";
    return false;
}

} // namespace WindowActivation
