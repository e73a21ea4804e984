#pragma once

#include <QString>
#include <QtGlobal>

#include <variant>

// How precise the positions a caller asks for should be. Finer costs battery on a phone.
enum class LocationAccuracy { Best, NearestTenMeters, HundredMeters };

// One position as the device measured it. Values the device could not measure are negative.
struct LocationFix
{
    double latitude = 0;            // degrees, WGS 84
    double longitude = 0;           // degrees, WGS 84
    double horizontalAccuracy = -1; // radius in metres; negative: the position is invalid
    double speed = -1;              // metres per second over ground; negative: unknown
    double course = -1;             // degrees clockwise from true north, 0 to < 360; negative: unknown
    double altitude = 0;            // metres above sea level
    double verticalAccuracy = -1;   // metres; negative: the altitude is invalid
    qint64 timestampMs = 0;         // wall time of the measurement, milliseconds since 1970 (UTC)
    qint64 uptimeMs = 0;            // Clock::uptimeMs() at the measurement

    // Great-circle distance in metres on the mean Earth sphere.
    double distanceTo(const LocationFix &other) const;

    bool operator==(const LocationFix &) const = default;
};

// Why the device has no position to give.
struct LocationError
{
    enum class Code {
        NoSource,    // the device has no positioning source at all: no permission can help
        Denied,      // the rider has not allowed location access
        Unavailable, // the device has no location service, or it is switched off
        Unknown,     // no position could be determined just now (includes a one-shot request timing out)
        Closed,      // the location service went away while the request waited
    };

    Code code = Code::Unknown;
    QString description; // English, for the rider; shown after the app's own lead-in text

    bool operator==(const LocationError &) const = default;
};

// The answer to a one-shot request: a fix, or why there is none.
using LocationOutcome = std::variant<LocationFix, LocationError>;

// What a consumer of continuous updates asks for.
struct LocationUpdateOptions
{
    LocationAccuracy accuracy = LocationAccuracy::Best;
    // Updates go on while the app is in the background (the phone then shows its location indicator).
    bool allowsBackgroundUpdates = false;

    bool operator==(const LocationUpdateOptions &) const = default;
};
