// The repository against the local backend: the search reads the whole collection, a stored hit is
// tracked once with the values passed in, the server's answer for unknown codes, and the research
// listener.
#include "TestRunner.h"

#include "entries/RepairRepository.h"
#include "entries/RepairRepositoryError.h"

#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalFunctions.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QTest>

namespace {

// Checks which source the repository asks and in what order. A lookup reads the stored entries
// first and asks the server function when none matches exactly; a stored hit also sends a tracking
// call that has no say in the result. Cases write documents with store(), set handlers for the
// functions, and read from the recorded calls which path was taken. The platform is installed anew
// before each case, so documents, handlers and calls do not carry over.
QVariantMap storedEntry(const QString &brand, const QString &model, const QString &code)
{
    return {{QStringLiteral("vehicleCategory"), QStringLiteral("E_SCOOTER")},
            {QStringLiteral("brand"), brand},
            {QStringLiteral("model"), model},
            {QStringLiteral("errorCode"), code},
            {QStringLiteral("title"), QStringLiteral("Kommunikationsfehler")}};
}

} // namespace

class RepairRepositoryTest : public QObject
{
    Q_OBJECT

private:
    TestPlatform p;
    // Built once with the test object, before init installs the first platform. It therefore has
    // to find the current backend when it is called and cannot keep one from its construction.
    RepairRepository repo;

    void store(const QString &id, const QVariantMap &data)
    {
        // Waits for the write to end, so a search or lookup started afterwards finds the document.
        awaitTask(p.database->set(DocumentPath(QStringLiteral("repairEntries"), id), data));
    }

private Q_SLOTS:
    void init()
    {
        p = TestPlatform::install();
        // Set for each case because a stored hit sends this call by itself. Cases that expect the
        // server path add their own handler for getRepairLookup.
        p.functions->setHandler(QStringLiteral("trackRepairLookup"),
                                LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) { return QVariant(); }));
    }

    void searchFiltersTheWholeCollection()
    {
        store(QStringLiteral("a"), storedEntry(QStringLiteral("Voltaro"), QStringLiteral("V1"), QStringLiteral("E10")));
        store(QStringLiteral("b"), storedEntry(QStringLiteral("Lumo"), QStringLiteral("City 8"), QStringLiteral("ERR2")));
        // The query has a leading space and a small first letter, yet finds "Lumo": the search
        // trims and ignores case, unlike the lookup below.
        const QList<RepairEntry> found = awaitTask(repo.search(QStringLiteral(" lumo"), VehicleCategory::eScooter));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().id, QStringLiteral("b"));
    }

    void storedHitIsTrackedOnceWithTheValuesPassedIn()
    {
        store(QStringLiteral("a"), storedEntry(QStringLiteral("Voltaro"), QStringLiteral("V1"), QStringLiteral("E10")));
        const RepairEntry entry = awaitTask(repo.lookupErrorCode(VehicleCategory::eScooter, QStringLiteral("Voltaro"),
                                                                 QStringLiteral("V1"), QStringLiteral("E10")));
        QCOMPARE(entry.id, QStringLiteral("a"));
        // The lookup may return before its tracking call is recorded, so the count is polled
        // instead of read once.
        QTRY_COMPARE(p.functions->callsTo(QStringLiteral("trackRepairLookup")).size(), 1);
        QCOMPARE(p.functions->callsTo(QStringLiteral("trackRepairLookup")).first().data,
                 (QVariantMap{{QStringLiteral("vehicleCategory"), QStringLiteral("E_SCOOTER")},
                              {QStringLiteral("brand"), QStringLiteral("Voltaro")},
                              {QStringLiteral("model"), QStringLiteral("V1")},
                              {QStringLiteral("errorCode"), QStringLiteral("E10")}}));
        // A stored hit must not reach the server lookup as well, which could start research for a
        // code that is already known.
        QVERIFY(p.functions->callsTo(QStringLiteral("getRepairLookup")).isEmpty());
    }

    void failingTrackingChangesNothing()
    {
        store(QStringLiteral("a"), storedEntry(QStringLiteral("Voltaro"), QStringLiteral("V1"), QStringLiteral("E10")));
        // With a stored hit the tracking call is the one function call made, so the armed failure
        // lands on it and not on a lookup.
        p.functions->failNext(BackendCode::Internal);
        const RepairEntry entry = awaitTask(repo.lookupErrorCode(VehicleCategory::eScooter, QStringLiteral("Voltaro"),
                                                                 QStringLiteral("V1"), QStringLiteral("E10")));
        QCOMPARE(entry.title, QStringLiteral("Kommunikationsfehler"));
    }

    void exactComparisonAsksTheServer()
    {
        store(QStringLiteral("a"), storedEntry(QStringLiteral("Voltaro"), QStringLiteral("V1"), QStringLiteral("E10")));
        // The answer has the shape of research under way: the id of the request together with the
        // pending flag.
        p.functions->setHandler(QStringLiteral("getRepairLookup"), LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) {
                                    return QVariant(QVariantMap{{QStringLiteral("id"), QStringLiteral("req1")},
                                                                {QStringLiteral("lookupPending"), true}});
                                }));
        // Differs from the stored brand by the small "v" alone. The stored entry is therefore
        // passed over and the server is asked.
        const RepairEntry entry = awaitTask(repo.lookupErrorCode(VehicleCategory::eScooter, QStringLiteral("voltaro"),
                                                                 QStringLiteral("V1"), QStringLiteral("E10")));
        QVERIFY(entry.lookupPending);
        // The request id is taken from the answer's "id", and this is the value that
        // observeLookupRequest listens on.
        QCOMPARE(entry.lookupRequestId, std::optional<QString>(QStringLiteral("req1")));
    }

    void serverAnswers_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<bool>("invalid");
        QTest::addColumn<QString>("id");
        QTest::newRow("not a dictionary") << QVariant(QStringLiteral("ok")) << true << QString();
        QTest::newRow("nothing") << QVariant() << true << QString();
        // A dictionary without an id is no error at this level: the entry comes back with an empty
        // id, and the caller decides what to make of it.
        QTest::newRow("without id") << QVariant(QVariantMap{{QStringLiteral("title"), QStringLiteral("T")}}) << false << QString();
        QTest::newRow("finished entry") << QVariant(QVariantMap{{QStringLiteral("id"), QStringLiteral("n1")}}) << false
                                        << QStringLiteral("n1");
    }

    void serverAnswers()
    {
        QFETCH(QVariant, answer);
        QFETCH(bool, invalid);
        QFETCH(QString, id);
        // The answer is captured by value, because the handler stays registered after this
        // function's locals are gone.
        p.functions->setHandler(QStringLiteral("getRepairLookup"),
                                LocalFunctions::PlainHandler([answer](const QVariantMap &, const CallContext &) { return answer; }));
        // No document is stored in this case, so the lookup finds nothing and goes on to the
        // server.
        TaskProbe<RepairEntry> probe(repo.lookupErrorCode(VehicleCategory::eBike, QStringLiteral("K"), QStringLiteral("T"),
                                                          QStringLiteral("1")));
        QVERIFY(probe.waitDone());
        QCOMPARE(probe.failed(), invalid);
        if (invalid) {
            // Reading the value of a failed task throws its exception again, which lets the case
            // check the type. It has to return here, as there is no entry to compare.
            QVERIFY_THROWS_EXCEPTION(RepairRepositoryError, probe.value());
            return;
        }
        QCOMPARE(probe.value().id, id);
    }

    void databaseFailureSkipsTheServer()
    {
        // Only reads of the entries collection fail; the functions backend stays reachable, so a
        // wrong fallback to the server would be recorded.
        p.database->injectFailure(DatabaseOperation::Read, QStringLiteral("repairEntries"), BackendCode::Unavailable);
        TaskProbe<RepairEntry> probe(repo.lookupErrorCode(VehicleCategory::eBike, QStringLiteral("K"), QStringLiteral("T"),
                                                          QStringLiteral("1")));
        QVERIFY(probe.waitDone());
        QVERIFY(probe.failed());
        // A failed read is not the same as "not stored". Treating it so would send known codes to
        // the server whenever the database is unreachable.
        QVERIFY(p.functions->callsTo(QStringLiteral("getRepairLookup")).isEmpty());
    }

    void getRepairEntryOfAMissingDocumentIsNone()
    {
        // A missing document gives an empty optional and no exception, so callers have to test the
        // result before they read it.
        QVERIFY(!awaitTask(repo.getRepairEntry(QStringLiteral("nope"))));
        store(QStringLiteral("a"), storedEntry(QStringLiteral("Voltaro"), QStringLiteral("V1"), QStringLiteral("E10")));
        QCOMPARE(awaitTask(repo.getRepairEntry(QStringLiteral("a")))->brand, QStringLiteral("Voltaro"));
    }

    void listenerWaitsForTheRequestAndReportsItsLoss()
    {
        QList<QVariantMap> updates;
        int errors = 0;
        // The callbacks hold references to the two locals above. These are declared before the
        // registration and so outlive it.
        ListenerRegistration registration = repo.observeLookupRequest(
            QStringLiteral("req1"), [&updates](const QVariantMap &request) { updates.append(request); },
            [&errors](const BackendError &) { ++errors; });
        // The request document does not exist yet. The wait gives a wrong first update, such as an
        // empty map, time to arrive.
        QTest::qWait(20);
        QVERIFY(updates.isEmpty());
        awaitTask(p.database->set(DocumentPath(QStringLiteral("repairLookupRequests"), QStringLiteral("req1")),
                                  {{QStringLiteral("status"), QStringLiteral("queued")}}));
        QTRY_COMPARE(updates.size(), 1);
        QCOMPARE(updates.first().value(QStringLiteral("status")).toString(), QStringLiteral("queued"));
        // The path is collection and document, so the failure hits this one listener. It has to
        // arrive through the error callback and not as another update.
        p.database->failListeners(QStringLiteral("repairLookupRequests/req1"), BackendCode::PermissionDenied);
        QTRY_COMPARE(errors, 1);
    }
};

QUILLMERE_TEST_MAIN(RepairRepositoryTest)

#include "RepairRepositoryTest.moc"
