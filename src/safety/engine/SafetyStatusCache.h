#pragma once

#include <QSet>
#include <QString>
#include <QVariantMap>

#include <optional>

// The device copy of each rider's last safety status, so the safety screens have something to show
// before the first answer arrives. Kept in the user defaults as JSON, one entry per rider.
namespace SafetyStatusCache {

// Keys that describe the moment of an answer rather than the rider's set-up: never cached, so a
// restored status never shows an old incident or an old server time.
const QSet<QString> &volatileKeys();

// The user-defaults key of `riderId`'s entry.
QString keyFor(const QString &riderId);

// The signed-in rider's cached status; none when nobody is signed in or the entry is missing or
// unreadable (a damaged entry is left in place: the next successful save replaces it).
std::optional<QVariantMap> load();

// Stores `status` without its volatile keys for the signed-in rider. Nothing is stored when nobody
// is signed in or when the status holds a value that JSON cannot carry.
void save(const QVariantMap &status);

// Deletes `riderId`'s entry (the account is being deleted).
void forget(const QString &riderId);

} // namespace SafetyStatusCache
