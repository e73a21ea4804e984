#pragma once

#include "EventWait.h"

#include <qcorotask.h>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>

// Starts a task and records how it ended, so a test can move a TestClock and then look. Waiting
// goes through the probe rather than QCoro::waitFor, which never returns when the task throws.
template<typename T>
class TaskProbe
{
public:
    using Value = std::conditional_t<std::is_void_v<T>, bool, T>;

    explicit TaskProbe(QCoro::Task<T> task) : m_state(std::make_shared<State>())
    {
        run(std::move(task), m_state);
    }

    bool isDone() const { return m_state->done; }
    bool failed() const { return m_state->done && m_state->error; }
    std::exception_ptr error() const { return m_state->error; }

    // The result; rethrows the task's exception. Only once done.
    Value &value()
    {
        if (!m_state->done)
            throw std::logic_error("task has not finished");
        if (m_state->error)
            std::rethrow_exception(m_state->error);
        return *m_state->value;
    }

    // Serves events, asleep between them, until the task ends or `timeoutMs` passed of the time the
    // process could run (serveEventsUntil()): a task that works on a thread (a password's key
    // stretched, a file written) falls behind the wall clock on a busy machine, where a wait in wall
    // time gave up although nothing was wrong. However busy the machine, the wait ends at ten times
    // its time on the wall clock. The task ends in a turn of the event loop (its last step runs on
    // this thread), so no other wake-up is needed.
    bool waitDone(int timeoutMs = 5000)
    {
        return serveEventsUntil([this] { return m_state->done; }, timeoutMs);
    }

private:
    struct State
    {
        bool done = false;
        std::optional<Value> value;
        std::exception_ptr error;
    };

    static QCoro::Task<> run(QCoro::Task<T> task, std::shared_ptr<State> state)
    {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                state->value.emplace(true);
            } else {
                state->value.emplace(co_await std::move(task));
            }
        } catch (...) {
            state->error = std::current_exception();
        }
        state->done = true;
    }

    std::shared_ptr<State> m_state;
};

// Waits (running the event loop) for a task that needs no virtual time, and returns its result or
// rethrows its exception. Throws when it does not end in time (waitDone()).
template<typename T>
auto awaitTask(QCoro::Task<T> task, int timeoutMs = 5000)
{
    TaskProbe<T> probe(std::move(task));
    UnhinderedDeadline deadline(timeoutMs);
    if (!serveEventsUntil([&probe] { return probe.isDone(); }, deadline)) {
        // Both times: whether the task fell behind a busy machine or stood still.
        throw std::runtime_error("task did not finish in time (" + std::to_string(deadline.countedMs())
                                 + " ms of the time the process could run, " + std::to_string(deadline.wallMs())
                                 + " ms on the wall clock)");
    }
    if constexpr (std::is_void_v<T>)
        probe.value();
    else
        return std::move(probe.value());
}
