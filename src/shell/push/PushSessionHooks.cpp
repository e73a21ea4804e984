/*
 * Forwards the session's hooks to the push registration, the countdown audio, the notification
 * centre and the safety data, keeping no state; the push hooks return the registration's own task
 * for the caller to await.
 */
#include "PushSessionHooks.h"

#include "engine/CountdownAudio.h"
#include "engine/SafetyRiderData.h"
#include "PushDeviceRegistration.h"

#include "Platform.h"
#include "device/Notifications.h"

QCoro::Task<> PushSessionHooks::unregisterPushDevice()
{
    return PushDeviceRegistration::shared().unregister();
}

QCoro::Task<> PushSessionHooks::registerPushToken(QString token)
{
    return PushDeviceRegistration::shared().registerToken(std::move(token));
}

void PushSessionHooks::stopAllAlarms()
{
    CountdownAudio::shared().stopAll();
}

void PushSessionHooks::forgetRiderData(QString uid)
{
    Platform::current().notifications().forgetAccount(uid);
    forgetSafetyDataOf(uid);
}
