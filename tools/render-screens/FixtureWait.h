#pragma once

#include "testing/EventWait.h"
#include "testing/TaskProbe.h"

#include <functional>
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

// Serves events, asleep between them, until `done()` holds or `timeoutMs` passed of the time the
// process could run (a session's check ending, a model's answer arriving); the picture drawn after
// shows whether it did.
inline void waitForFixture(const std::function<bool()> &done, int timeoutMs = 3000)
{
    serveEventsUntil(done, timeoutMs, 20);
}
