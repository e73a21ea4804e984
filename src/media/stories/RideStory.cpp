/*
 * Turns the untyped answer of the story server into story values. The list reader checks the outer
 * shape and hands each dictionary to the entry reader, which insists on three texts and a number.
 * Damage counts on two levels: a wrong shape discards the whole answer, a missing field drops just
 * that entry.
 */
#include "RideStory.h"

#include "text/DictionaryReaders.h"

#include <cmath>

namespace {

// Integers and floating-point values; flags and texts are no expiry.
std::optional<double> number(const QVariantMap &entry, const QString &key)
{
    const QVariant value = entry.value(key);
    // The stored type decides, since QVariant would also convert the text "12" or a flag to a
    // number. A missing key gives an invalid value and ends in the default.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toDouble();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double result = value.toDouble();
        // NaN would make a story that is never live, positive infinity one that never expires.
        if (!std::isfinite(result))
            return std::nullopt;
        return result;
    }
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<RideStory> RideStory::fromAnswer(const QVariantMap &entry)
{
    const std::optional<QString> id = str(entry, QStringLiteral("id"));
    const std::optional<QString> uid = str(entry, QStringLiteral("authorUid"));
    const std::optional<QString> image = str(entry, QStringLiteral("imageUrl"));
    const std::optional<double> expires = number(entry, QStringLiteral("expiresAtEpochMillis"));
    if (!id || !uid || !image || !expires)
        return std::nullopt;
    const QVariant reported = entry.value(QStringLiteral("isReported"));
    // The values follow the declaration order of the members; four of them are texts, so swapped
    // ones would still compile.
    return RideStory{*id,
                     *uid,
                     str(entry, QStringLiteral("authorUsername")).value_or(fallbackName),
                     *image,
                     str(entry, QStringLiteral("authorAvatarUrl")),
                     reported.typeId() == QMetaType::Bool && reported.toBool(),
                     *expires};
}

QList<RideStory> RideStory::listFromAnswer(const QVariant &answer)
{
    if (answer.typeId() != QMetaType::QVariantMap)
        return {};
    const QVariant stories = answer.toMap().value(QStringLiteral("stories"));
    if (stories.typeId() != QMetaType::QVariantList)
        return {};
    const QVariantList entries = stories.toList();
    QList<RideStory> result;
    for (const QVariant &entry : entries) {
        // Drops the stories gathered so far too: a dictionary followed by a text gives an empty
        // list.
        if (entry.typeId() != QMetaType::QVariantMap)
            return {};
        if (std::optional<RideStory> story = fromAnswer(entry.toMap()))
            result.append(std::move(*story));
    }
    return result;
}
