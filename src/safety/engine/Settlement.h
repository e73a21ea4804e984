#pragma once

// moc reads the headers that include this one and cannot parse the standard coroutine header.
#ifndef Q_MOC_RUN
#include <coroutine>
#endif
#include <memory>
#include <utility>
#include <vector>

// Something that happens once and that coroutines can wait for: a call landing, the rider's stop
// work finishing. settle() resumes the waiters, in the order they came, before it returns; a waiter
// that comes later does not suspend at all. Main thread only.
class Settlement
{
public:
    bool isSettled() const { return m_settled; }

    void settle()
    {
        if (m_settled)
            return;
        m_settled = true;
        const std::vector<std::coroutine_handle<>> waiters = std::exchange(m_waiters, {});
        for (const std::coroutine_handle<> waiter : waiters)
            waiter.resume();
    }

    // Await a named local of it (g++ 12 mishandles awaiter temporaries).
    struct Awaiter
    {
        std::shared_ptr<Settlement> settlement;

        bool await_ready() const noexcept { return !settlement || settlement->m_settled; }
        void await_suspend(std::coroutine_handle<> waiter) { settlement->m_waiters.push_back(waiter); }
        void await_resume() const noexcept {}
    };

private:
    bool m_settled = false;
    std::vector<std::coroutine_handle<>> m_waiters;
};
