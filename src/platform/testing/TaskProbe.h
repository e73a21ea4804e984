#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <qcorotask.h>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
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

    // Runs the event loop until the task ends or `timeoutMs` of real time passed.
    bool waitDone(int timeoutMs = 5000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!m_state->done && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
        return m_state->done;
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
// rethrows its exception. Throws when it does not end within `timeoutMs` of real time.
template<typename T>
auto awaitTask(QCoro::Task<T> task, int timeoutMs = 5000)
{
    TaskProbe<T> probe(std::move(task));
    if (!probe.waitDone(timeoutMs))
        throw std::runtime_error("task did not finish in time");
    if constexpr (std::is_void_v<T>)
        probe.value();
    else
        return std::move(probe.value());
}
