#pragma once

#include "testing/TaskProbe.h"

// Waits for a task of the app (a registration, a write to the embedded backend) as the journeys'
// other waits do (TaskProbe::waitDone): a registration stretches the password's key on a worker
// thread, which a loaded machine may hold back for many seconds of wall time. Returns the task's
// result or rethrows its exception; throws when it does not end in time.
template<typename T>
auto awaitUnhindered(QCoro::Task<T> task, int timeoutMs = 10'000)
{
    return awaitTask(std::move(task), timeoutMs);
}
