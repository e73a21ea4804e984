#include "SafetyRiderData.h"

#include "KeptAlert.h"
#include "RideLog.h"
#include "SafetyStatusCache.h"

void forgetSafetyDataOf(const QString &riderId)
{
    RideLog::forget(riderId);
    SafetyStatusCache::forget(riderId);
    KeptAlert::forgetOf(riderId);
}
