/*
 * Saves and restores a status as compact JSON under a key built from the signed-in rider's id.
 * load() gives up at the first missing piece: no rider, no entry, or bytes that are not a JSON
 * object. save() strips a copy, checks it and then writes it, while forget() takes the rider from
 * its caller and does not depend on the sign-in.
 */
#include "SafetyStatusCache.h"

#include "Platform.h"
#include "SignedInRider.h"
#include "core/JsonValues.h"
#include "device/Settings.h"

#include <QJsonDocument>
#include <QJsonObject>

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
    // Checked before the conversion, because Qt turns values that JSON cannot hold into null or
    // text without reporting it.
    if (!isJsonValue(stored))
        return;
    const QByteArray data = QJsonDocument(QJsonObject::fromVariantMap(stored)).toJson(QJsonDocument::Compact);
    Platform::current().settings().setValue(keyFor(*rider), data);
}

void forget(const QString &riderId)
{
    // An empty id would make the bare prefix the key.
    if (!riderId.isEmpty())
        Platform::current().settings().remove(keyFor(riderId));
}

} // namespace SafetyStatusCache
