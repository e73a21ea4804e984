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
    monitor.setFallDetectionEnabled(enabled);
    monitor.setFallOptIn(isTrue(status, QStringLiteral("fallDetectionOptIn")));
    // A fall half-seen before the administration switched detection off must not complete later.
    if (!enabled)
        monitor.resetRecognition();
}

void switchOffFallDetection()
{
    RideSafetyMonitor &monitor = RideSafetyMonitor::shared();
    monitor.setFallDetectionEnabled(false);
    monitor.resetRecognition();
}
