#pragma once

#include "testing/TaskProbe.h"

#include <utility>

// How long a fixture waits for a task it starts (a rider signed up, a document stored, a picture
// cached). Much of the fixtures' work writes files (accounts, the database, the image cache, which
// syncs each picture to the disk), and a busy disk holds such writes for seconds, time that the
// process's waits for a processor do not show: only a task that hangs takes this long.
constexpr int fixtureWaitMs = 60'000;

// awaitTask() with the fixtures' time-out.
template<typename T>
auto awaitFixture(QCoro::Task<T> task)
{
    return awaitTask(std::move(task), fixtureWaitMs);
}
