#pragma once

#include "RideRecord.h"

#include <QList>
#include <QString>

// The device-only history of finished rides, newest first, kept as one line per ride in the device
// settings. It has no state of its own: every operation reads or writes the stored text. Each rider
// has a log of their own: the next account on the device never sees the rides of the last one.
namespace RideLog {

// The key of the log kept before logs belonged to a rider; nobody can tell whose rides it holds, so
// it is shown to nobody and removed when an account is deleted.
inline constexpr auto settingsKey = "quillmere.rideLog";
inline constexpr qsizetype maximumRides = 50;
// Shorter rides, and rides without a positive duration, are not logged.
inline constexpr double minimumDistanceMeters = 100;

// The records of the stored text, in line order. Never fails: a line that cannot be read is skipped.
QList<RideRecord> decode(const QString &text);

// The stored text of at most the first `maximumRides` records.
QString encode(const QList<RideRecord> &records);

// The settings key of `riderId`'s log.
QString keyFor(const QString &riderId);

// Puts `record` in front of `riderId`'s stored log and keeps the newest `maximumRides`. Reads and
// writes Platform::current().settings(), as the functions below do; main thread only.
void add(const RideRecord &record, const QString &riderId);

// The log of the rider signed in now, newest first; empty when nobody is signed in.
QList<RideRecord> load();

// Deletes the log of the rider signed in now.
void clear();

// Deletes `riderId`'s log and the log that belongs to nobody (the account is being deleted).
void forget(const QString &riderId);

} // namespace RideLog
