#pragma once

#include "RideRecord.h"

#include <QList>
#include <QString>

// The device-only history of finished rides, newest first, kept as one line per ride in the device
// settings. It has no state of its own: every operation reads or writes the stored text.
namespace RideLog {

inline constexpr auto settingsKey = "quillmere.rideLog";
inline constexpr qsizetype maximumRides = 50;
// Shorter rides, and rides without a positive duration, are not logged.
inline constexpr double minimumDistanceMeters = 100;

// The records of the stored text, in line order. Never fails: a line that cannot be read is skipped.
QList<RideRecord> decode(const QString &text);

// The stored text of at most the first `maximumRides` records.
QString encode(const QList<RideRecord> &records);

// Puts `record` in front of the stored log and keeps the newest `maximumRides`. Reads and writes
// Platform::current().settings(); main thread only.
void add(const RideRecord &record);

} // namespace RideLog
