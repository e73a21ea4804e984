/*
 * Tests the nearby station search from the rider's position to the rows on screen. The path is
 * permission, position fix, place search and then the backend, whose stations replace the places
 * only when the answer fits. Location, place search and backend are scripted before the view model
 * is asked, and search() runs one load to its end. No rider is signed in by default, so only the
 * tests about the active vehicle do that. Texts are compared in German unless a test switches the
 * language.
 */
#include "TestRunner.h"

#include "GarageFixture.h"

#include "stations/MobilityViewModel.h"

#include "backend/local/LocalFunctions.h"
#include "device/Settings.h"
#include "places/PlaceSearch.h"
#include "testing/FakeLocationService.h"
#include "testing/InMemorySettings.h"
#include "testing/RecordingUrlOpener.h"
#include "testing/TestClock.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <coroutine>
#include <memory>

using namespace GarageFixture;

namespace {

// A place search that answers as a test says: with its places, with a failure, or not until
// release() (a cancellation ends the wait too).
class ScriptedPlaceSearch final : public PlaceSearch
{
public:
    QList<PlaceResult> places;
    bool failing = false;
    bool holding = false;
    // Filled before the failing and holding switches are looked at, so it counts failed and
    // cancelled searches too. An empty list proves that the view model stopped earlier.
    QList<PlaceSearchRequest> requests;

    void release()
    {
        if (!m_held)
            return;
        // Cleared before resuming, because the resumed coroutine may run on and a new search may
        // store its own handle here; clearing afterwards would lose that one.
        std::coroutine_handle<> held = std::exchange(m_held, nullptr);
        held.resume();
    }

    // Records the request, then fails, waits or answers, in this order; failing therefore wins
    // over holding.
    QCoro::Task<QList<PlaceResult>> search(PlaceSearchRequest request, CancellationToken token) override
    {
        requests.append(request);
        if (failing)
            throw PlaceSearchFailed();
        if (holding) {
            // The subscription lives until the end of this block, so a cancellation can end the
            // wait for as long as the search is held.
            CancelSubscription stop = token.onCancel([this] {
                // Queued so that the coroutine resumes after the cancelling call has returned.
                // Resumed directly, it would leave this block and destroy the subscription while
                // its own callback is still running.
                QMetaObject::invokeMethod(qApp, [this] { release(); }, Qt::QueuedConnection);
            });
            Hold hold{this};
            co_await hold;
            // Both ways out of the wait arrive here: after a cancellation this throws, after a
            // plain release() the places are returned.
            token.throwIfCancelled();
        }
        // Returns a copy, so the scripted places remain for the next search.
        co_return QList<PlaceResult>(places);
    }

private:
    // Always suspends and hands the coroutine's handle to the search, which resumes it in
    // release(). It carries no result.
    struct Hold
    {
        ScriptedPlaceSearch *search;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) { search->m_held = handle; }
        void await_resume() const noexcept {}
    };

    // Null while no search is waiting, which makes a second release() harmless.
    std::coroutine_handle<> m_held;
};

// The address is the same for every place; tests vary only the name and the position.
PlaceResult place(const QString &name, double latitude, double longitude)
{
    PlaceResult result;
    result.name = name;
    result.thoroughfare = QStringLiteral("Hauptstraße");
    result.subThoroughfare = QStringLiteral("3");
    result.locality = QStringLiteral("Leipzig");
    result.latitude = latitude;
    result.longitude = longitude;
    return result;
}

// The latitude is a QVariant so that a test can send text or a whole number. Coordinates are
// inserted last and replace any given in extra.
QVariantMap backendStation(const QVariant &latitude, QVariantMap extra = {})
{
    extra.insert("latitude", latitude);
    extra.insert("longitude", 12.37);
    return extra;
}

QStringList namesOf(const QList<MobilityStation> &stations)
{
    QStringList names;
    for (const MobilityStation &station : stations)
        names.append(station.name);
    return names;
}

} // namespace

class MobilityViewModelTest : public QObject
{
    Q_OBJECT

    TestPlatform p;
    // Not owned: the place search service holds the object. init() points it to a new one for each
    // test.
    ScriptedPlaceSearch *places = nullptr;

    void answerBackend(const QVariant &answer)
    {
        // The handler runs long after this method has returned, so it holds its own copy of the
        // answer.
        p.functions->setHandler("getMobilityStations",
                                LocalFunctions::PlainHandler([answer](const QVariantMap &, const CallContext &) { return answer; }));
    }

    // The rider has already allowed the location, so no prompt appears. A positive age moves the
    // fix into the past and a negative one into the future.
    void allowWithFix(double accuracy = 50, qint64 ageMs = 0)
    {
        p.location->presetAuthorization(LocationService::Authorization::AuthorizedWhenInUse);
        LocationFix fix = p.location->fixNow(51.34, 12.37, accuracy, -1);
        fix.timestampMs -= ageMs;
        p.location->setRequestAnswer(LocationOutcome(fix));
    }

    // Runs load() and waits until the search is over.
    void search(MobilityViewModel &vm)
    {
        vm.load();
        // The permission prompt answers on the clock.
        p.clock->advance(0);
        // load() returns before the search is over, so this runs the event loop until busy falls.
        // A search that stays busy fails the test here.
        QTRY_VERIFY(!vm.busy());
    }

private Q_SLOTS:
    void init()
    {
        p = TestPlatform::install();
        p.setLanguage("de");
        auto scripted = std::make_unique<ScriptedPlaceSearch>();
        // The pointer must be taken before the move; afterwards scripted is empty.
        places = scripted.get();
        PlaceSearchService::current().replace(std::move(scripted));
    }
    void cleanup() { Platform::uninstall(); }

    // The vehicle's category alone decides the kind: mopeds and Simsons need fuel, while e-bikes
    // and unspecified vehicles fall to charging.
    void configurePresetsTheKindFromTheActiveVehicle_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<bool>("electric");
        QTest::newRow("a moped searches fuel") << "MOPED" << false;
        QTest::newRow("a Simson searches fuel") << "SIMSON" << false;
        QTest::newRow("an e-bike searches charging") << "E_BIKE" << true;
        QTest::newRow("other vehicles search charging") << "OTHER" << true;
    }

    void configurePresetsTheKindFromTheActiveVehicle()
    {
        QFETCH(QString, category);
        QFETCH(bool, electric);
        const QString uid = signIn(p);
        // A decoy: it is stored under another category and is not active, so using the first
        // vehicle instead of the active one fails the fuel rows.
        storeVehicle(p, uid, "first", false, "Zero", "E_MOTORCYCLE");
        storeVehicle(p, uid, "active", true, "Vespa", category);
        MobilityViewModel vm;
        // Starts from the opposite kind, so the check cannot pass with a value that configure()
        // left alone.
        vm.setElectric(!electric);
        awaitTask(vm.configure());
        QCOMPARE(vm.electric(), electric);
        QCOMPARE(vm.vehicle(), QStringLiteral("Vespa Sprint 50"));
    }

    void withoutRiderOrVehiclesTheDefaultsStay()
    {
        MobilityViewModel vm;
        awaitTask(vm.configure());
        QVERIFY(vm.electric());
        QVERIFY(vm.vehicle().isEmpty());
        const QString uid = signIn(p);
        // A moped would switch to fuel if the garage could be read, so staying electric shows that
        // the failed read changed nothing.
        storeVehicle(p, uid, "a", true, "Vespa", "MOPED");
        p.database->injectFailure(DatabaseOperation::Read, "users/" + uid + "/garage", BackendCode::Unavailable);
        awaitTask(vm.configure());
        QVERIFY(vm.electric());
        QVERIFY(vm.vehicle().isEmpty());
    }

    void aMopedRiderSearchesPetrolStationsWithTheirHint()
    {
        allowWithFix();
        places->places = {place("Tankstelle am Ring", 51.35, 12.37)};
        MobilityViewModel vm;
        vm.setElectric(false);
        search(vm);
        QCOMPARE(places->requests.first().query, QStringLiteral("Tankstelle"));
        // The search area spans 0.15° of latitude, about 17 km from north to south.
        QCOMPARE(places->requests.first().latitudeSpan, 0.15);
        QCOMPARE(vm.stations().first().detail, QStringLiteral("Aktuelle Kraftstoffpreise vor Ort prüfen."));
        QCOMPARE(vm.stations().first().address, QStringLiteral("Hauptstraße 3 Leipzig"));
        QVERIFY(vm.searched());
        QCOMPARE(vm.region().value("latitude").toDouble(), 51.34);
        QCOMPARE(vm.attribution(), QStringLiteral("Orte: mitgelieferte Stationsliste · Keine Live-Preise oder Belegungszusage"));

        // The same view model is used again: the query and the hint must follow the language at
        // the time of the search, not the one from its creation.
        p.setLanguage("en");
        vm.setElectric(true);
        search(vm);
        QCOMPARE(places->requests.last().query, QStringLiteral("EV charging station"));
        QCOMPARE(vm.stations().first().detail, QStringLiteral("Check connector compatibility and access."));
    }

    void unusableFixesEndTheSearchQuietly_data()
    {
        QTest::addColumn<double>("accuracy");
        QTest::addColumn<qint64>("ageMs");
        QTest::newRow("a negative accuracy") << -1.0 << qint64(0);
        // The age limit excludes 120 s itself, in both directions.
        QTest::newRow("a fix of 120 s") << 50.0 << qint64(120'000);
        QTest::newRow("a fix 120 s in the future") << 50.0 << qint64(-120'000);
    }

    void unusableFixesEndTheSearchQuietly()
    {
        QFETCH(double, accuracy);
        QFETCH(qint64, ageMs);
        allowWithFix(accuracy, ageMs);
        places->places = {place("Ladepunkt", 51.35, 12.37)};
        MobilityViewModel vm;
        search(vm);
        // The search ends before the map is asked, and without a message, since the rider has done
        // nothing wrong.
        QVERIFY(places->requests.isEmpty());
        QVERIFY(!vm.searched());
        QVERIFY(!vm.hasMessage());
    }

    void aFixOfJustUnder120SecondsIsUsed()
    {
        // One millisecond below the limit that the refused rows sit on, which pins the boundary
        // from the other side.
        allowWithFix(50, 119'999);
        MobilityViewModel vm;
        search(vm);
        QCOMPARE(places->requests.size(), 1);
        QVERIFY(vm.searched());
    }

    void atMostThirtyPlacesNearestFirstWithTheirResponseIds()
    {
        allowWithFix();
        // 45 places at three distances: i % 3 puts 0, 3, 6 and so on nearest, then 1, 4, 7, then
        // 2, 5, 8.
        for (int i = 0; i < 45; ++i)
            places->places.append(place(QStringLiteral("P%1").arg(i), 51.34 + (i % 3) * 0.01, 12.37));
        MobilityViewModel vm;
        search(vm);
        QCOMPARE(vm.stations().size(), 30);
        // Three distances; each group keeps the response order.
        QCOMPARE(vm.stations().at(0).id, QStringLiteral("apple-0"));
        QCOMPARE(vm.stations().at(1).id, QStringLiteral("apple-3"));
        // The cut to 30 comes before the sorting. Of the first 30 places, ten are nearest (0, 3 to
        // 27), so row 10 is apple-1. If all 45 were sorted first, row 10 would be apple-30.
        QCOMPARE(vm.stations().at(10).id, QStringLiteral("apple-1"));
        QCOMPARE(vm.stations().at(29).id, QStringLiteral("apple-29"));
    }

    void backendStationsReplaceThePlacesOnlyWhenTheyMatch_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<bool>("electric");
        QTest::addColumn<bool>("replaced");
        const QVariantList one{backendStation(51.3, {{"name", "Live"}})};
        QTest::newRow("a configured provider for the same kind replaces")
            << QVariant(QVariantMap{{"providerConfigured", true}, {"electric", true}, {"stations", one}}) << true << true;
        QTest::newRow("no provider keeps the places")
            << QVariant(QVariantMap{{"providerConfigured", false}, {"electric", true}, {"stations", one}}) << true << false;
        QTest::newRow("a provider flag that is no boolean keeps the places")
            << QVariant(QVariantMap{{"providerConfigured", 1}, {"electric", true}, {"stations", one}}) << true << false;
        QTest::newRow("an answer for the other kind keeps the places")
            << QVariant(QVariantMap{{"providerConfigured", true}, {"electric", false}, {"stations", one}}) << true << false;
        // A missing kind counts as fuel, so the same answer replaces the places in a fuel search
        // but not in a charging one.
        QTest::newRow("no kind in the answer replaces for fuel")
            << QVariant(QVariantMap{{"providerConfigured", true}, {"stations", one}}) << false << true;
        QTest::newRow("no kind in the answer keeps charging results")
            << QVariant(QVariantMap{{"providerConfigured", true}, {"stations", one}}) << true << false;
        // The only station has a text latitude and is dropped. An empty rest must not wipe out the
        // places already found.
        QTest::newRow("only unusable stations keep the places")
            << QVariant(QVariantMap{{"providerConfigured", true}, {"electric", true},
                                    {"stations", QVariantList{backendStation("51.3")}}}) << true << false;
        QTest::newRow("an answer that is no dictionary keeps the places") << QVariant(QVariantList{1}) << true << false;
    }

    void backendStationsReplaceThePlacesOnlyWhenTheyMatch()
    {
        QFETCH(QVariant, answer);
        QFETCH(bool, electric);
        QFETCH(bool, replaced);
        allowWithFix();
        places->places = {place("Map", 51.35, 12.37)};
        answerBackend(answer);
        MobilityViewModel vm;
        vm.setElectric(electric);
        search(vm);
        QCOMPARE(namesOf(vm.stations()), QStringList{replaced ? "Live" : "Map"});
        // The attribution must change together with the stations: the line beginning with "Orte:"
        // belongs to the places.
        QCOMPARE(vm.attribution().startsWith("Orte:"), !replaced);
        QVERIFY(!vm.hasMessage());
    }

    // The backend writes its source line in the language the app asks for; the line is shown as sent.
    void theBackendIsAskedInTheAppsLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("German") << QStringLiteral("de");
        QTest::newRow("English") << QStringLiteral("en");
    }

    void theBackendIsAskedInTheAppsLanguage()
    {
        QFETCH(QString, language);
        p.setLanguage(language);
        allowWithFix();
        places->places = {place("Map", 51.35, 12.37)};
        // Shared between the handler and the test, so the request seen inside the call can be
        // checked after the search.
        auto asked = std::make_shared<QVariantMap>();
        p.functions->setHandler("getMobilityStations",
                                LocalFunctions::PlainHandler([asked](const QVariantMap &request, const CallContext &) {
                                    *asked = request;
                                    // The source line quotes the requested language, which shows
                                    // that the view model displays the backend's line and not one
                                    // of its own.
                                    return QVariant(QVariantMap{{"providerConfigured", true},
                                                                {"electric", true},
                                                                {"stations", QVariantList{backendStation(51.3, {{"name", "Live"}})}},
                                                                {"attribution", "line in " + request.value("language").toString()}});
                                }));
        MobilityViewModel vm;
        vm.setElectric(true);
        search(vm);
        QCOMPARE(asked->value("language"), QVariant(language));
        QCOMPARE(vm.attribution(), "line in " + language);
    }

    void aFailingBackendKeepsThePlacesWithoutMessage()
    {
        allowWithFix();
        places->places = {place("Map", 51.35, 12.37)};
        // The backend only improves the result, so its failure is swallowed and the places stay.
        p.functions->failNext(BackendCode::Unavailable);
        answerBackend(QVariantMap{});
        MobilityViewModel vm;
        search(vm);
        QCOMPARE(namesOf(vm.stations()), QStringList{"Map"});
        QVERIFY(!vm.hasMessage());
    }

    void backendDetails_data()
    {
        QTest::addColumn<QVariantMap>("entry");
        QTest::addColumn<QString>("detail");
        // The map itself sorts diesel before e5, so the expected order must come from the code's
        // own list of fuels. The decimal comma comes from the German setting.
        QTest::newRow("E5 comes before DIESEL, three decimals")
            << QVariantMap{{"prices", QVariantMap{{"diesel", 1.689}, {"e5", 1.8}}}} << "E5: 1,800 € · DIESEL: 1,689 €";
        // The mere presence of prices decides: the connectors are not used as a fallback when no
        // price is usable.
        QTest::newRow("unknown price keys give an empty detail even with connectors")
            << QVariantMap{{"prices", QVariantMap{{"lpg", 0.99}}}, {"connections", QVariantList{"Typ 2"}}} << "";
        // Text is not converted to a price, while the whole number 2 is accepted and padded to
        // three decimals.
        QTest::newRow("a price that is text is left out")
            << QVariantMap{{"prices", QVariantMap{{"e10", "1.7"}, {"e5", 2}}}} << "E5: 2,000 €";
        QTest::newRow("without prices the connectors are joined")
            << QVariantMap{{"connections", QVariantList{"Typ 2 · 22 kW", "CCS"}}} << "Typ 2 · 22 kW, CCS";
        // One entry that is not text discards the whole connector list, not just that entry.
        QTest::newRow("connectors with a number among them give nothing")
            << QVariantMap{{"connections", QVariantList{"CCS", 4}}} << "";
    }

    void backendDetails()
    {
        QFETCH(QVariantMap, entry);
        QFETCH(QString, detail);
        QCOMPARE(MobilityStations::backendDetail(entry), detail);
    }

    void pricesReadWithTheDecimalPointInEnglish()
    {
        p.setLanguage("en");
        QCOMPARE(MobilityStations::backendDetail({{"prices", QVariantMap{{"e10", 1.687}}}}), QStringLiteral("E10: 1.687 €"));
    }

    void backendStationsNeedNumericCoordinates()
    {
        QVERIFY(!MobilityStations::fromBackend({{"latitude", "51.3"}, {"longitude", 12.3}}));
        QVERIFY(!MobilityStations::fromBackend({{"latitude", 51.3}}));
        // A whole number is good enough as a coordinate. The numeric id is not text and becomes an
        // empty id, but the station is kept.
        const std::optional<MobilityStation> station = MobilityStations::fromBackend({{"latitude", 51}, {"longitude", 12.3}, {"id", 7}});
        QVERIFY(station);
        QCOMPARE(station->id, QString());
        QCOMPARE(station->latitude, 51.0);
    }

    void leavingDuringTheSearchEndsItWithoutMessage()
    {
        allowWithFix();
        places->holding = true;
        places->places = {place("Late", 51.35, 12.37)};
        MobilityViewModel vm;
        vm.load();
        // Waits until the place search is really held; cancelling earlier would only test leaving
        // during the position fix.
        QTRY_COMPARE(places->requests.size(), 1);
        QVERIFY(vm.busy());
        vm.load(); // ignored while busy
        vm.cancel();
        // Busy must fall within cancel() itself, before the held search has noticed the
        // cancellation.
        QVERIFY(!vm.busy());
        // Lets the queued release and what follows from it run, so that a late result would have
        // its chance to appear before the checks.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(vm.stations().isEmpty());
        QVERIFY(!vm.hasMessage());
        QVERIFY(!vm.searched());

        // The screen comes back and searches again.
        places->holding = false;
        search(vm);
        QCOMPARE(namesOf(vm.stations()), QStringList{"Late"});
        // One request before leaving and one after; the load() call made while busy added none.
        QCOMPARE(places->requests.size(), 2);
    }

    void everyFailureEndsBusy_data()
    {
        // The rider's decision, or -1 for a device without any location source.
        QTest::addColumn<int>("authorization");
        // An invalid value means that the row scripts no answer to the permission prompt.
        QTest::addColumn<QVariant>("prompt");
        QTest::addColumn<bool>("locationFails");
        QTest::addColumn<bool>("searchFails");
        QTest::addColumn<QString>("message");
        const QVariant none;
        QTest::newRow("denied asks for the settings")
            << int(LocationService::Authorization::Denied) << none << false << false
            << "Dieses Gerät gibt deinen Standort nicht frei. Erlaube den Standortzugriff in den Systemeinstellungen, um "
               "deine Umgebung zu suchen.";
        QTest::newRow("no location source says so, not that access was refused")
            << -1 << none << false << false << "Dieses Gerät hat keine Standortquelle.";
        // The rider has just refused, so a message would only repeat that decision; a refusal from
        // earlier does get the hint about the settings.
        QTest::newRow("refused at the prompt says nothing")
            << int(LocationService::Authorization::NotDetermined) << QVariant(int(LocationService::Authorization::Denied))
            << false << false << "";
        QTest::newRow("no position says so")
            << int(LocationService::Authorization::AuthorizedWhenInUse) << none << true << false
            << "Dein Standort ist gerade nicht verfügbar. Bitte erneut versuchen.";
        QTest::newRow("a failed map search says so")
            << int(LocationService::Authorization::AuthorizedAlways) << none << false << true
            << "Die Kartensuche konnte nicht geladen werden. Bitte erneut versuchen.";
    }

    void everyFailureEndsBusy()
    {
        QFETCH(int, authorization);
        QFETCH(QVariant, prompt);
        QFETCH(bool, locationFails);
        QFETCH(bool, searchFails);
        QFETCH(QString, message);
        // The value -1 is no authorization, so it must be caught before the cast and removes the
        // location source instead.
        if (authorization < 0)
            p.location->removeSource();
        else
            p.location->presetAuthorization(LocationService::Authorization(authorization));
        if (prompt.isValid())
            p.location->setPromptAnswer(LocationService::Authorization(prompt.toInt()));
        if (locationFails)
            p.location->setRequestAnswer(LocationOutcome(LocationError{LocationError::Code::Unknown, "no fix"}));
        else
            p.location->setRequestAnswer(LocationOutcome(p.location->fixNow(51.34, 12.37, 40, -1)));
        places->failing = searchFails;
        MobilityViewModel vm;
        // The helper waits for busy to fall, which checks the promise in the test's name for each
        // row.
        search(vm);
        QCOMPARE(vm.message(), message);
    }

    void aPromptThatAllowsGoesOnToSearch()
    {
        p.location->presetAuthorization(LocationService::Authorization::NotDetermined);
        // The scripted answer arrives on the clock, which search() advances; the same load must
        // then go on without a second call.
        p.location->setPromptAnswer(LocationService::Authorization::AuthorizedWhenInUse);
        p.location->setRequestAnswer(LocationOutcome(p.location->fixNow(51.34, 12.37, 40, -1)));
        places->places = {place("Ladepunkt", 51.35, 12.37)};
        MobilityViewModel vm;
        search(vm);
        QVERIFY(vm.searched());
    }

    void aStationOpensInTheConfiguredMapsApplication()
    {
        allowWithFix();
        places->places = {place("Tank & Rast #1", 51.35, 12.375)};
        p.settings->setValue(QStringLiteral("quillmere.mapsHost"), QStringLiteral("maps.example.org"));
        MobilityViewModel vm;
        search(vm);
        QVERIFY(vm.openInMaps(0));
        // The search found one station, so index 1 is out of range: the call returns false and
        // opens nothing, as the single opened address shows.
        QVERIFY(!vm.openInMaps(1));
        // In the name, & and # must be encoded as %26 and %23; left as they are, they would end
        // the q value or start a fragment.
        QCOMPARE(p.urlOpener->opened(),
                 QList<QUrl>{QUrl("https://maps.example.org/?ll=51.35,12.375&q=Tank%20%26%20Rast%20%231")});
    }

    void stationsWithoutOrWithRepeatedIdsGetTheirOwnRows()
    {
        allowWithFix();
        places->places = {place("Map", 51.35, 12.37)};
        // Two stations share an id and two have none, all at the same position, so neither the id
        // nor the position can tell the rows apart.
        answerBackend(QVariantMap{{"providerConfigured", true},
                                  {"electric", true},
                                  {"stations", QVariantList{backendStation(51.3, {{"id", "x"}}), backendStation(51.3, {{"id", "x"}}),
                                                            backendStation(51.3), backendStation(51.3)}}});
        MobilityViewModel vm;
        search(vm);
        QSet<QString> keys;
        for (const QVariant &row : vm.stationRows())
            keys.insert(row.toMap().value("key").toString());
        // A set drops repeated keys, so four entries mean four different keys.
        QCOMPARE(keys.size(), 4);
    }
};

QUILLMERE_TEST_MAIN(MobilityViewModelTest)
#include "MobilityViewModelTest.moc"
