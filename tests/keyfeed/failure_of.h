#pragma once

#include "app_exception.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// The failure's text form, or nothing when the task finished normally. QCoro's waitFor
// never returns when the awaited task throws, so tests wait for this wrapper instead.
inline QCoro::Task<std::optional<QString>> failureOf(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &error) {
        co_return errorText(error);
    }
    co_return std::nullopt;
}
