#pragma once

#include "core/WorkerPool.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QThreadPool>

#include <qcorotask.h>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace detail {

// Runs a job on the worker pool and resumes the awaiting coroutine on the main thread with
// its result, or with the exception it threw: an exception must never leave a pooled thread, where
// it would end the process. The job must own everything it touches: the awaiting side may be gone
// when it ends.
template<typename T>
class BackgroundAwaiter
{
public:
    explicit BackgroundAwaiter(std::function<T()> job) : m_job(std::move(job)), m_state(std::make_shared<State>()) {}

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> waiter)
    {
        m_state->waiter = waiter;
        workerPool().start([state = m_state, job = std::move(m_job)] {
            try {
                state->result.emplace(job());
            } catch (...) {
                state->error = std::current_exception();
            }
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [state] { state->waiter.resume(); }, Qt::QueuedConnection);
        });
    }

    T await_resume()
    {
        if (m_state->error)
            std::rethrow_exception(m_state->error);
        return std::move(*m_state->result);
    }

private:
    struct State
    {
        std::coroutine_handle<> waiter;
        std::optional<T> result;
        std::exception_ptr error;
    };

    std::function<T()> m_job;
    std::shared_ptr<State> m_state;
};

} // namespace detail

// Keeps file access and image decoding off the main thread, so a screen full of pictures does not
// stutter while they load. Awaited from the main thread only.
template<typename T>
QCoro::Task<T> runInBackground(std::function<T()> job)
{
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    // g++ 12 can destroy a temporary awaiter twice: await a named one.
    detail::BackgroundAwaiter<T> awaiter(std::move(job));
    co_return co_await awaiter;
}
