#pragma once

#include "Cancellation.h"
#include "Clock.h"

#include <qcorotask.h>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace detail {

// The first of the task and the deadline to settle wins; the loser's outcome is dropped.
template<typename T>
struct DeadlineRace
{
    using Value = std::conditional_t<std::is_void_v<T>, bool, T>;

    std::optional<Value> value;
    std::exception_ptr error;
    bool settled = false;
    std::coroutine_handle<> waiter;

    void settle(std::optional<Value> newValue, std::exception_ptr newError)
    {
        if (settled)
            return;
        settled = true;
        value = std::move(newValue);
        error = std::move(newError);
        if (auto handle = std::exchange(waiter, {}))
            handle.resume();
    }
};

template<typename T>
QCoro::Task<> settleFrom(QCoro::Task<T> task, std::shared_ptr<DeadlineRace<T>> race)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            race->settle(true, {});
        } else {
            race->settle(co_await std::move(task), {});
        }
    } catch (...) {
        race->settle(std::nullopt, std::current_exception());
    }
}

template<typename T>
struct DeadlineAwaiter
{
    explicit DeadlineAwaiter(std::shared_ptr<DeadlineRace<T>> shared) : race(std::move(shared)) {}

    std::shared_ptr<DeadlineRace<T>> race;

    bool await_ready() const { return race->settled; }
    void await_suspend(std::coroutine_handle<> handle) { race->waiter = handle; }
    auto await_resume()
    {
        if (race->error)
            std::rethrow_exception(race->error);
        if constexpr (!std::is_void_v<T>)
            return std::move(*race->value);
    }
};

} // namespace detail

// Awaits `task` for at most `timeoutMs` of `clock` time. When the time runs out first it throws
// OperationCancelled(CancelReason::DeadlinePassed); the task then runs on and its outcome is dropped.
template<typename T>
QCoro::Task<T> withDeadline(Clock &clock, qint64 timeoutMs, QCoro::Task<T> task)
{
    auto race = std::make_shared<detail::DeadlineRace<T>>();
    detail::settleFrom(std::move(task), race);
    TimerHandle deadline = clock.schedule(timeoutMs, [race] {
        race->settle(std::nullopt, std::make_exception_ptr(OperationCancelled(CancelReason::DeadlinePassed)));
    });
    // g++ 12 destroys a temporary awaiter with members twice: await a named one.
    detail::DeadlineAwaiter<T> awaiter(race);
    if constexpr (std::is_void_v<T>)
        co_await awaiter;
    else
        co_return co_await awaiter;
}
