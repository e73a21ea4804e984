#pragma once

#include "core/UnhinderedDeadline.h"

#include <functional>

// The waits of tests and the screen renderer's fixtures: the thread sleeps in the event dispatcher
// until an event comes (a timer, a queued call, a socket) and is woken for the deadline, so that a
// waiting test leaves the processor to the work it waits for (a spinning wait kept a core busy on the
// very machine whose load the deadlines are made to bear).

// Serves events until `done()` holds, which it asks after every turn of the event loop, or until
// `timeoutMs` of the time the process could run passed (UnhinderedDeadline: at most ten times that
// on the wall clock). With `recheckMs` it also wakes that often without an event, for a condition
// that another thread changes without telling this one. True when `done()` held in time.
bool serveEventsUntil(const std::function<bool()> &done, int timeoutMs, int recheckMs = 0);
// The same up to a deadline of the caller's, which then says how much time passed.
bool serveEventsUntil(const std::function<bool()> &done, UnhinderedDeadline &deadline, int recheckMs = 0);
