/*
 * Keeps one rider id under a single settings key, so the device holds at most one note.
 */
#include "RunningRide.h"

#include "Platform.h"
#include "device/Settings.h"

namespace {

const QString runningRideKey = QStringLiteral("safety.runningRide.uid");

} // namespace

std::optional<RunningRide> RunningRide::load()
{
    const std::optional<QString> uid = Platform::current().settings().text(runningRideKey);
    // An empty text counts as no note, just as a missing entry does.
    if (!uid || uid->isEmpty())
        return std::nullopt;
    return RunningRide{*uid};
}

void RunningRide::store() const
{
    Platform::current().settings().setValue(runningRideKey, uid);
}

void RunningRide::forget()
{
    Platform::current().settings().remove(runningRideKey);
}

void RunningRide::forgetRider(const QString &uid)
{
    // The key is shared by all riders of the device, so the id is compared first and another
    // rider's note stays.
    if (const std::optional<RunningRide> noted = load(); noted && noted->uid == uid)
        forget();
}
