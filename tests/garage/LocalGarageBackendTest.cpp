#include "TestRunner.h"

#include "GarageFixture.h"

#include "localserver/LocalGarageRules.h"
#include "localserver/LocalStationFunctions.h"
#include "localserver/ScooterCatalogueSeed.h"
#include "store/GarageRepository.h"
#include "store/ScooterModelRepository.h"

#include "backend/Functions.h"
#include "backend/local/LocalFunctions.h"
#include "backend/local/RuledDocumentDatabase.h"

#include <QTest>

using namespace GarageFixture;

namespace {

// Builds a station that differs only in id, kind and latitude. With the longitude fixed, the
// latitude alone decides the distance to the caller.
StationEntry station(const QString &id, StationEntry::Kind kind, double latitude)
{
    StationEntry entry;
    entry.id = id;
    entry.kind = kind;
    entry.name = QStringLiteral("Station ") + id;
    entry.street = QStringLiteral("Ring");
    entry.city = QStringLiteral("Leipzig");
    entry.latitude = latitude;
    entry.longitude = 12.37;
    // Fuel stations carry prices and charging stations carry connections, never both, so an answer
    // shows which kind it came from.
    if (kind == StationEntry::Kind::fuel)
        entry.prices = {{QStringLiteral("e5"), 1.8}};
    else
        entry.connections = {QStringLiteral("Typ 2")};
    return entry;
}

QVariantMap at(double latitude, double longitude)
{
    return {{"latitude", latitude}, {"longitude", longitude}};
}

// Runs a call that should fail and returns its backend code, or -1 when it does not finish in time
// or succeeds.
int refusalCode(QCoro::Task<QVariant> task)
{
    TaskProbe<QVariant> probe(std::move(task));
    if (!probe.waitDone() || !probe.failed())
        return -1;
    try {
        // The probe stores the error as an exception pointer; rethrowing it is the way to reach
        // the typed error and its code.
        std::rethrow_exception(probe.error());
    } catch (const BackendError &error) {
        return error.code();
    }
    return -1;
}

} // namespace

class LocalGarageBackendTest : public QObject
{
    Q_OBJECT

    TestPlatform p;

    // Keeps the order of the answer, so comparisons check the sorting by distance too. An answer
    // without stations gives an empty list.
    QStringList stationIds(const QVariant &answer)
    {
        QStringList ids;
        for (const QVariant &entry : answer.toMap().value("stations").toList())
            ids.append(entry.toMap().value("id").toString());
        return ids;
    }

private Q_SLOTS:
    // The stations are registered out of order on purpose: charge-2 stands before the nearer
    // charge-1. From 51.34, far-charge lies 0.26° away, roughly 29 km, and must be missing from
    // the answers.
    void init()
    {
        p = TestPlatform::install();
        // 0.01° of latitude is about 1.1 km.
        registerLocalStationFunctions(*p.functions, *p.database,
                                      {station("far-charge", StationEntry::Kind::charging, 51.60),
                                       station("charge-2", StationEntry::Kind::charging, 51.36),
                                       station("fuel-1", StationEntry::Kind::fuel, 51.35),
                                       station("charge-1", StationEntry::Kind::charging, 51.35)});
    }
    void cleanup() { Platform::uninstall(); }

    // Without a vehicle the answer is for charging; once an active moped is stored, the same
    // request returns the fuel station instead.
    void theStationsFollowTheCallersActiveVehicle()
    {
        Functions &functions = *Platform::current().backend().functions;
        const QString uid = signIn(p);
        QVariant answer = awaitTask(functions.call("getMobilityStations", at(51.34, 12.37)));
        QCOMPARE(answer.toMap().value("providerConfigured"), QVariant(true));
        QCOMPARE(answer.toMap().value("electric"), QVariant(true));
        // The distances are 0.01° and 0.02° of latitude, so charge-1 comes first.
        QCOMPARE(stationIds(answer), (QStringList{"charge-1", "charge-2"}));
        QCOMPARE(answer.toMap().value("stations").toList().first().toMap().value("address").toString(),
                 QStringLiteral("Ring Leipzig"));

        storeVehicle(p, uid, "moped", true, "Vespa", "MOPED");
        answer = awaitTask(functions.call("getMobilityStations", at(51.34, 12.37)));
        QCOMPARE(answer.toMap().value("electric"), QVariant(false));
        QCOMPARE(stationIds(answer), QStringList{"fuel-1"});
        QCOMPARE(answer.toMap().value("stations").toList().first().toMap().value("prices").toMap().value("e5").toDouble(), 1.8);
    }

    // The source line comes in the language the app asks for: German only for exactly "de".
    void theSourceLineFollowsTheAskedLanguage_data()
    {
        // The column is a QVariant so that a row can hold a number or no value at all.
        QTest::addColumn<QVariant>("language");
        QTest::addColumn<QString>("attribution");
        const QString german = QStringLiteral("Stationsliste von Quillmere · Beispieldaten");
        const QString english = QStringLiteral("Quillmere station list · sample data");
        QTest::newRow("de") << QVariant("de") << german;
        QTest::newRow("en") << QVariant("en") << english;
        QTest::newRow("none") << QVariant() << english;
        QTest::newRow("DE") << QVariant("DE") << english;
        QTest::newRow("not text") << QVariant(1) << english;
    }

    void theSourceLineFollowsTheAskedLanguage()
    {
        QFETCH(QVariant, language);
        QFETCH(QString, attribution);
        signIn(p);
        QVariantMap request = at(51.34, 12.37);
        // An invalid value leaves the key out of the request, which tests a missing language and
        // not an empty one.
        if (language.isValid())
            request.insert("language", language);
        const QVariant answer = awaitTask(Platform::current().backend().functions->call("getMobilityStations", request));
        QCOMPARE(answer.toMap().value("attribution").toString(), attribution);
    }

    void callsWithoutRiderOrPositionAreRefused()
    {
        Functions &functions = *Platform::current().backend().functions;
        // Has to come before signIn(); the same valid position is refused only because no rider is
        // signed in.
        QCOMPARE(refusalCode(functions.call("getMobilityStations", at(51.34, 12.37))), int(BackendCode::Unauthenticated));
        signIn(p);
        // The latitude is text that would convert to a number, yet it is refused: coordinates must
        // arrive as numbers.
        QCOMPARE(refusalCode(functions.call("getMobilityStations", {{"latitude", "51.3"}, {"longitude", 12.3}})),
                 int(BackendCode::InvalidArgument));
        // 95 is a number but lies beyond the 90° that a latitude can reach.
        QCOMPARE(refusalCode(functions.call("getMobilityStations", at(95, 12.3))), int(BackendCode::InvalidArgument));
    }

    void ridersWriteOnlyTheirOwnGarage()
    {
        // The cast to a reference throws if the platform's database cannot take rules, so the test
        // cannot go on without them.
        registerLocalGarageRules(dynamic_cast<RuledDocumentDatabase &>(*Platform::current().backend().database));
        const QString other = signIn(p, "other@example.com");
        storeVehicle(p, other, "theirs", true);
        // The second sign-in makes this rider the caller; the other garage stays filled and
        // becomes the foreign one.
        const QString uid = signIn(p);
        GarageRepository garage;

        ScooterProfile mine;
        mine.ownerUid = uid;
        mine.brand = "Simson";
        mine.model = "S51";
        const QString id = awaitTask(garage.addScooter(mine));
        awaitTask(garage.renameScooter(uid, id, "Blitz"));

        // Differs from the accepted vehicle only in the owner, so the owner must be the reason for
        // the refusal.
        ScooterProfile foreign = mine;
        foreign.ownerUid = other;
        // A probe records the failure, so the test can ask for it and then go on to the next
        // refused write.
        TaskProbe<QString> add(garage.addScooter(foreign));
        QVERIFY(add.waitDone() && add.failed());
        TaskProbe<void> remove(garage.deleteScooter(other, "theirs"));
        QVERIFY(remove.waitDone() && remove.failed());
        TaskProbe<void> select(garage.selectScooter(other, "theirs"));
        QVERIFY(select.waitDone() && select.failed());
        // Failing is not enough: the foreign vehicle must still exist and still be selected.
        QCOMPARE(selectionOf(p, other), (QMap<QString, bool>{{"theirs", true}}));

        // A vehicle in the own garage that names another rider is refused too.
        TaskProbe<void> claim(Platform::current().backend().database->set(
            DocumentPath::parse(vehiclePath(uid, "x")), foreign.asFirestoreData()));
        QVERIFY(claim.waitDone() && claim.failed());
        // The catalogue is shared by all riders, so even a signed-in one may not write to it.
        TaskProbe<void> catalogue(
            Platform::current().backend().database->set(DocumentPath("scooterModels", "m"), {{"brand", "x"}}));
        QVERIFY(catalogue.waitDone() && catalogue.failed());
    }

    void theShippedCatalogueIsSeededOnceIntoAnEmptyCollection()
    {
        const QList<ScooterModel> shipped = shippedScooterCatalogue();
        QVERIFY(shipped.size() >= 30);
        QSet<QString> kinds;
        for (const ScooterModel &model : shipped)
            kinds.insert(model.vehicleCategory.rawValue());
        QCOMPARE(kinds.size(), 6);

        awaitTask(seedScooterCatalogue(*p.database, shipped));
        QCOMPARE(awaitTask(ScooterModelRepository().getModels()).size(), shipped.size());
        // Leaves the collection one short but not empty. The second seeding must then add nothing,
        // or an entry removed on purpose would return at each start.
        awaitTask(p.database->deleteDocument(DocumentPath("scooterModels", shipped.first().id)));
        awaitTask(seedScooterCatalogue(*p.database, shipped));
        QCOMPARE(awaitTask(ScooterModelRepository().getModels()).size(), shipped.size() - 1);
    }

    void aDamagedCatalogueSeedsNothing()
    {
        // Only the second entry is wrong, with its category in lower case, yet the valid first one
        // is dropped too. The same first entry parses when it stands alone.
        QVERIFY(parseScooterCatalogue(R"({"models":[{"id":"a","vehicleCategory":"MOPED","brand":"B","model":"M"},
                                                     {"id":"b","vehicleCategory":"moped","brand":"B","model":"M"}]})")
                    .isEmpty());
        QCOMPARE(parseScooterCatalogue(R"({"models":[{"id":"a","vehicleCategory":"MOPED","brand":"B","model":"M"}]})").size(), 1);
    }

    void theShippedStationFileReadsWhole()
    {
        const QList<StationEntry> &stations = StationDirectory::shipped();
        QVERIFY(stations.size() >= 40);
        QString error;
        // The latitude is text, so parsing gives no value and fills in the error.
        QVERIFY(!StationDirectory::parse(R"({"stations":[{"id":"a","kind":"fuel","name":"A","latitude":"51"}]})", &error));
        QVERIFY(!error.isEmpty());
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its generated meta-object code is included
// after it; without that the test would not link.
QUILLMERE_TEST_GUILESS_MAIN(LocalGarageBackendTest)
#include "LocalGarageBackendTest.moc"
