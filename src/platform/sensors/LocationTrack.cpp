/*
 * Turns the text of a recorded ride into a list of timed points and gives up with an exception at
 * the first line that breaks a rule, so a caller gets either a complete track or none. load() only
 * reads the bytes and hands them to parse(), which makes the checks for both.
 */
#include "LocationTrack.h"

#include "RecordingFormat.h"

#include <cmath>

LocationTrack LocationTrack::parse(const QByteArray &text)
{
    LocationTrack track;
    for (const recording::Line &line : recording::lines(text)) {
        recording::expectFieldCount(line, 5, 6);
        Point point;
        const double offsetSeconds = recording::numberWithin(line, 0, "the offset", 0, recording::maxSeconds);
        point.latitude = recording::numberWithin(line, 1, "the latitude", -90, 90);
        point.longitude = recording::numberWithin(line, 2, "the longitude", -180, 180);
        point.horizontalAccuracy = recording::finiteNumber(line, 3, "accuracy");
        point.speed = recording::finiteNumber(line, 4, "speed");
        if (line.fields.size() > 5) {
            point.course = recording::finiteNumber(line, 5, "course");
            if (point.course >= 360)
                throw RecordingFormatError(line.number, QStringLiteral("the course is not below 360 degrees"));
        }
        // Rounds to the nearest millisecond, so 1.5 becomes 1500. The order check compares these
        // rounded offsets: 1.0004 followed by 1.0001 gives 1000 twice and passes.
        point.offsetMs = std::llround(offsetSeconds * 1000);
        if (!track.points.isEmpty() && point.offsetMs < track.points.last().offsetMs)
            throw RecordingFormatError(line.number, QStringLiteral("the offset goes back in time"));
        track.points.append(point);
    }
    if (track.points.isEmpty())
        throw RecordingFormatError(0, QStringLiteral("the track holds no fixes"));
    return track;
}

LocationTrack LocationTrack::load(const QString &path)
{
    return parse(recording::readFile(path));
}
