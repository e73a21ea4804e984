#pragma once

#include "core/UnhinderedTimer.h"
#include "testing/TaskProbe.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <stdexcept>
#include <type_traits>

// Waits for a task of the app (a registration, a write to the embedded backend) as the journeys'
// other waits do: the time the machine keeps the process waiting for a processor does not count,
// and the wait ends at ten times its time on the wall clock. A registration stretches the password's
// key on a worker thread, which a loaded machine may hold back for many seconds of wall time.
// Returns the task's result or rethrows its exception; throws when it does not end in time.
template<typename T>
auto awaitUnhindered(QCoro::Task<T> task, int timeoutMs = 10'000)
{
    TaskProbe<T> probe(std::move(task));
    UnhinderedTimer timer;
    timer.start();
    while (!probe.isDone()) {
        if (timer.elapsedMs() > timeoutMs || timer.wallMs() > 10 * qint64(timeoutMs))
            throw std::runtime_error("a task of the journey did not finish in time");
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    if constexpr (std::is_void_v<T>)
        probe.value();
    else
        return std::move(probe.value());
}
