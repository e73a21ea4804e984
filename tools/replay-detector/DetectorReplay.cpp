/*
 * Merges the motion samples and track fixes into one stream in time order and feeds it to a new
 * detector, one replay second at a time. Within a second the inputs go in first, then the detector
 * is asked about a fall, then its diagnostics are read and one line is written. Both recordings
 * sit on the same uptime axis, which starts at the given uptime, so samples and fixes can be
 * compared directly. The summary counts the falls and keeps the first second with a recognised
 * ride.
 */
#include "DetectorReplay.h"

#include "engine/RideRecognition.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// What an owner hands the detector for one sample: the acceleration with gravity, as device
// motion's user acceleration plus gravity or the accelerometer's raw reading.
Acceleration totalAcceleration(const MotionRecording::Sample &sample)
{
    if (const auto *deviceMotion = std::get_if<DeviceMotionSample>(&sample))
        return deviceMotion->total();
    return std::get<AccelerometerSample>(sample).acceleration;
}

QString number(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

// Diagnostics can show an impact that detector.impact() does not hold; that case is marked
// "reported" and wins over "stopped". A full entry reads "7.00g,stopped still=4.0s turn=35.0deg",
// with "-" when no orientation change is known.
QString impactText(const RideRecognition &detector, const RideRecognition::Diagnostics &live)
{
    if (!live.impactDetected)
        return QStringLiteral("none");
    QString text = number(live.impactPeakG, 2) + QStringLiteral("g");
    if (!detector.impact())
        text += QStringLiteral(",reported");
    else if (live.stoppedAfterImpact)
        text += QStringLiteral(",stopped");
    text += QStringLiteral(" still=") + number(live.stillSeconds, 1) + QStringLiteral("s turn=");
    text += live.orientationChangeDegrees ? number(*live.orientationChangeDegrees, 1) + QStringLiteral("deg")
                                          : QStringLiteral("-");
    return text;
}

} // namespace

DetectorReplaySummary replayDetector(const MotionRecording &motion, const LocationTrack &track, double learnedAverage,
                                     QTextStream &out, double startUptime)
{
    const MotionRecording samples = motion.shiftedTo(startUptime);
    RideRecognition detector;
    DetectorReplaySummary summary;

    // The motion recording needs at least one sample here, while an empty track simply counts as
    // ending at 0.
    const double motionEnd = MotionRecording::uptimeSeconds(samples.samples.last()) - startUptime;
    const double trackEnd = track.points.isEmpty() ? 0 : track.points.last().offsetMs / 1000.0;
    // The longer recording sets the length, rounded up so that a last part of a second is still
    // replayed: an end at 12.3 s gives 13 lines.
    summary.seconds = static_cast<int>(std::ceil(std::max(motionEnd, trackEnd)));

    out << "replay: " << samples.samples.size() << " motion samples, " << track.points.size()
        << " fixes, learned average " << number(learnedAverage, 1) << " m/s\n";

    qsizetype nextSample = 0;
    qsizetype nextFix = 0;
    std::optional<LocationTrack::Point> lastFix;
    for (int second = 1; second <= summary.seconds; ++second) {
        const double until = startUptime + second;
        bool recognisedThisSecond = false;
        // Both streams in time order; a sample goes before a fix of the same time.
        while (true) {
            // A stream that has run out counts as infinitely late, so the other one is picked;
            // once both have run out, the loop ends at the check against `until`.
            const double sampleAt = nextSample < samples.samples.size()
                ? MotionRecording::uptimeSeconds(samples.samples.at(nextSample))
                : std::numeric_limits<double>::infinity();
            const double fixAt = nextFix < track.points.size()
                ? startUptime + track.points.at(nextFix).offsetMs / 1000.0
                : std::numeric_limits<double>::infinity();
            const double at = std::min(sampleAt, fixAt);
            // The bound is inclusive: an input at exactly 5.0 s still belongs to second 5.
            if (at > until)
                break;
            if (sampleAt <= fixAt) {
                const Acceleration a = totalAcceleration(samples.samples.at(nextSample++));
                const double g = a.magnitude();
                // A zero vector has no direction and dividing by it would give NaN. The index has
                // already moved on, so skipping the sample cannot stall the loop.
                if (g > 0)
                    detector.motion(sampleAt, g, a.x / g, a.y / g, a.z / g);
            } else {
                const LocationTrack::Point &point = track.points.at(nextFix++);
                // Kept across seconds, so the output line repeats the last known speed and
                // accuracy when no new fix arrives.
                lastFix = point;
                // One second may hold several fixes; a later false must not erase an earlier true.
                if (detector.fix(fixAt, point.speed, point.horizontalAccuracy, learnedAverage))
                    recognisedThisSecond = true;
            }
        }

        // Asked once per second, after all inputs up to `until`, so `falls` counts the seconds in
        // which the answer was true.
        const bool fall = detector.possibleFall(until);
        if (fall)
            ++summary.falls;
        if (recognisedThisSecond && summary.rideRecognisedAt < 0)
            summary.rideRecognisedAt = second;

        const RideRecognition::Diagnostics live = detector.diagnostics(until);
        QString decision = QStringLiteral("-");
        if (fall && recognisedThisSecond)
            decision = QStringLiteral("FALL+RIDE");
        else if (fall)
            decision = QStringLiteral("FALL");
        else if (recognisedThisSecond)
            decision = QStringLiteral("RIDE");

        out << "t=" << QString::number(second).rightJustified(4) << "s"
            << " speed=" << (lastFix ? number(lastFix->speed, 1) : QStringLiteral("-"))
            << " acc=" << (lastFix ? number(lastFix->horizontalAccuracy, 0) : QStringLiteral("-"))
            << " g=" << number(live.currentG, 2) << " peak=" << number(live.sessionPeakG, 2)
            << " travel=" << yesNo(detector.travelReady(until)) << " run="
            << (detector.movementSince() ? number(until - *detector.movementSince(), 0) + QStringLiteral("s")
                                         : QStringLiteral("-"))
            << " impact=" << impactText(detector, live) << " decision=" << decision << '\n';
    }

    out << "summary: " << summary.falls << " possible fall(s); ride recognised "
        << (summary.rideRecognisedAt < 0 ? QStringLiteral("never")
                                         : QStringLiteral("at %1 s").arg(summary.rideRecognisedAt))
        << '\n';
    return summary;
}
