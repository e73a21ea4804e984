#pragma once

#include "core/Clock.h"

#include <map>
#include <memory>

// A clock whose time moves only when a test advances it. Due callbacks run in time order (callbacks
// due at the same moment in the order they were scheduled), each at its own moment, so a 60 s
// countdown of 1 s ticks runs in microseconds and reads the right time at every tick.
class TestClock final : public Clock
{
public:
    // Wall time starts at 2026-01-01T00:00:00Z unless set.
    explicit TestClock(qint64 startWallMs = 1767225600000);
    ~TestClock() override;

    qint64 nowMs() const override;
    qint64 uptimeMs() const override;
    TimerHandle schedule(qint64 delayMs, std::function<void()> callback) override;
    TimerHandle repeat(qint64 intervalMs, std::function<void()> tick) override;

    // Moves time forward by `ms`, running every callback that falls due on the way, including those
    // scheduled by the callbacks themselves.
    void advance(qint64 ms);
    // Sets the wall time without running anything (the device clock was changed); uptime stays.
    void setWallTime(qint64 wallMs);
    // Callbacks waiting to run.
    int pendingCount() const;

    struct Queue;

private:
    std::shared_ptr<Queue> m_queue;
};
