#include "Clock.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <memory>
#include <utility>

TimerHandle::TimerHandle(TimerHandle &&other) noexcept : m_stop(std::exchange(other.m_stop, {})) {}

TimerHandle &TimerHandle::operator=(TimerHandle &&other) noexcept
{
    if (this != &other) {
        stop();
        m_stop = std::exchange(other.m_stop, {});
    }
    return *this;
}

TimerHandle::~TimerHandle()
{
    stop();
}

void TimerHandle::stop()
{
    if (auto stop = std::exchange(m_stop, {}))
        stop();
}

namespace {

// Shared between the awaiting coroutine, the timer callback and the cancellation callback, so that
// whichever comes first resumes the coroutine exactly once.
struct SleepState
{
    std::coroutine_handle<> waiter;
    bool elapsed = false;
    TimerHandle timer;
    CancelSubscription cancelSubscription;

    void finish(bool didElapse)
    {
        auto handle = std::exchange(waiter, {});
        if (!handle)
            return;
        elapsed = didElapse;
        timer.stop();
        cancelSubscription.reset();
        handle.resume();
    }
};

class SleepAwaiter
{
public:
    SleepAwaiter(Clock &clock, qint64 delayMs, CancellationToken token)
        : m_clock(clock), m_delayMs(delayMs), m_token(std::move(token)), m_state(std::make_shared<SleepState>())
    {
    }

    bool await_ready() const { return m_token.isCancelled(); }

    void await_suspend(std::coroutine_handle<> handle)
    {
        m_state->waiter = handle;
        m_state->timer = m_clock.schedule(m_delayMs, [state = m_state] { state->finish(true); });
        // Resuming inside cancel() would run the sleeper in the middle of whoever cancelled it.
        std::weak_ptr<SleepState> weak = m_state;
        m_state->cancelSubscription = m_token.onCancel([weak] {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [weak] {
                    if (auto state = weak.lock())
                        state->finish(false);
                },
                Qt::QueuedConnection);
        });
    }

    bool await_resume() const { return m_state->elapsed; }

private:
    Clock &m_clock;
    qint64 m_delayMs;
    CancellationToken m_token;
    std::shared_ptr<SleepState> m_state;
};

} // namespace

QCoro::Task<bool> Clock::sleep(qint64 delayMs, CancellationToken token)
{
    // g++ 12 can destroy a temporary awaiter twice: await a named one.
    SleepAwaiter awaiter(*this, delayMs, std::move(token));
    co_return co_await awaiter;
}
