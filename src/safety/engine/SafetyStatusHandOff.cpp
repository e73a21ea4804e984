#include "SafetyStatusHandOff.h"

#include "OfflineRelay.h"
#include "RideSafetyMonitor.h"

namespace {

bool isTrue(const QVariantMap &dictionary, const QString &key)
{
    const QVariant value = dictionary.value(key);
    return value.typeId() == QMetaType::Bool && value.toBool();
}

} // namespace

void handOffSafetyStatus(const QVariantMap &status)
{
    OfflineRelay::current().rememberEligibility(status);

    RideSafetyMonitor &monitor = RideSafetyMonitor::shared();
    const bool enabled = isTrue(status, QStringLiteral("fallDetectionEnabled"));
    const bool optIn = isTrue(status, QStringLiteral("fallDetectionOptIn"));
    monitor.setFallDetectionEnabled(enabled);
    monitor.setFallOptIn(optIn);
    // A fall half-seen before detection was switched off (by the administration or by the rider on
    // another device) must not complete later.
    if (!enabled || !optIn)
        monitor.resetRecognition();
}

void switchOffFallDetection()
{
    RideSafetyMonitor &monitor = RideSafetyMonitor::shared();
    monitor.setFallDetectionEnabled(false);
    monitor.setFallOptIn(false);
    monitor.resetRecognition();
}
