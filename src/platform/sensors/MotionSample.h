#pragma once

#include <cmath>

// An acceleration in multiples of standard gravity (g), in the phone's own axes: x to the right of
// the screen, y to its top, z out of its face. Gravity is reported as the pull it is, so a phone
// lying face up at rest reads (0, 0, -1).
struct Acceleration
{
    double x = 0;
    double y = 0;
    double z = 0;

    double magnitude() const { return std::sqrt(x * x + y * y + z * z); }

    bool operator==(const Acceleration &) const = default;
};

// A sample of device motion: the acceleration the rider gives the phone, apart from gravity.
struct DeviceMotionSample
{
    double uptimeSeconds = 0; // when it was measured, in seconds on Clock::uptimeMs()
    Acceleration userAcceleration;
    Acceleration gravity;

    // What an accelerometer would read: the user acceleration plus gravity, per axis.
    Acceleration total() const
    {
        return {userAcceleration.x + gravity.x, userAcceleration.y + gravity.y, userAcceleration.z + gravity.z};
    }

    bool operator==(const DeviceMotionSample &) const = default;
};

// A raw accelerometer sample: gravity and the rider's acceleration together.
struct AccelerometerSample
{
    double uptimeSeconds = 0; // when it was measured, in seconds on Clock::uptimeMs()
    Acceleration acceleration;

    bool operator==(const AccelerometerSample &) const = default;
};
