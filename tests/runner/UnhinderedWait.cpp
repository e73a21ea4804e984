#include "UnhinderedWait.h"

#include "testing/EventWait.h"

namespace TestRunner {

bool waitUnhindered(const std::function<bool()> &done, int timeoutMs)
{
    // What a test waits for here may be set by another thread that tells this one nothing (a player's
    // state, a file's size): it is asked again at least every 20 ms.
    return serveEventsUntil(done, timeoutMs, 20);
}

} // namespace TestRunner
