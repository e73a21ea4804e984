#pragma once

#include "LocationFix.h"

#include <QVariantMap>

// The location record the server functions take (hazard reports and queries, live location
// sharing), built from one fix: "latitude" and "longitude" in degrees, "accuracy" (the horizontal
// accuracy in metres, from 0 to 200: a negative or non-finite value, the device's mark for
// "invalid", goes out as 0) and "capturedAt" (the fix's wall time in milliseconds, as a double).
QVariantMap locationRecord(const LocationFix &fix);
