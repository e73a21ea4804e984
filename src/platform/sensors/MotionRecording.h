#pragma once

#include "MotionSample.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <variant>

// Recorded motion samples to replay. The file holds one sample a line, either of device motion or
// of the raw accelerometer:
//
//     # uptime_s, kind, x, y, z[, gravity_x, gravity_y, gravity_z]
//     12.000, accelerometer, 0.01, -0.02, -1.0
//     12.020, device-motion, 0.01, 0.00, 0.02, 0.0, 0.0, -1.0
//
// The uptime is the sample's own time in seconds on the clock's uptime (0 to recording::maxSeconds)
// and never goes back. Accelerations are in g, within ±1000: an accelerometer line gives the raw acceleration, a device-motion line
// the rider's acceleration followed by gravity.
struct MotionRecording
{
    using Sample = std::variant<DeviceMotionSample, AccelerometerSample>;

    QList<Sample> samples;

    // Throw RecordingFormatError naming the first bad line; a recording without samples is refused.
    static MotionRecording parse(const QByteArray &text);
    static MotionRecording load(const QString &path);

    static double uptimeSeconds(const Sample &sample);
    // The same samples moved in time so that the first lies at `startSeconds`.
    MotionRecording shiftedTo(double startSeconds) const;
};
