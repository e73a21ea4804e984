#pragma once

#include "sensors/LocationFix.h"

#include <optional>

// The standing-still gate in front of every hazard call that needs a position: a usable fix, a known
// speed and at most standingSpeedMps. Plain functions; the model takes the fixes.
namespace HazardGate {

// Metres per second at or below which the rider counts as standing.
constexpr double standingSpeedMps = 2.5;
// The wait before the second fix when the first one has no speed.
constexpr qint64 secondFixDelayMs = 3000;
// The wait after asking an undecided rider for location access.
constexpr qint64 authorizationWaitMs = 1500;
// Two fixes closer in time than this give no speed.
constexpr double minimumIntervalSeconds = 0.5;

// A fix that can stand for the rider's position: finite coordinates in range and a valid (not
// negative) horizontal accuracy. The device marks an invalid position by a negative accuracy.
bool isUsable(const LocationFix &fix);

// The speed the device reported with the fix, or none when it marked it unknown (negative).
std::optional<double> reportedSpeed(const LocationFix &fix);

// A fix and the speed that goes with it; a negative speed is unknown.
struct Measurement
{
    LocationFix fix;
    double speedMps = -1;
};

// The second step when the first fix had no speed: `second`'s own speed when it has one, else the
// distance between the two over the time between them when that is above minimumIntervalSeconds,
// else unknown; without a second fix, the first with an unknown speed.
Measurement fromTwoFixes(const LocationFix &first, const std::optional<LocationFix> &second);

enum class Verdict { NoPosition, UnknownSpeed, Moving, Standing };

Verdict verdict(const std::optional<Measurement> &measurement);

} // namespace HazardGate
