/*
 * Turns the station JSON into StationEntry values, all or nothing. parse() checks the outer object
 * and hands each element of "stations" to stationFromJson(), whose first refusal ends the parse
 * with its message in `error`. shipped() runs parse() once over the app's resource and keeps the
 * resulting list for the rest of the process.
 */
#include "StationDirectory.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <optional>

namespace {

// Missing or mistyped texts read as empty. That refuses the entry for id, name and kind, but is
// accepted for the parts of the address. `error` is written without a check, so it must not be
// null.
std::optional<StationEntry> stationFromJson(const QJsonObject &object, QString *error)
{
    StationEntry entry;
    entry.id = object.value(QStringLiteral("id")).toString();
    entry.name = object.value(QStringLiteral("name")).toString();
    const QString kind = object.value(QStringLiteral("kind")).toString();
    const QJsonValue latitude = object.value(QStringLiteral("latitude"));
    const QJsonValue longitude = object.value(QStringLiteral("longitude"));
    // An array element that is no object arrives here as an empty one and is refused as well. The
    // limits themselves are valid: latitude 90 passes, 90.5 does not.
    if (entry.id.isEmpty() || entry.name.isEmpty() || (kind != QLatin1String("fuel") && kind != QLatin1String("charging"))
        || !latitude.isDouble() || !longitude.isDouble() || std::abs(latitude.toDouble()) > 90
        || std::abs(longitude.toDouble()) > 180) {
        *error = QStringLiteral("station %1 lacks its id, name, kind or position").arg(entry.id);
        return std::nullopt;
    }
    entry.kind = kind == QLatin1String("fuel") ? StationEntry::Kind::fuel : StationEntry::Kind::charging;
    entry.latitude = latitude.toDouble();
    entry.longitude = longitude.toDouble();
    entry.street = object.value(QStringLiteral("street")).toString();
    entry.houseNumber = object.value(QStringLiteral("houseNumber")).toString();
    entry.postalCode = object.value(QStringLiteral("postalCode")).toString();
    entry.city = object.value(QStringLiteral("city")).toString();
    const QJsonObject prices = object.value(QStringLiteral("prices")).toObject();
    // Without "prices" the object is empty and the loop does nothing. A price written as text,
    // such as "1.79", refuses the entry instead of being converted.
    for (auto it = prices.begin(); it != prices.end(); ++it) {
        if (!it.value().isDouble()) {
            *error = QStringLiteral("station %1 has a price that is no number").arg(entry.id);
            return std::nullopt;
        }
        entry.prices.insert(it.key(), it.value().toDouble());
    }
    for (const QJsonValue &connection : object.value(QStringLiteral("connections")).toArray())
        entry.connections.append(connection.toString());
    return entry;
}

} // namespace

QString StationEntry::address() const
{
    QStringList parts;
    // Empty parts are left out before joining, so no double spaces appear: a missing house number
    // gives "Ringweg 10115 Berlin".
    for (const QString &part : {street, houseNumber, postalCode, city}) {
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(QLatin1Char(' '));
}

// An object without "stations" gives an empty list, which differs from none. On success `error` is
// left as it was.
std::optional<QList<StationEntry>> StationDirectory::parse(const QByteArray &json, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        *error = QStringLiteral("the station file is no JSON object");
        return std::nullopt;
    }
    QList<StationEntry> stations;
    for (const QJsonValue &value : document.object().value(QStringLiteral("stations")).toArray()) {
        std::optional<StationEntry> entry = stationFromJson(value.toObject(), error);
        if (!entry)
            return std::nullopt;
        stations.append(std::move(*entry));
    }
    return stations;
}

const QList<StationEntry> &StationDirectory::shipped()
{
    // Initialised on the first call only, so the returned reference stays valid while the program
    // runs. A failed read is remembered too: the list then stays empty until a restart.
    static const QList<StationEntry> stations = [] {
        QFile file(QStringLiteral(":/places/stations.json"));
        if (!file.open(QIODevice::ReadOnly))
            return QList<StationEntry>();
        QString error;
        return parse(file.readAll(), &error).value_or(QList<StationEntry>());
    }();
    return stations;
}
