/*
 * Reads and changes values nested in a document's maps, addressed by a list of keys. Lookups walk
 * down by pointer and copy nothing. Changes recurse instead: each level takes its child map out,
 * changes it and puts it back under the same key.
 */
#include "FieldPaths.h"

#include "DatabaseError.h"
#include "DocumentValues.h"

namespace FieldPaths {

namespace {

// Needs at least one segment. With "a.b" on {a: 1}, takeMap gives an empty map for the 1, so a
// becomes {b: value}.
void assignFrom(QVariantMap &data, const QStringList &segments, qsizetype index, QVariant value)
{
    const QString &key = segments.at(index);
    if (index == segments.size() - 1) {
        data.insert(key, std::move(value));
        return;
    }
    QVariantMap child = takeMap(data, key);
    assignFrom(child, segments, index + 1, std::move(value));
    data.insert(key, child);
}

// Maps emptied on the way stay: removing "a.b" from {a: {b: 1}} leaves a as an empty map.
void removeFrom(QVariantMap &data, const QStringList &segments, qsizetype index)
{
    const QString &key = segments.at(index);
    if (index == segments.size() - 1) {
        data.remove(key);
        return;
    }
    // Must come before takeMap, which would blank a value that is not a map; returning here also
    // keeps the insert below from creating a missing key.
    const auto found = data.constFind(key);
    if (found == data.cend() || found->typeId() != QMetaType::QVariantMap)
        return;
    QVariantMap child = takeMap(data, key);
    removeFrom(child, segments, index + 1);
    data.insert(key, child);
}

} // namespace

QStringList split(const QString &fieldPath)
{
    const QStringList segments = fieldPath.split(QLatin1Char('.'));
    for (const QString &segment : segments) {
        // Qt's split keeps empty parts: "" gives one empty segment and "a..b" gives "a", "", "b",
        // so both throw.
        if (segment.isEmpty())
            throw databaseError(BackendCode::InvalidArgument,
                                QStringLiteral("invalid field path \"%1\"").arg(fieldPath));
    }
    return segments;
}

const QVariant *find(const QVariantMap &data, const QStringList &segments)
{
    const QVariantMap *map = &data;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const auto found = map->constFind(segments.at(i));
        if (found == map->cend())
            return nullptr;
        if (i == segments.size() - 1)
            return &*found;
        if (found->typeId() != QMetaType::QVariantMap)
            return nullptr;
        map = &DocumentValues::asMap(*found);
    }
    // Reached only when there are no segments.
    return nullptr;
}

void assign(QVariantMap &data, const QStringList &segments, QVariant value)
{
    assignFrom(data, segments, 0, std::move(value));
}

void remove(QVariantMap &data, const QStringList &segments)
{
    removeFrom(data, segments, 0);
}

QVariantMap takeMap(QVariantMap &data, const QString &key)
{
    const auto found = data.find(key);
    if (found == data.end())
        return {};
    QVariantMap map;
    if (found->typeId() == QMetaType::QVariantMap)
        map = found->toMap();
    *found = QVariant(); // drops the second reference, so changing `map` does not copy it
    return map;
}

} // namespace FieldPaths
