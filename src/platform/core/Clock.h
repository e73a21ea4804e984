#pragma once

#include "Cancellation.h"

#include <QtGlobal>
#include <qcorotask.h>

#include <functional>

// Stops a scheduled callback or a repeating timer when stopped or destroyed.
class TimerHandle
{
public:
    TimerHandle() = default;
    explicit TimerHandle(std::function<void()> stop) : m_stop(std::move(stop)) {}
    TimerHandle(TimerHandle &&other) noexcept;
    TimerHandle &operator=(TimerHandle &&other) noexcept;
    TimerHandle(const TimerHandle &) = delete;
    TimerHandle &operator=(const TimerHandle &) = delete;
    ~TimerHandle();

    void stop();
    // True until stopped (a fired one-shot callback still counts as held).
    bool isHeld() const { return static_cast<bool>(m_stop); }

private:
    std::function<void()> m_stop;
};

// The only source of "now", of sleeps and of timers in logic. Everything runs on the main thread,
// except reading the time: nowMs() and uptimeMs() may be called from any thread (a loopback host
// checking an expiry on its own thread).
class Clock
{
public:
    virtual ~Clock() = default;

    // Wall time in milliseconds since 1970 (UTC).
    virtual qint64 nowMs() const = 0;
    // Monotonic time in milliseconds since an arbitrary start; never goes back.
    virtual qint64 uptimeMs() const = 0;

    // Calls `callback` once after `delayMs` (negative counts as 0) unless the handle stops first.
    [[nodiscard]] virtual TimerHandle schedule(qint64 delayMs, std::function<void()> callback) = 0;
    // Calls `tick` every `intervalMs` (at least 1) until the handle stops.
    [[nodiscard]] virtual TimerHandle repeat(qint64 intervalMs, std::function<void()> tick) = 0;

    // Sleeps for `delayMs`. Returns true when the time passed, false when `token` was cancelled
    // first; a cancelled sleep wakes from the event loop, never inside the cancel() call.
    QCoro::Task<bool> sleep(qint64 delayMs, CancellationToken token = {});
};
