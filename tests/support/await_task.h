#pragma once

// QCoro 0.8's waitFor() never returns when the awaited task throws: the exception is
// kept in an inner task that nobody awaits and the nested event loop never quits.
// awaitTask() waits the same way but hands results and exceptions back to the test.
#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <utility>

namespace kelmora_test {
namespace detail {

template <typename T>
QCoro::Task<> capture(QCoro::Task<T> task, std::optional<T> &result, std::exception_ptr &error)
{
    try {
        result.emplace(co_await std::move(task));
    } catch (...) {
        error = std::current_exception();
    }
}

inline QCoro::Task<> capture(QCoro::Task<> task, std::exception_ptr &error)
{
    try {
        co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
}

} // namespace detail

template <typename T> T awaitTask(QCoro::Task<T> &&task)
{
    std::optional<T> result;
    std::exception_ptr error;
    QCoro::waitFor(detail::capture(std::move(task), result, error));
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

inline void awaitTask(QCoro::Task<> &&task)
{
    std::exception_ptr error;
    QCoro::waitFor(detail::capture(std::move(task), error));
    if (error)
        std::rethrow_exception(error);
}

} // namespace kelmora_test
