#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <optional>

struct PlaceResult;

// One station the stations map lists and marks.
struct MobilityStation
{
    // "apple-<n>" for the n-th place-search result (from 0), or the backend's id (empty when none).
    QString id;
    QString name;
    QString address;
    double latitude = 0;
    double longitude = 0;
    // The hint or price line under the address.
    QString detail;

    bool operator==(const MobilityStation &) const = default;
};

namespace MobilityStations {

// At most this many place-search results become stations.
constexpr int placeLimit = 30;

// The first 30 places as stations, ids in the service's order, each with the search's hint.
QList<MobilityStation> fromPlaces(const QList<PlaceResult> &places, const QString &detail);
// Nearest first from the position; stations at the same distance keep their order.
void sortByDistance(QList<MobilityStation> &stations, double latitude, double longitude);
// One station of the backend's answer; none without numeric "latitude" and "longitude".
std::optional<MobilityStation> fromBackend(const QVariantMap &entry);
// "E5: 1.799 € · DIESEL: 1.689 €" from the prices, else the connections joined by ", ".
QString backendDetail(const QVariantMap &entry);

// The https address that opens the station in the maps application on `host`, or an empty one when
// the host makes no valid address.
QUrl mapLink(const MobilityStation &station, const QString &host);

// The station as a row for the screen; `key` keeps apart stations that share an id (or have none).
QVariantMap asRow(const MobilityStation &station, const QString &key);

} // namespace MobilityStations
