/*
 * Reads the current time from the system date, which can jump when the clock is set, and uptime
 * from a timer started on construction. Single and repeated calls share startTimer(), which
 * returns a handle that stops the timer.
 */
#include "RealClock.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace {

int timerInterval(qint64 ms)
{
    // A negative delay becomes 0, and one beyond the range of int is cut to 2147483647 ms, about
    // 24.8 days.
    return static_cast<int>(std::clamp<qint64>(ms, 0, std::numeric_limits<int>::max()));
}

TimerHandle startTimer(qint64 intervalMs, bool singleShot, std::function<void()> callback)
{
    auto *timer = new QTimer;
    timer->setSingleShot(singleShot);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(timerInterval(intervalMs));
    QObject::connect(timer, &QTimer::timeout, timer, [timer, singleShot, callback = std::move(callback)] {
        if (singleShot)
            timer->deleteLater();
        callback();
    });
    timer->start();
    // A single-shot timer deletes itself after firing, so the handle can outlive it; the guard is
    // null by then.
    QPointer<QTimer> guard = timer;
    return TimerHandle([guard] {
        if (guard) {
            guard->stop();
            guard->deleteLater();
        }
    });
}

} // namespace

RealClock::RealClock()
{
    m_uptime.start();
}

qint64 RealClock::nowMs() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

qint64 RealClock::uptimeMs() const
{
    return m_uptime.elapsed();
}

TimerHandle RealClock::schedule(qint64 delayMs, std::function<void()> callback)
{
    return startTimer(delayMs, true, std::move(callback));
}

TimerHandle RealClock::repeat(qint64 intervalMs, std::function<void()> tick)
{
    return startTimer(std::max<qint64>(intervalMs, 1), false, std::move(tick));
}
