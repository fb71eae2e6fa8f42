#pragma once

#include <QEventLoop>
#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <type_traits>

// Runs a nested event loop until `task` finishes and returns its result, rethrowing its
// exception. For start-up before the first frame, tools and tests; screens await instead.
// (QCoro's own waitFor swallows exceptions and then never returns.)
namespace BlockingWait {

namespace detail {

template <typename T> struct Outcome {
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value {};
    std::exception_ptr error;
    bool finished = false;
};

template <typename T>
QCoro::Task<void> drive(QCoro::Task<T> task, Outcome<T>& outcome, QEventLoop& loop)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await task;
        else
            outcome.value.emplace(co_await task);
    } catch (...) {
        outcome.error = std::current_exception();
    }
    outcome.finished = true;
    loop.quit();
}

} // namespace detail

template <typename T> T wait(QCoro::Task<T> task)
{
    QEventLoop loop;
    detail::Outcome<T> outcome;
    auto driver = detail::drive(std::move(task), outcome, loop);
    if (!outcome.finished)
        loop.exec();
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome.value);
}

} // namespace BlockingWait
