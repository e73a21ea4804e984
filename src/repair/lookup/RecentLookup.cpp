/*
 * Turns the recent lookups into compact JSON bytes and back, with one object per lookup in list
 * order. Reading is all or nothing, so a damaged history comes back as an empty list, not as an
 * error.
 */
#include "RecentLookup.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString categoryKey = QStringLiteral("category");
const QString brandKey = QStringLiteral("brand");
const QString modelKey = QStringLiteral("model");
const QString codeKey = QStringLiteral("code");

} // namespace

// The fields are joined in lower case, so "A", "Brand", "M1", "E5" and the same texts in capitals
// both give "a|brand|m1|e5". The id is derived on each call and not stored by encodeRecentLookups.
QString RecentLookup::id() const
{
    return QStringList{category, brand, model, code}.join(QLatin1Char('|')).toLower();
}

QVariantMap RecentLookup::toVariantMap() const
{
    return {{QStringLiteral("id"), id()}, {categoryKey, category}, {brandKey, brand}, {modelKey, model}, {codeKey, code}};
}

QByteArray encodeRecentLookups(const QList<RecentLookup> &lookups)
{
    QJsonArray array;
    for (const RecentLookup &lookup : lookups)
        array.append(QJsonObject{{categoryKey, lookup.category}, {brandKey, lookup.brand}, {modelKey, lookup.model},
                                 {codeKey, lookup.code}});
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

QList<RecentLookup> decodeRecentLookups(const QByteArray &json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return {};
    QList<RecentLookup> lookups;
    for (const QJsonValue &value : document.array()) {
        // toObject() turns anything else into an empty object, so the reads below are well defined
        // before the check sorts the element out.
        const QJsonObject object = value.toObject();
        const QJsonValue category = object.value(categoryKey);
        const QJsonValue brand = object.value(brandKey);
        const QJsonValue model = object.value(modelKey);
        const QJsonValue code = object.value(codeKey);
        // One broken element makes the whole history unreadable, as a strict decoder would.
        if (!value.isObject() || !category.isString() || !brand.isString() || !model.isString() || !code.isString())
            return {};
        lookups.append({category.toString(), brand.toString(), model.toString(), code.toString()});
    }
    return lookups;
}
