#include "SafetyStatusCache.h"

#include "Platform.h"
#include "SignedInRider.h"
#include "device/Settings.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace {

// Only the kinds a JSON document carries unchanged: anything else (time stamps, bytes, NaN) would
// be converted on the way and come back as something the server never sent.
bool isJsonValue(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Nullptr:
    case QMetaType::Bool:
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return true;
    case QMetaType::Double:
        return std::isfinite(value.toDouble());
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        return std::all_of(list.cbegin(), list.cend(), isJsonValue);
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        return std::all_of(map.cbegin(), map.cend(), isJsonValue);
    }
    default:
        return false;
    }
}

} // namespace

namespace SafetyStatusCache {

const QSet<QString> &volatileKeys()
{
    static const QSet<QString> keys{QStringLiteral("incident"), QStringLiteral("serverNow")};
    return keys;
}

QString keyFor(const QString &riderId)
{
    return QStringLiteral("quillmere_safety_cache_") + riderId;
}

std::optional<QVariantMap> load()
{
    const std::optional<QString> rider = signedInRiderId();
    if (!rider)
        return std::nullopt;
    const std::optional<QByteArray> data = Platform::current().settings().bytes(keyFor(*rider));
    if (!data)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object().toVariantMap();
}

void save(const QVariantMap &status)
{
    const std::optional<QString> rider = signedInRiderId();
    if (!rider)
        return;
    QVariantMap stored = status;
    for (const QString &key : volatileKeys())
        stored.remove(key);
    if (!isJsonValue(stored))
        return;
    const QByteArray data = QJsonDocument(QJsonObject::fromVariantMap(stored)).toJson(QJsonDocument::Compact);
    Platform::current().settings().setValue(keyFor(*rider), data);
}

void forget(const QString &riderId)
{
    if (!riderId.isEmpty())
        Platform::current().settings().remove(keyFor(riderId));
}

} // namespace SafetyStatusCache
