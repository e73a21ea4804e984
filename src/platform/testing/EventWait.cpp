#include "EventWait.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>

namespace {

// One turn of the event loop, asleep until an event comes. The two-argument processEvents() never
// sleeps: it drops WaitForMoreEvents. A turn nested in the caller's loop does not delete what was
// handed to deleteLater() at that loop's level, so the turn deletes it as the event loop would have:
// a sheet closed during a wait would otherwise linger (and hold what it holds) until the wait ends.
void serveOneTurn()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

bool serveEventsUntil(const std::function<bool()> &done, int timeoutMs, int recheckMs)
{
    UnhinderedDeadline deadline(timeoutMs);
    return serveEventsUntil(done, deadline, recheckMs);
}

bool serveEventsUntil(const std::function<bool()> &done, UnhinderedDeadline &deadline, int recheckMs)
{
    // Each timer runs on across turns: starting one anew for every event would cost more than the turn.
    QTimer recheck;
    if (recheckMs > 0)
        recheck.start(recheckMs);
    QTimer wake;
    wake.setSingleShot(true);
    while (!done()) {
        if (deadline.hasPassed())
            return done();
        if (!wake.isActive())
            wake.start(int(std::clamp<qint64>(deadline.msUntilItCouldPass(), 1, 24 * 3600 * 1000)));
        serveOneTurn();
    }
    return true;
}
