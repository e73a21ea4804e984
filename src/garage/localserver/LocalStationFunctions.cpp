/*
 * Answers a request for the stations around a position. The handler checks the caller and both
 * coordinates before it touches the database, then reads the caller's garage to choose between
 * fuel and charging. The station list is filtered by kind and distance, sorted, cut to the limit
 * and packed into variant maps. That list is constant and shared by all calls, so one request
 * leaves nothing behind for the next.
 */
#include "LocalStationFunctions.h"

#include "records/ScooterProfile.h"

#include "backend/DocumentDatabase.h"
#include "backend/local/FunctionRefusal.h"
#include "backend/local/LocalFunctions.h"
#include "sensors/LocationFix.h"

#include <algorithm>
#include <memory>
#include <cmath>

namespace {

constexpr double stationRadiusMetres = 25'000;
constexpr int stationAnswerLimit = 30;

// Gives a number only for a numeric variant within plus or minus `limit`, the limit included: for
// a latitude 90 passes and 90.1 does not. A missing key has no numeric type and a text such as
// "52.5" is not converted, so both give nullopt.
std::optional<double> requestCoordinate(const QVariantMap &request, const QString &key, double limit)
{
    const QVariant value = request.value(key);
    if (value.typeId() != QMetaType::Double && value.typeId() != QMetaType::LongLong && value.typeId() != QMetaType::Int)
        return std::nullopt;
    const double number = value.toDouble();
    // NaN compares false with everything, so the magnitude test alone would let it through.
    if (!std::isfinite(number) || std::abs(number) > limit)
        return std::nullopt;
    return number;
}

QVariantMap stationAnswerEntry(const StationEntry &station)
{
    QVariantMap entry{{QStringLiteral("id"), station.id},
                      {QStringLiteral("name"), station.name},
                      {QStringLiteral("address"), station.address()},
                      {QStringLiteral("latitude"), station.latitude},
                      {QStringLiteral("longitude"), station.longitude}};
    // Empty prices and connections leave their keys out, so a reader must take a missing key as
    // none.
    if (!station.prices.isEmpty())
        entry.insert(QStringLiteral("prices"), station.prices);
    QVariantList connections;
    for (const QString &connection : station.connections)
        connections.append(connection);
    if (!connections.isEmpty())
        entry.insert(QStringLiteral("connections"), connections);
    return entry;
}

// The source line, shown by the app as sent: in German when the request asks for "de", in English
// for any other language or none.
QString stationAttribution(const QVariantMap &request)
{
    return request.value(QStringLiteral("language")) == QVariant(QStringLiteral("de"))
               ? QStringLiteral("Stationsliste von Quillmere · Beispieldaten")
               : QStringLiteral("Quillmere station list · sample data");
}

QVariantMap stationAnswer(bool electric, const QVariantList &stations, const QString &attribution)
{
    return {{QStringLiteral("providerConfigured"), true},
            {QStringLiteral("electric"), electric},
            {QStringLiteral("stations"), stations},
            {QStringLiteral("attribution"), attribution}};
}

// The parameters are values, a pointer and a shared pointer because they are kept in the
// coroutine's frame across the co_await. `database` must stay alive until the task ends.
QCoro::Task<QVariant> getMobilityStations(DocumentDatabase *database, std::shared_ptr<const QList<StationEntry>> stations,
                                          QVariantMap request, CallContext context)
{
    const QString uid = requireCaller(context);
    const std::optional<double> latitude = requestCoordinate(request, QStringLiteral("latitude"), 90);
    const std::optional<double> longitude = requestCoordinate(request, QStringLiteral("longitude"), 180);
    if (!latitude || !longitude)
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("Missing or invalid \"latitude\"/\"longitude\"."));

    // The kind follows the rider's own active vehicle, never anything the client sends.
    const QuerySnapshot garage = co_await database->getDocuments(
        Query(DocumentPath(QStringLiteral("users"), uid).collection(QStringLiteral("garage"))));
    QList<ScooterProfile> scooters;
    for (const DocumentSnapshot &document : garage.documents)
        scooters.append(ScooterProfile::fromDocument(document.id, document.data));
    const std::optional<ScooterProfile> active = activeScooter(scooters);
    // Only an active moped or Simson asks for fuel; an empty garage and any other category count
    // as electric.
    const bool electric = !active
        || (active->vehicleCategory != VehicleCategory::moped && active->vehicleCategory != VehicleCategory::simson);
    const StationEntry::Kind wanted = electric ? StationEntry::Kind::charging : StationEntry::Kind::fuel;

    // The fixes serve only to reach distanceTo; their other fields keep their defaults.
    LocationFix here;
    here.latitude = *latitude;
    here.longitude = *longitude;
    // Points into `*stations` instead of copying entries; the shared pointer in this frame keeps
    // the list alive, and being constant it never moves them.
    QList<std::pair<double, const StationEntry *>> near;
    for (const StationEntry &station : *stations) {
        LocationFix there;
        there.latitude = station.latitude;
        there.longitude = station.longitude;
        const double distance = here.distanceTo(there);
        // The edge belongs to the circle: a station exactly 25,000 m away is still listed.
        if (station.kind == wanted && distance <= stationRadiusMetres)
            near.append({distance, &station});
    }
    // Stations at equal distance keep the order of the station list, so the same request gives the
    // same order each time.
    std::stable_sort(near.begin(), near.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QVariantList answer;
    // The limit applies after the sort, so it drops the farthest: of 45 stations in range the 30
    // nearest remain.
    for (qsizetype i = 0; i < near.size() && i < stationAnswerLimit; ++i)
        answer.append(stationAnswerEntry(*near.at(i).second));
    co_return stationAnswer(electric, answer, stationAttribution(request));
}

} // namespace

void registerLocalStationFunctions(LocalFunctions &functions, DocumentDatabase &database, QList<StationEntry> stations)
{
    // Moved once into a constant list that copies of the handler share, instead of each holding
    // its own stations.
    auto shared = std::make_shared<const QList<StationEntry>>(std::move(stations));
    functions.setHandler(QStringLiteral("getMobilityStations"),
                         LocalFunctions::Handler([database = &database, shared](QVariantMap request, CallContext context) {
                             // This lambda is no coroutine itself: it hands its captures over as
                             // arguments, so a running request does not depend on the lambda
                             // staying alive.
                             return getMobilityStations(database, shared, std::move(request), std::move(context));
                         }));
}
