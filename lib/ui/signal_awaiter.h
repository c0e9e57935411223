#pragma once

// Internal to the UI layer: awaits "finished(int)" of a dialog or sheet, treating
// its destruction as -1/Rejected, and resumes the coroutine from a low-priority
// posted event, i.e. after deletions scheduled in the same turn of the event loop.

#include <QCoreApplication>
#include <QObject>
#include <QPointer>

#include <coroutine>
#include <functional>
#include <memory>

namespace UiAwait {

void resumeLater(std::coroutine_handle<> handle);

template <typename Object> struct FinishedAwaiter
{
    QPointer<Object> object;
    int fallback;
    std::function<void(Object *)> start;
    int result = fallback;

    bool await_ready() const noexcept { return !object; }

    void await_suspend(std::coroutine_handle<> handle)
    {
        auto done = std::make_shared<bool>(false);
        int *slot = &result;
        const int dead = fallback;
        QObject::connect(object, &Object::finished, QCoreApplication::instance(),
                         [done, slot, handle](int r) {
                             if (*done)
                                 return;
                             *done = true;
                             *slot = r;
                             resumeLater(handle);
                         });
        QObject::connect(object, &QObject::destroyed, QCoreApplication::instance(),
                         [done, slot, handle, dead] {
                             if (*done)
                                 return;
                             *done = true;
                             *slot = dead;
                             resumeLater(handle);
                         });
        if (start)
            start(object);
    }

    int await_resume() const noexcept { return result; }
};

} // namespace UiAwait
