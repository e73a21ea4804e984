#pragma once

#include "Clock.h"

#include <QElapsedTimer>

// The clock of the running app: system time and Qt timers on the main thread's event loop.
class RealClock final : public Clock
{
public:
    RealClock();

    qint64 nowMs() const override;
    qint64 uptimeMs() const override;
    TimerHandle schedule(qint64 delayMs, std::function<void()> callback) override;
    TimerHandle repeat(qint64 intervalMs, std::function<void()> tick) override;

private:
    QElapsedTimer m_uptime;
};
