/*
 * Turns the maps of a backend answer into typed entries and back. listFromAnswer checks the shape
 * of the whole answer and hands each map to fromDictionary, which fills one entry key by key and
 * falls back to a default where a key gives nothing usable. toVariantMap goes the other way, with
 * the same keys, for the screens.
 */
#include "FeedbackEntry.h"

#include "text/DictionaryReaders.h"

#include <cmath>

namespace {

// Any number counts, a flag included, as the other readers of backend answers count it; a time
// stamp or a text holding digits does not.
double floatingPoint(const QVariantMap &item, const QString &key)
{
    const QVariant value = item.value(key);
    double number = 0;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
        number = value.toDouble();
        break;
    default:
        return 0;
    }
    // createdAtText casts the time to qint64, which has no value for infinity or NaN, so both
    // become 0.
    return std::isfinite(number) ? number : 0;
}

} // namespace

FeedbackEntry FeedbackEntry::fromDictionary(const QVariantMap &item)
{
    FeedbackEntry entry;
    entry.id = str(item, QStringLiteral("id")).value_or(QString());
    entry.user = str(item, QStringLiteral("user")).value_or(QString());
    entry.text = str(item, QStringLiteral("text")).value_or(QString());
    // The fallback is the entry's own initial value, so the default is written only in the struct.
    entry.category = str(item, QStringLiteral("category")).value_or(entry.category);
    entry.platform = str(item, QStringLiteral("platform")).value_or(QString());
    entry.appVersion = str(item, QStringLiteral("appVersion")).value_or(QString());
    entry.createdAt = floatingPoint(item, QStringLiteral("createdAt"));
    entry.status = str(item, QStringLiteral("status")).value_or(entry.status);
    return entry;
}

QList<FeedbackEntry> FeedbackEntry::listFromAnswer(const QVariantMap &answer)
{
    const QVariant items = answer.value(QStringLiteral("items"));
    if (items.typeId() != QMetaType::QVariantList)
        return {};
    QList<FeedbackEntry> entries;
    for (const QVariant &item : items.toList()) {
        if (item.typeId() != QMetaType::QVariantMap)
            return {};
        entries.append(fromDictionary(item.toMap()));
    }
    return entries;
}

QVariantMap FeedbackEntry::toVariantMap() const
{
    return {{QStringLiteral("id"), id},           {QStringLiteral("user"), user},
            {QStringLiteral("text"), text},       {QStringLiteral("category"), category},
            {QStringLiteral("platform"), platform}, {QStringLiteral("appVersion"), appVersion},
            {QStringLiteral("createdAt"), createdAt}, {QStringLiteral("status"), status}};
}
