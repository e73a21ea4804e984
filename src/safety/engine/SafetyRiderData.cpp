/*
 * Passes one rider id to four separate stores in turn; nobody needs to be signed in.
 */
#include "SafetyRiderData.h"

#include "KeptAlert.h"
#include "RideLog.h"
#include "RunningRide.h"
#include "SafetyStatusCache.h"

void forgetSafetyDataOf(const QString &riderId)
{
    RideLog::forget(riderId);
    SafetyStatusCache::forget(riderId);
    RunningRide::forgetRider(riderId);
    KeptAlert::forgetOf(riderId);
}
