#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

// A recorded ride to replay as position fixes. The file holds one fix a line:
//
//     # offset_s, latitude, longitude, accuracy_m, speed_mps[, course_deg]
//     0,   48.20820, 16.37380, 8, 0
//     1.5, 48.20825, 16.37390, 8, 4.2
//
// The offset counts seconds from the start of the replay (at most recording::maxSeconds) and never
// goes back. A course, when given, lies below 360. Latitude and
// longitude are degrees. A negative accuracy, speed or course stands for a value the device could
// not measure, so a track can hold the invalid fixes a phone reports too.
struct LocationTrack
{
    struct Point
    {
        qint64 offsetMs = 0;
        double latitude = 0;
        double longitude = 0;
        double horizontalAccuracy = -1;
        double speed = -1;
        double course = -1;

        bool operator==(const Point &) const = default;
    };

    QList<Point> points;

    // Throw RecordingFormatError naming the first bad line; a track without fixes is refused too.
    static LocationTrack parse(const QByteArray &text);
    static LocationTrack load(const QString &path);
};
