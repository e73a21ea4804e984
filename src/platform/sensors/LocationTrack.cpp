#include "LocationTrack.h"

#include "RecordingFormat.h"

#include <cmath>

LocationTrack LocationTrack::parse(const QByteArray &text)
{
    LocationTrack track;
    for (const recording::Line &line : recording::lines(text)) {
        recording::expectFieldCount(line, 5, 6);
        Point point;
        const double offsetSeconds = recording::finiteNumber(line, 0, "offset");
        point.latitude = recording::finiteNumber(line, 1, "latitude");
        point.longitude = recording::finiteNumber(line, 2, "longitude");
        point.horizontalAccuracy = recording::finiteNumber(line, 3, "accuracy");
        point.speed = recording::finiteNumber(line, 4, "speed");
        if (line.fields.size() > 5)
            point.course = recording::finiteNumber(line, 5, "course");

        if (offsetSeconds < 0)
            throw RecordingFormatError(line.number, QStringLiteral("the offset is negative"));
        point.offsetMs = std::llround(offsetSeconds * 1000);
        if (!track.points.isEmpty() && point.offsetMs < track.points.last().offsetMs)
            throw RecordingFormatError(line.number, QStringLiteral("the offset goes back in time"));
        if (std::abs(point.latitude) > 90)
            throw RecordingFormatError(line.number, QStringLiteral("the latitude lies outside -90 to 90"));
        if (std::abs(point.longitude) > 180)
            throw RecordingFormatError(line.number, QStringLiteral("the longitude lies outside -180 to 180"));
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
