#pragma once

#include "RideRecognition.h"

#include <QVariantMap>

#include <optional>

// The live readiness of fall detection during a ride, rebuilt by the ride monitor every second.
struct RideCheck
{
    // Why fall detection does not run, checked in this order.
    enum class Reason { noSensor, optInOff, globallyOff };

    bool fallActive = false;
    std::optional<Reason> reason;        // none while fall detection runs
    std::optional<double> speedKmh;      // of a fix at most 10 s old with a known speed
    std::optional<double> accuracyMeters; // of the last fix, whatever its age; none without a fix
    bool travelReady = false;
    RideRecognition::Diagnostics diagnostics;

    // For QML: the fields by name; "reason" ("noSensor", "optInOff", "globallyOff"), "speedKmh",
    // "accuracyMeters" and "orientationChangeDegrees" of "diagnostics" are left out when none.
    QVariantMap toVariantMap() const;

    friend bool operator==(const RideCheck &, const RideCheck &) = default;
};
