#include "FallTestSession.h"

namespace {

constexpr double simulatedAccuracy = 5;

} // namespace

FallTestSession::FallTestSession(double startedAt) : startedAt(startedAt), lastFixAt(startedAt)
{
    // Thirteen fixes over the last 24 s: a ride long enough to count as travelling.
    for (int step = 12; step >= 0; --step)
        detector.fix(startedAt - fixInterval * step, rideSpeed, simulatedAccuracy, rideSpeed);
}

void FallTestSession::tick(double at)
{
    if (finishedAt)
        return;
    if (at - lastFixAt >= fixInterval) {
        // The simulated rider stops once an impact is being examined.
        const bool impactPending = detector.impact().has_value() || detector.reported();
        detector.fix(at, impactPending ? 0 : rideSpeed, simulatedAccuracy, rideSpeed);
        lastFixAt = at;
    }
    if (detector.possibleFall(at)) {
        alarmWouldTrigger = true;
        finishedAt = at;
    } else if (at - startedAt >= maximumSeconds) {
        finishedAt = at;
    }
}
