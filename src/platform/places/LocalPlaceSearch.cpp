/*
 * Answers a place search with one pass over an in-memory station list. The query is first tested
 * as a word for a station kind; only when it names none is it looked for inside the station names.
 * Either way the station must also lie in the requested region. PlaceSearchService owns the search
 * in use and starts with one over the shipped stations.
 */
#include "LocalPlaceSearch.h"

#include "Platform.h"

#include <cmath>

namespace {

// The whole trimmed query must equal a listed word, in any case: " Tankstelle " gives fuel, while
// "Tankstelle Nord" gives none and is left to the name match.
std::optional<StationEntry::Kind> kindNamedBy(const QString &query)
{
    static const QStringList chargingWords{QStringLiteral("ladestation"), QStringLiteral("ladepunkt"),
                                           QStringLiteral("ev charging station"), QStringLiteral("charging")};
    static const QStringList fuelWords{QStringLiteral("tankstelle"), QStringLiteral("petrol station"),
                                       QStringLiteral("gas station"), QStringLiteral("fuel")};
    const QString lower = query.trimmed().toLower();
    if (chargingWords.contains(lower))
        return StationEntry::Kind::charging;
    if (fuelWords.contains(lower))
        return StationEntry::Kind::fuel;
    return std::nullopt;
}

// The spans are full widths, so half of each counts to either side, edges included: centre 52 with
// a latitude span of 0.5 accepts 51.75 to 52.25.
bool insideRegion(const StationEntry &station, const PlaceSearchRequest &request)
{
    return std::abs(station.latitude - request.centerLatitude) <= request.latitudeSpan / 2
        && std::abs(station.longitude - request.centerLongitude) <= request.longitudeSpan / 2;
}

std::optional<QString> presentText(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

LocalPlaceSearch::LocalPlaceSearch(QList<StationEntry> stations) : m_stations(std::move(stations)) {}

QCoro::Task<QList<PlaceResult>> LocalPlaceSearch::search(PlaceSearchRequest request, CancellationToken token)
{
    // The pass below never suspends, so this is the one point where a cancellation is noticed.
    token.throwIfCancelled();
    const std::optional<StationEntry::Kind> kind = kindNamedBy(request.query);
    const QString query = request.query.trimmed();
    QList<PlaceResult> results;
    for (const StationEntry &station : std::as_const(m_stations)) {
        // Every name contains the empty string, so a blank query is ruled out first and finds
        // nothing.
        const bool matches = kind ? station.kind == *kind
                                  : !query.isEmpty() && station.name.contains(query, Qt::CaseInsensitive);
        if (!matches || !insideRegion(station, request))
            continue;
        results.append(PlaceResult{station.name, presentText(station.street), presentText(station.houseNumber),
                                   presentText(station.postalCode), presentText(station.city), station.latitude,
                                   station.longitude});
    }
    co_return results;
}

PlaceSearchService::PlaceSearchService() : m_search(std::make_unique<LocalPlaceSearch>(StationDirectory::shipped())) {}

PlaceSearchService::~PlaceSearchService() = default;

PlaceSearchService &PlaceSearchService::current()
{
    return Platform::current().shared<PlaceSearchService>();
}
