#pragma once

#include "engine/RideRecognition.h"

#include <optional>

// One run of the fall test: a private detector that believes the rider has been riding at 6 m/s,
// fed real motion by the caller and simulated fixes by tick(). It sends and stores nothing. Times
// are seconds on the uptime clock, the clock of the motion samples.
struct FallTestSession
{
    // A run without a reported fall ends after this long.
    static constexpr double maximumSeconds = 90;
    static constexpr double fixInterval = 2;
    static constexpr double rideSpeed = 6;

    RideRecognition detector;
    double startedAt = 0;
    double lastFixAt = 0;
    bool alarmWouldTrigger = false;
    std::optional<double> finishedAt;

    // A run starting at `startedAt`, its detector travel ready from the first moment.
    explicit FallTestSession(double startedAt);

    bool running() const { return !finishedAt.has_value(); }
    // Feeds the next simulated fix when one is due and asks the detector; ends the run on a fall or
    // after 90 s.
    void tick(double at);
};
