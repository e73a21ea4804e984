#pragma once

#include <QStringList>
#include <QVariant>
#include <QVariantMap>

// Dotted field paths ("readAt.<uid>") into the nested maps of a document.
namespace FieldPaths {

// The segments of `fieldPath`; throws BackendError (InvalidArgument) for an empty path or segment.
QStringList split(const QString &fieldPath);

// The value at `segments`, or nullptr when it is missing or a map on the way is not a map. The
// pointer is valid while `data` is not changed.
const QVariant *find(const QVariantMap &data, const QStringList &segments);

// Sets the value at `segments`, making maps on the way and replacing values that are not maps.
void assign(QVariantMap &data, const QStringList &segments, QVariant value);

// Removes the value at `segments`; nothing happens when it is missing.
void remove(QVariantMap &data, const QStringList &segments);

// Takes the map stored under `key` out of `data` so that changing it copies nothing (an empty map
// when the key is missing or holds another kind); put it back with insert.
QVariantMap takeMap(QVariantMap &data, const QString &key);

} // namespace FieldPaths
