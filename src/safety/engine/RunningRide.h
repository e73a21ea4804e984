#pragma once

#include <QString>

#include <optional>

// The rider whose ride runs on this device, noted in the device's settings for as long as it runs.
// A note found when the app starts is a ride that ran when the app ended: the ride monitor tells
// its rider that it has ended instead of letting it vanish.
struct RunningRide
{
    QString uid;

    // The noted ride; none when nothing is noted or the note cannot be read.
    static std::optional<RunningRide> load();
    void store() const;
    static void forget();
    // Forgets the note when it is `uid`'s (the account is deleted).
    static void forgetRider(const QString &uid);
};
