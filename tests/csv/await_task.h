#pragma once

#include <QCoro/QCoroTask>

#include <exception>
#include <variant>

// QCoro::waitFor never returns when the awaited task throws (its helper coroutine keeps
// the exception and the nested loop is never quit). These forms carry the exception
// out of the loop and rethrow it here, so EXPECT_THROW works on tasks.
namespace AwaitTask {
// QCoro's own result storage already holds an exception_ptr, so ours travels wrapped.
struct Failure
{
    std::exception_ptr error;
};

template <typename T> QCoro::Task<std::variant<T, Failure>> capture(QCoro::Task<T> task)
{
    try {
        co_return co_await std::move(task);
    } catch (...) {
        co_return Failure{std::current_exception()};
    }
}

inline QCoro::Task<Failure> captureVoid(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
        co_return Failure{std::current_exception()};
    }
    co_return Failure{};
}
} // namespace AwaitTask

template <typename T> T awaitTask(QCoro::Task<T> task)
{
    auto outcome = QCoro::waitFor(AwaitTask::capture(std::move(task)));
    if (auto *failure = std::get_if<AwaitTask::Failure>(&outcome))
        std::rethrow_exception(failure->error);
    return std::get<T>(std::move(outcome));
}

inline void awaitTask(QCoro::Task<> task)
{
    if (const AwaitTask::Failure failure = QCoro::waitFor(AwaitTask::captureVoid(std::move(task)));
        failure.error)
        std::rethrow_exception(failure.error);
}
