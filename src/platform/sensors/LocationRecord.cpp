/*
 * Packs one fix into a map, limiting its accuracy on the way.
 */
#include "LocationRecord.h"

#include <algorithm>
#include <cmath>

QVariantMap locationRecord(const LocationFix &fix)
{
    // Finiteness is tested first because std::clamp would pass NaN through. So -1 gives 0, 35
    // stays 35 and 1500 gives 200.
    const double accuracy = std::isfinite(fix.horizontalAccuracy) ? std::clamp(fix.horizontalAccuracy, 0.0, 200.0) : 0.0;
    return {{QStringLiteral("latitude"), fix.latitude},
            {QStringLiteral("longitude"), fix.longitude},
            {QStringLiteral("accuracy"), accuracy},
            {QStringLiteral("capturedAt"), double(fix.timestampMs)}};
}
