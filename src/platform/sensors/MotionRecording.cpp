/*
 * Reads recorded motion samples from text into a list of variants and can move a whole recording
 * in time. The kind field of a line decides which sample type it becomes; parse() then checks the
 * order from line to line, which sampleFrom() cannot see. The times are read through
 * uptimeSeconds(), so the order check and the shift need not know the kind.
 */
#include "MotionRecording.h"

#include "RecordingFormat.h"

namespace {

// No phone's sensor reports more; a larger value is a damaged file, not a harder fall.
constexpr double maxG = 1000;

Acceleration acceleration(const recording::Line &line, int first, const char *x, const char *y, const char *z)
{
    return {recording::numberWithin(line, first, x, -maxG, maxG), recording::numberWithin(line, first + 1, y, -maxG, maxG),
            recording::numberWithin(line, first + 2, z, -maxG, maxG)};
}

MotionRecording::Sample sampleFrom(const recording::Line &line)
{
    // The exact count depends on the kind, and reading the kind needs two fields. A shorter line
    // is therefore held against the widest range, 5 to 8, which it cannot meet.
    if (line.fields.size() < 2)
        recording::expectFieldCount(line, 5, 8);
    const QByteArray &kind = line.fields.at(1);
    const double uptime = recording::numberWithin(line, 0, "the uptime", 0, recording::maxSeconds);
    if (kind == "accelerometer") {
        recording::expectFieldCount(line, 5, 5);
        return AccelerometerSample{uptime, acceleration(line, 2, "x", "y", "z")};
    }
    if (kind == "device-motion") {
        recording::expectFieldCount(line, 8, 8);
        return DeviceMotionSample{uptime, acceleration(line, 2, "x", "y", "z"),
                                  acceleration(line, 5, "gravity x", "gravity y", "gravity z")};
    }
    throw RecordingFormatError(line.number, QStringLiteral("the kind \"%1\" is neither accelerometer nor device-motion")
                                                .arg(QString::fromUtf8(kind)));
}

} // namespace

MotionRecording MotionRecording::parse(const QByteArray &text)
{
    MotionRecording result;
    for (const recording::Line &line : recording::lines(text)) {
        Sample sample = sampleFrom(line);
        const double uptime = uptimeSeconds(sample);
        // Equal times pass, so an accelerometer and a device-motion sample may share one uptime.
        if (!result.samples.isEmpty() && uptime < uptimeSeconds(result.samples.last()))
            throw RecordingFormatError(line.number, QStringLiteral("the uptime goes back in time"));
        result.samples.append(std::move(sample));
    }
    if (result.samples.isEmpty())
        throw RecordingFormatError(0, QStringLiteral("the recording holds no samples"));
    return result;
}

MotionRecording MotionRecording::load(const QString &path)
{
    return parse(recording::readFile(path));
}

double MotionRecording::uptimeSeconds(const Sample &sample)
{
    return std::visit([](const auto &s) { return s.uptimeSeconds; }, sample);
}

MotionRecording MotionRecording::shiftedTo(double startSeconds) const
{
    MotionRecording shifted = *this;
    if (shifted.samples.isEmpty())
        return shifted;
    // One shift for all samples keeps the gaps between them: samples at 12.000 and 12.020 moved to
    // 100 both gain 88 and end at 100.000 and 100.020. The shift is negative when the recording
    // moves back.
    const double by = startSeconds - uptimeSeconds(shifted.samples.first());
    for (Sample &sample : shifted.samples)
        std::visit([by](auto &s) { s.uptimeSeconds += by; }, sample);
    return shifted;
}
