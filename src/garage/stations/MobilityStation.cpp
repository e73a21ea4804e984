/*
 * Turns place-search results and backend entries into one station type, and stations into map
 * links and screen rows. Backend values arrive as loosely typed variants, so their types are
 * checked before use: a missing coordinate drops the station, while a missing text only leaves its
 * field empty. The functions keep no state between calls, and distances are worked out while
 * sorting instead of being stored in the station.
 */
#include "MobilityStation.h"

#include "places/PlaceSearch.h"
#include "sensors/LocationFix.h"
#include "text/DictionaryReaders.h"
#include "text/Numbers.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// Real numbers only: a flag or a text that looks like a number is no coordinate or price.
std::optional<double> stationNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double: {
        const double number = value.toDouble();
        // NaN and infinity are doubles as well. A NaN compares false with everything and would
        // break the ordering that sortByDistance() relies on.
        return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

QString stationText(const QVariantMap &entry, const QString &key)
{
    return str(entry, key).value_or(QString());
}

double distanceBetween(const MobilityStation &station, const LocationFix &from)
{
    LocationFix there;
    there.latitude = station.latitude;
    there.longitude = station.longitude;
    return from.distanceTo(there);
}

} // namespace

namespace MobilityStations {

QList<MobilityStation> fromPlaces(const QList<PlaceResult> &places, const QString &detail)
{
    QList<MobilityStation> stations;
    // The index follows the service's order before any sorting, so an id such as "apple-0" stays
    // with its place when sortByDistance() moves it.
    for (qsizetype i = 0; i < places.size() && i < placeLimit; ++i) {
        const PlaceResult &place = places.at(i);
        QStringList parts;
        // Missing parts are left out before joining, so no double blanks appear: "Hauptstr.", no
        // number, "10115" and "Berlin" give "Hauptstr. 10115 Berlin".
        for (const std::optional<QString> &part : {place.thoroughfare, place.subThoroughfare, place.postalCode, place.locality}) {
            if (part)
                parts.append(*part);
        }
        stations.append({QStringLiteral("apple-%1").arg(i), place.name.value_or(QStringLiteral("Station")),
                         parts.join(QLatin1Char(' ')), place.latitude, place.longitude, detail});
    }
    return stations;
}

void sortByDistance(QList<MobilityStation> &stations, double latitude, double longitude)
{
    LocationFix from;
    from.latitude = latitude;
    from.longitude = longitude;
    std::stable_sort(stations.begin(), stations.end(), [&from](const MobilityStation &a, const MobilityStation &b) {
        return distanceBetween(a, from) < distanceBetween(b, from);
    });
}

QString backendDetail(const QVariantMap &entry)
{
    const QVariant pricesValue = entry.value(QStringLiteral("prices"));
    const QVariantMap prices = pricesValue.typeId() == QMetaType::QVariantMap ? pricesValue.toMap() : QVariantMap();
    // A price map with any entry settles the result: if none of the three prices is a number, the
    // text is empty and the connections are not looked at.
    if (!prices.isEmpty()) {
        QStringList parts;
        for (const char *key : {"e5", "e10", "diesel"}) {
            const std::optional<double> price = stationNumber(prices.value(QLatin1String(key)));
            if (price) {
                parts.append(QString::fromLatin1(key).toUpper() + QStringLiteral(": ")
                             + Numbers::decimal(*price, 3) + QStringLiteral(" €"));
            }
        }
        return parts.join(QStringLiteral(" · "));
    }
    const QVariant connections = entry.value(QStringLiteral("connections"));
    if (connections.typeId() != QMetaType::QVariantList && connections.typeId() != QMetaType::QStringList)
        return {};
    QStringList texts;
    for (const QVariant &connection : connections.toList()) {
        // One entry that is not text discards the whole list: "Type 2" followed by the number 22
        // gives an empty detail, not "Type 2".
        if (connection.typeId() != QMetaType::QString)
            return {};
        texts.append(connection.toString());
    }
    return texts.join(QStringLiteral(", "));
}

std::optional<MobilityStation> fromBackend(const QVariantMap &entry)
{
    const std::optional<double> latitude = stationNumber(entry.value(QStringLiteral("latitude")));
    const std::optional<double> longitude = stationNumber(entry.value(QStringLiteral("longitude")));
    // The test is for presence, not value, so a station at latitude 0 is kept.
    if (!latitude || !longitude)
        return std::nullopt;
    return MobilityStation{stationText(entry, QStringLiteral("id")), stationText(entry, QStringLiteral("name")),
                           stationText(entry, QStringLiteral("address")), *latitude, *longitude, backendDetail(entry)};
}

QUrl mapLink(const MobilityStation &station, const QString &host)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    // StrictMode refuses a malformed host instead of correcting it, and the check at the end then
    // returns an empty link.
    url.setHost(host, QUrl::StrictMode);
    url.setPath(QStringLiteral("/"));
    // QString::number() ignores the locale, so the decimal mark is a dot and cannot be mistaken
    // for the comma between the coordinates. The shortest text that reads back as the same double
    // is 52.52, not 52.520000.
    const auto shortest = [](double value) { return QString::number(value, 'g', QLocale::FloatingPointShortest); };
    // Encoded by hand: a name's "&", "#" or "+" must stay part of the name.
    QString query = QStringLiteral("ll=") + shortest(station.latitude) + QLatin1Char(',') + shortest(station.longitude);
    if (!station.name.isEmpty())
        query += QStringLiteral("&q=") + QString::fromLatin1(QUrl::toPercentEncoding(station.name));
    url.setQuery(query, QUrl::StrictMode);
    // The range is checked here because fromBackend() only makes sure that the coordinates are
    // finite numbers.
    if (!url.isValid() || url.host().isEmpty() || std::abs(station.latitude) > 90 || std::abs(station.longitude) > 180)
        return {};
    return url;
}

QVariantMap asRow(const MobilityStation &station, const QString &key)
{
    return {{QStringLiteral("key"), key},
            {QStringLiteral("id"), station.id},
            {QStringLiteral("name"), station.name},
            {QStringLiteral("address"), station.address},
            {QStringLiteral("latitude"), station.latitude},
            {QStringLiteral("longitude"), station.longitude},
            {QStringLiteral("detail"), station.detail}};
}

} // namespace MobilityStations
