/*
 * Turns location fixes into a verdict on standing still; an unknown speed travels as a negative
 * number from fromTwoFixes to verdict, which never takes it for standing.
 */
#include "HazardGate.h"

#include <cmath>

namespace HazardGate {

bool isUsable(const LocationFix &fix)
{
    return std::isfinite(fix.latitude) && std::isfinite(fix.longitude) && std::abs(fix.latitude) <= 90
        && std::abs(fix.longitude) <= 180 && std::isfinite(fix.horizontalAccuracy) && fix.horizontalAccuracy >= 0;
}

std::optional<double> reportedSpeed(const LocationFix &fix)
{
    if (!std::isfinite(fix.speed) || fix.speed < 0)
        return std::nullopt;
    return fix.speed;
}

Measurement fromTwoFixes(const LocationFix &first, const std::optional<LocationFix> &second)
{
    if (!second)
        return {first, -1};
    if (const std::optional<double> speed = reportedSpeed(*second))
        return {*second, *speed};
    // Fixes 4000 ms and 20 m apart give 5 m/s, which is Moving. Fixes 500 ms apart or less, or in
    // reverse order, fail the test below, which also rules out dividing by zero.
    const double seconds = double(second->timestampMs - first.timestampMs) / 1000.0;
    if (seconds > minimumIntervalSeconds)
        return {*second, first.distanceTo(*second) / seconds};
    return {*second, -1};
}

Verdict verdict(const std::optional<Measurement> &measurement)
{
    if (!measurement)
        return Verdict::NoPosition;
    if (!std::isfinite(measurement->speedMps) || measurement->speedMps < 0)
        return Verdict::UnknownSpeed;
    if (measurement->speedMps > standingSpeedMps)
        return Verdict::Moving;
    return Verdict::Standing;
}

} // namespace HazardGate
