/*
 * Runs a nearby search as a chain: load() settles the permission, requestFix() waits for a
 * position, useFix() judges it, and runSearch() asks the place search and then the backend. The
 * coroutines are started without being awaited and write to the same fields. After a wait they
 * therefore check that the object still exists, and the search steps also that their generation is
 * the current one. load() refuses to start while busy is set, so a step that ends the current
 * search has to clear it.
 */
#include "MobilityViewModel.h"

#include "store/GarageRepository.h"

#include "Platform.h"
#include "engine/ReceivedAlertMapLink.h"
#include "engine/SafetyViewModel.h"
#include "backend/Auth.h"
#include "core/Clock.h"
#include "device/DeviceLocale.h"
#include "device/UrlOpener.h"
#include "places/PlaceSearch.h"
#include "text/DictionaryReaders.h"
#include "text/FeatureText.h"
#include "text/LocationTexts.h"

#include <QPointer>
#include <QSet>

#include <cmath>

namespace {

QVariantMap mobilityRegion(double latitude, double longitude, double span)
{
    // The same number of degrees serves both axes, so away from the equator the region covers less
    // ground from east to west than from north to south.
    return {{QStringLiteral("latitude"), latitude},
            {QStringLiteral("longitude"), longitude},
            {QStringLiteral("latitudeSpan"), span},
            {QStringLiteral("longitudeSpan"), span}};
}

// The position, and the app's language, in which the backend writes the source line it sends back
// to be shown as it is.
QVariantMap mobilityRequest(const LocationFix &fix)
{
    return {{QStringLiteral("latitude"), fix.latitude},
            {QStringLiteral("longitude"), fix.longitude},
            {QStringLiteral("language"), Platform::current().locale().isGerman() ? QStringLiteral("de") : QStringLiteral("en")}};
}

// A device without any positioning source says so; otherwise the position was refused.
QString mobilityLocationDenied()
{
    if (!Platform::current().location().hasSource())
        return noLocationSourceText();
    return featureText(QStringLiteral("Dieses Gerät gibt deinen Standort nicht frei. Erlaube den Standortzugriff in den "
                                      "Systemeinstellungen, um deine Umgebung zu suchen."),
                       QStringLiteral("This device does not share your location. Allow location access in the system "
                                      "settings to search nearby."));
}

// The backend's stations when they are to replace the place search's: an answer from a configured
// provider, for the kind now chosen, with at least one usable station.
std::optional<QList<MobilityStation>> replacingStations(const QVariantMap &answer, bool electric)
{
    const QVariant configured = answer.value(QStringLiteral("providerConfigured"));
    // A missing flag, or one sent as 1 or "true", counts as not configured, and the place search's
    // stations stay.
    if (answer.isEmpty() || configured.typeId() != QMetaType::Bool || !configured.toBool())
        return std::nullopt;
    const QVariant kind = answer.value(QStringLiteral("electric"));
    // A missing or non-boolean "electric" reads as fuel, so such an answer can replace the list
    // only while fuel is chosen.
    const bool answeredElectric = kind.typeId() == QMetaType::Bool && kind.toBool();
    if (answeredElectric != electric)
        return std::nullopt;
    QList<MobilityStation> stations;
    const QVariant entries = answer.value(QStringLiteral("stations"));
    if (entries.typeId() == QMetaType::QVariantList) {
        const QVariantList list = entries.toList();
        // A list with anything but dictionaries is no list of stations.
        for (const QVariant &entry : list) {
            if (entry.typeId() != QMetaType::QVariantMap)
                return std::nullopt;
        }
        for (const QVariant &entry : list) {
            // An entry without usable coordinates is skipped on its own: of five entries with two
            // lacking a latitude, three remain.
            if (std::optional<MobilityStation> station = MobilityStations::fromBackend(entry.toMap()))
                stations.append(*station);
        }
    }
    // With no usable station left, the place search's list is kept instead of being swapped for an
    // empty one.
    if (stations.isEmpty())
        return std::nullopt;
    return stations;
}

} // namespace

MobilityViewModel::MobilityViewModel(QObject *parent)
    : QObject(parent), m_region(mobilityRegion(51.1657, 10.4515, 5.0))
{
    // With this object as the context, Qt drops the connection when the view model is destroyed,
    // so a later change of permission does not reach a dead object.
    connect(&Platform::current().location(), &LocationService::authorizationChanged, this,
            &MobilityViewModel::onAuthorizationChanged);
}

MobilityViewModel::~MobilityViewModel()
{
    // Coroutines still waiting are not ended by this destructor. Cancelling signals the place
    // search to stop, and their QPointer keeps them away from the members afterwards.
    if (m_search)
        m_search->cancel();
}

QVariantList MobilityViewModel::stationRows() const
{
    QVariantList rows;
    QSet<QString> seen;
    for (qsizetype i = 0; i < m_stations.size(); ++i) {
        const MobilityStation &station = m_stations.at(i);
        // Backend stations may come without an id or with a repeated one; each still gets its row.
        QString key = station.id;
        // The ids "a", "a" and "" in rows 0 to 2 give the keys "a", "a#1" and "#2".
        if (key.isEmpty() || seen.contains(key))
            key = station.id + QStringLiteral("#%1").arg(i);
        seen.insert(key);
        rows.append(MobilityStations::asRow(station, key));
    }
    return rows;
}

void MobilityViewModel::setMessage(const QString &message)
{
    // Empty text is stored as no message at all, so hasMessage() turns false when the screen
    // clears the notice by writing an empty string.
    const std::optional<QString> next = message.isEmpty() ? std::nullopt : std::optional<QString>(message);
    if (next == m_message)
        return;
    m_message = next;
    Q_EMIT messageChanged();
}

void MobilityViewModel::setElectric(bool electric)
{
    if (electric == m_electric)
        return;
    m_electric = electric;
    Q_EMIT electricChanged();
}

void MobilityViewModel::setRegion(const QVariantMap &region)
{
    if (region == m_region)
        return;
    m_region = region;
    Q_EMIT regionChanged();
}

void MobilityViewModel::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void MobilityViewModel::setStations(QList<MobilityStation> stations)
{
    // Unlike the other setters this one does not compare, so the signal goes out even when the new
    // list equals the old one.
    m_stations = std::move(stations);
    Q_EMIT stationsChanged();
}

void MobilityViewModel::setAttribution(const QString &attribution)
{
    if (attribution == m_attribution)
        return;
    m_attribution = attribution;
    Q_EMIT attributionChanged();
}

QCoro::Task<> MobilityViewModel::configure()
{
    // The view model may be destroyed while the garage is being read. The pointer is null then,
    // and no member may be touched before it has been checked.
    QPointer<MobilityViewModel> self(this);
    const std::optional<AuthAccount> account = Platform::current().backend().auth->currentAccount();
    if (!account)
        co_return;
    QList<ScooterProfile> scooters;
    try {
        scooters = co_await GarageRepository().getScooters(account->uid);
    } catch (...) {
        co_return;
    }
    if (!self)
        co_return;
    const std::optional<ScooterProfile> active = activeScooter(scooters);
    if (!active)
        co_return;
    const VehicleCategory category = active->vehicleCategory;
    // Any category other than these two counts as electric, so a new fuel category has to be added
    // here.
    setElectric(category != VehicleCategory::moped && category != VehicleCategory::simson);
    m_vehicle = active->brand + QLatin1Char(' ') + active->model;
    Q_EMIT vehicleChanged();
}

void MobilityViewModel::load()
{
    if (m_busy)
        return;
    // Set before the location is asked: from here on a second load() is turned away, and
    // onAuthorizationChanged() ignores changes while busy is clear.
    setBusy(true);
    setMessage(QString());
    const quint64 generation = ++m_generation;
    const LocationService::Authorization authorization = Platform::current().location().authorization();
    if (LocationService::allowsUse(authorization)) {
        // The returned task can be dropped, because a QCoro task starts at once and runs on
        // without its handle.
        requestFix(generation);
    } else if (authorization == LocationService::Authorization::NotDetermined) {
        // The flag is raised before the request, so an answer delivered during that call is still
        // recognised by onAuthorizationChanged().
        m_waitingForPermission = true;
        Platform::current().location().requestWhenInUseAuthorization();
    } else {
        setBusy(false);
        setMessage(mobilityLocationDenied());
    }
}

void MobilityViewModel::onAuthorizationChanged(LocationService::Authorization authorization)
{
    // The permission can also change while no search waits for it, for instance in the system
    // settings. That must not start a search.
    if (!m_busy || !m_waitingForPermission)
        return;
    // A report of NotDetermined matches neither branch, so the wait goes on.
    if (LocationService::allowsUse(authorization)) {
        m_waitingForPermission = false;
        // This is still the generation of the load() that waits: another load() is refused while
        // busy, and cancel() clears the waiting flag.
        requestFix(m_generation);
    } else if (authorization != LocationService::Authorization::NotDetermined) {
        // Refused at the prompt: the rider has just said so, no notice needed.
        m_waitingForPermission = false;
        setBusy(false);
    }
}

QCoro::Task<> MobilityViewModel::requestFix(quint64 generation)
{
    QPointer<MobilityViewModel> self(this);
    const LocationOutcome outcome = co_await Platform::current().location().requestLocation(LocationAccuracy::HundredMeters);
    // A position that arrives after cancel() ends here without touching busy, which may already
    // belong to a newer search.
    if (!self || !isCurrent(generation))
        co_return;
    // A Closed error ends the search without a notice; Denied and NoSource share the text that
    // tells the two cases apart.
    if (const auto *error = std::get_if<LocationError>(&outcome)) {
        setBusy(false);
        if (error->code == LocationError::Code::Denied || error->code == LocationError::Code::NoSource)
            setMessage(mobilityLocationDenied());
        else if (error->code != LocationError::Code::Closed)
            setMessage(featureText(QStringLiteral("Dein Standort ist gerade nicht verfügbar. Bitte erneut versuchen."),
                                   QStringLiteral("Your location is unavailable. Please try again.")));
        co_return;
    }
    useFix(std::get<LocationFix>(outcome));
}

void MobilityViewModel::useFix(const LocationFix &fix)
{
    // The absolute value also catches a timestamp ahead of the clock: 119,999 ms off in either
    // direction is accepted, 120,000 ms is not.
    const qint64 age = std::abs(Platform::current().clock().nowMs() - fix.timestampMs);
    // A fix refused here ends the search without a message, and the stations of an earlier search
    // stay.
    if (fix.horizontalAccuracy < 0 || age >= staleFixMs) {
        setBusy(false);
        return;
    }
    // The old source is cancelled before emplace() destroys it, as it could not be told to stop
    // through this field afterwards.
    if (m_search)
        m_search->cancel();
    m_search.emplace();
    runSearch(fix, m_search->token(), m_generation);
}

// The fix and the token are taken by value, because the coroutine outlives the call in useFix()
// and the outcome the fix came from.
QCoro::Task<> MobilityViewModel::runSearch(LocationFix fix, CancellationToken token, quint64 generation)
{
    QPointer<MobilityViewModel> self(this);
    // Read once, so the query and the hint below describe the same kind even if the rider switches
    // during the wait.
    const bool electric = m_electric;
    PlaceSearchRequest request;
    request.query = electric ? featureText(QStringLiteral("Ladestation"), QStringLiteral("EV charging station"))
                             : featureText(QStringLiteral("Tankstelle"), QStringLiteral("petrol station"));
    request.centerLatitude = fix.latitude;
    request.centerLongitude = fix.longitude;
    request.latitudeSpan = searchSpan;
    request.longitudeSpan = searchSpan;

    QList<PlaceResult> places;
    bool failed = false;
    try {
        places = co_await PlaceSearchService::current().search().search(request, token);
    } catch (const OperationCancelled &) {
        // cancel() has already cleared busy and moved the generation on, so this acts only when
        // the token was cancelled without a new generation.
        if (self && isCurrent(generation))
            setBusy(false);
        co_return;
    } catch (...) {
        // The failure is carried past the check below, so an outdated search that fails shows no
        // message.
        failed = true;
    }
    if (!self || !isCurrent(generation))
        co_return;
    if (failed) {
        // Earlier results stay on the map.
        setMessage(featureText(QStringLiteral("Die Kartensuche konnte nicht geladen werden. Bitte erneut versuchen."),
                               QStringLiteral("Map search could not load. Please try again.")));
        setBusy(false);
        co_return;
    }
    // The search may also return normally after its token was cancelled; its result is not shown
    // then.
    if (token.isCancelled()) {
        setBusy(false);
        co_return;
    }
    const QString detail = electric
        ? featureText(QStringLiteral("Anschluss und Zugang vor Ort prüfen."), QStringLiteral("Check connector compatibility and access."))
        : featureText(QStringLiteral("Aktuelle Kraftstoffpreise vor Ort prüfen."), QStringLiteral("Check current fuel prices at the station."));
    QList<MobilityStation> found = MobilityStations::fromPlaces(places, detail);
    MobilityStations::sortByDistance(found, fix.latitude, fix.longitude);
    // Shown before the backend is asked, so a slow or failing backend holds back only its own
    // stations. busy stays set meanwhile.
    setStations(std::move(found));
    setRegion(mobilityRegion(fix.latitude, fix.longitude, searchSpan));
    // The desktop's place search answers from the station list the app ships.
    setAttribution(featureText(QStringLiteral("Orte: mitgelieferte Stationsliste · Keine Live-Preise oder Belegungszusage"),
                               QStringLiteral("Places: built-in station list · No live prices or availability guarantee")));
    // An empty result counts too, so the screen can tell "nothing found" from "not searched yet".
    if (!m_searched) {
        m_searched = true;
        Q_EMIT searchedChanged();
    }

    QVariantMap answer;
    try {
        answer = co_await SafetyViewModel::call(QStringLiteral("getMobilityStations"), mobilityRequest(fix));
    } catch (...) {
        // A failing backend is not reported, since the place search's stations are already on
        // show. The flag is still false up to here, as a failed place search has returned above.
        failed = true;
    }
    if (!self || !isCurrent(generation))
        co_return;
    // Compared with the kind chosen now: the rider may have switched while the backend answered.
    if (!failed && !token.isCancelled()) {
        if (std::optional<QList<MobilityStation>> replacing = replacingStations(answer, m_electric)) {
            // These stations keep the backend's order; sortByDistance() was applied to the place
            // search's results only.
            setStations(std::move(*replacing));
            // Replaced even by an empty text, because the line about the built-in list would be
            // untrue for the backend's stations.
            setAttribution(str(answer, QStringLiteral("attribution")).value_or(QString()));
        }
    }
    setBusy(false);
}

void MobilityViewModel::cancel()
{
    // Comes first, so a coroutine that resumes during the cancelling below already finds itself
    // outdated: work of generation 3 no longer matches 4.
    ++m_generation;
    if (m_search) {
        m_search->cancel();
        m_search.reset();
    }
    m_waitingForPermission = false;
    setBusy(false);
}

bool MobilityViewModel::openInMaps(int row) const
{
    // The row may be stale when a shorter list has replaced the one it was taken from. With three
    // stations, rows 0 to 2 pass.
    if (row < 0 || row >= m_stations.size())
        return false;
    const QUrl link = MobilityStations::mapLink(m_stations.at(row), configuredMapsHost());
    // An empty link means an unusable host or a coordinate out of range, and the opener is not
    // asked then.
    return !link.isEmpty() && Platform::current().urlOpener().open(link);
}

#include "moc_MobilityViewModel.cpp"
