/*
 * Turns one readiness snapshot into nested QVariantMaps: the diagnostics fill a map of their own,
 * which then goes under a single key of the outer map. Plain values are inserted on every call,
 * while optionals are tested before they are dereferenced, so an absent value becomes a missing
 * key instead of a misleading zero.
 */
#include "RideCheck.h"

namespace {

QString reasonName(RideCheck::Reason reason)
{
    switch (reason) {
    case RideCheck::Reason::noSensor:
        return QStringLiteral("noSensor");
    case RideCheck::Reason::optInOff:
        return QStringLiteral("optInOff");
    case RideCheck::Reason::globallyOff:
        return QStringLiteral("globallyOff");
    }
    // Without a default label a compiler can warn about an enumerator that has no name here; a
    // value outside the enumeration gives a null string.
    return {};
}

} // namespace

QVariantMap RideCheck::toVariantMap() const
{
    QVariantMap diagnosticsMap{
        {QStringLiteral("currentG"), diagnostics.currentG},
        {QStringLiteral("sessionPeakG"), diagnostics.sessionPeakG},
        {QStringLiteral("impactDetected"), diagnostics.impactDetected},
        {QStringLiteral("impactPeakG"), diagnostics.impactPeakG},
        {QStringLiteral("stoppedAfterImpact"), diagnostics.stoppedAfterImpact},
        {QStringLiteral("stillSeconds"), diagnostics.stillSeconds},
        {QStringLiteral("alreadyReported"), diagnostics.alreadyReported},
    };
    if (diagnostics.orientationChangeDegrees)
        diagnosticsMap.insert(QStringLiteral("orientationChangeDegrees"), *diagnostics.orientationChangeDegrees);

    QVariantMap map{
        {QStringLiteral("fallActive"), fallActive},
        {QStringLiteral("travelReady"), travelReady},
        {QStringLiteral("diagnostics"), diagnosticsMap},
    };
    if (reason)
        map.insert(QStringLiteral("reason"), reasonName(*reason));
    if (speedKmh)
        map.insert(QStringLiteral("speedKmh"), *speedKmh);
    if (accuracyMeters)
        map.insert(QStringLiteral("accuracyMeters"), *accuracyMeters);
    return map;
}
