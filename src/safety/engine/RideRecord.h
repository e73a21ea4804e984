#pragma once

#include <QDateTime>

// One finished ride as the ride log keeps it.
struct RideRecord
{
    // When the ride started (UTC); the log keeps it to the millisecond.
    QDateTime startedAt;
    // The ride's moving time, not its elapsed time.
    double durationSeconds = 0;
    double distanceMeters = 0;
    double maxSpeedMps = 0;

    friend bool operator==(const RideRecord &, const RideRecord &) = default;
};
