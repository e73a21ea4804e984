// The embedded backend's repair functions: stored hits, research requests completed from the
// knowledge base on the server's clock, refusals, the write rules and the first-start seed.
#include "TestRunner.h"

#include "localserver/LocalRepairFunctions.h"

#include "backend/BackendError.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFunctions.h"
#include "backend/local/RuledDocumentDatabase.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QTest>

namespace {

QVariantMap lookupOf(const QString &brand, const QString &model, const QString &code,
                     const QString &category = QStringLiteral("E_SCOOTER"))
{
    return {{QStringLiteral("vehicleCategory"), category},
            {QStringLiteral("brand"), brand},
            {QStringLiteral("model"), model},
            {QStringLiteral("errorCode"), code}};
}

// The one entry written before each test. It is marked as verified on purpose, because the
// research test copies its knowledge to another model and has to see that the mark does not travel
// with it.
QVariantMap knownEntry()
{
    return {{QStringLiteral("vehicleCategory"), QStringLiteral("E_SCOOTER")},
            {QStringLiteral("brand"), QStringLiteral("Voltaro")},
            {QStringLiteral("model"), QStringLiteral("V1")},
            {QStringLiteral("errorCode"), QStringLiteral("E10")},
            {QStringLiteral("title"), QStringLiteral("Kommunikationsfehler")},
            {QStringLiteral("solutionSteps"), QVariantList{QStringLiteral("Stecker prüfen")}},
            {QStringLiteral("communityVerified"), true}};
}

} // namespace

// Each test calls the server functions by name, as a client would, and then reads the stored
// documents directly to see what the call left behind. Research depends on the test clock, so a
// request stays queued until a test advances the clock by the full delay. The finished state is
// then polled, since it arrives through the event loop.
class LocalRepairFunctionsTest : public QObject
{
    Q_OBJECT

private:
    // Replaced as a whole by init(), so accounts, documents and clock time of one test do not
    // reach the next. The functions are registered on the objects it points to and must be
    // registered again after each install.
    TestPlatform p;

    // Serves calls that are expected to succeed. An answer that is not a map turns into an empty
    // one, so the comparisons on its values fail. Refusals go through TaskProbe instead, which
    // gives access to the error.
    QVariantMap call(const QString &name, const QVariantMap &request)
    {
        return awaitTask(p.functions->call(name, request)).toMap();
    }

    DocumentSnapshot document(const QString &path)
    {
        return awaitTask(p.database->getDocument(DocumentPath::parse(path)));
    }

private Q_SLOTS:
    // Qt Test runs this before each test and each data row. The functions must be registered
    // before a test calls them by name.
    void init()
    {
        p = TestPlatform::install();
        registerLocalRepairFunctions(*p.functions, *p.database, *p.clock);
        // Creating the account also signs it in: tests read currentAccount() without a separate
        // sign-in, and the refusal test has to sign out to get an anonymous caller.
        awaitTask(p.auth->createAccount(QStringLiteral("mara@example.com"), QStringLiteral("secret-123")));
        awaitTask(p.database->set(DocumentPath(QStringLiteral("repairEntries"), QStringLiteral("known")), knownEntry()));
    }

    // Runs after failed tests too. Moving the clock by the whole delay makes a request that a test
    // left queued come due before the next init() replaces the platform.
    void cleanup() { p.clock->advance(LocalRepair::researchDelayMs); }

    void storedEntryIsAnsweredAtOnce()
    {
        const QVariantMap answer = call(QStringLiteral("getRepairLookup"),
                                        lookupOf(QStringLiteral("Voltaro"), QStringLiteral("V1"), QStringLiteral("E10")));
        QCOMPARE(answer.value(QStringLiteral("id")).toString(), QStringLiteral("known"));
        // A missing flag also reads as false here, so the check holds whether the stored answer
        // omits lookupPending or carries it as false.
        QVERIFY(!answer.value(QStringLiteral("lookupPending")).toBool());
    }

    // Only V1 has a stored entry, so asking for V3 starts research. Brand and code match that
    // entry apart from letter case, which is enough to produce a new entry for V3.
    void researchFindsTheCodeOfAnotherModel()
    {
        const QVariantMap answer = call(QStringLiteral("getRepairLookup"),
                                        lookupOf(QStringLiteral("voltaro"), QStringLiteral("V3"), QStringLiteral("e10")));
        QVERIFY(answer.value(QStringLiteral("lookupPending")).toBool());
        const QString requestId = answer.value(QStringLiteral("id")).toString();
        QCOMPARE(document(QStringLiteral("repairLookupRequests/") + requestId).data.value(QStringLiteral("status")).toString(),
                 QStringLiteral("queued"));
        // The same vehicle and code asked by another rider joins the running request, and that rider
        // becomes one of the askers who may follow it.
        const QString mara = p.auth->currentAccount()->uid;
        p.auth->signOut();
        const QString nils = awaitTask(p.auth->createAccount(QStringLiteral("nils@example.com"), QStringLiteral("secret-123"))).uid;
        // Brand, model and code all differ in letter case from the first request (voltaro, V3,
        // e10), yet the same id comes back, so requests are matched without regard to case.
        QCOMPARE(call(QStringLiteral("getRepairLookup"), lookupOf(QStringLiteral("Voltaro"), QStringLiteral("v3"), QStringLiteral("E10")))
                     .value(QStringLiteral("id")).toString(),
                 requestId);
        const QVariantMap request = document(QStringLiteral("repairLookupRequests/") + requestId).data;
        // The list keeps the order of asking, while requesterUid stays with the first asker. The
        // extra parentheses stop the macro from splitting its arguments at the comma inside the
        // braces.
        QCOMPARE(request.value(QStringLiteral("requesterUids")).toList(), (QVariantList{mara, nils}));
        QCOMPARE(request.value(QStringLiteral("requesterUid")).toString(), mara);

        p.clock->advance(LocalRepair::researchDelayMs);
        QTRY_COMPARE(document(QStringLiteral("repairLookupRequests/") + requestId).data.value(QStringLiteral("status")).toString(),
                     QStringLiteral("complete"));
        const QString resultId =
            document(QStringLiteral("repairLookupRequests/") + requestId).data.value(QStringLiteral("resultEntryId")).toString();
        const QVariantMap entry = document(QStringLiteral("repairEntries/") + resultId).data;
        // The new entry carries the model as first asked, neither the V1 of its source nor the v3
        // of the second rider.
        QCOMPARE(entry.value(QStringLiteral("model")).toString(), QStringLiteral("V3"));
        QCOMPARE(entry.value(QStringLiteral("title")).toString(), QStringLiteral("Kommunikationsfehler"));
        QCOMPARE(entry.value(QStringLiteral("communityVerified")).toBool(), false);
        // The clock has not moved since the advance above, so the stamp can be compared exactly.
        QCOMPARE(entry.value(QStringLiteral("researchedAtEpochMillis")).toLongLong(), p.clock->nowMs());
    }

    void researchWithoutKnowledgeFindsNothing()
    {
        const QString requestId = call(QStringLiteral("getRepairLookup"),
                                       lookupOf(QStringLiteral("Voltaro"), QStringLiteral("V1"), QStringLiteral("E99")))
                                      .value(QStringLiteral("id")).toString();
        // Stops one millisecond short of the delay. The short wait lets the event loop run, so a
        // request finished too early would show up before the last millisecond is added.
        p.clock->advance(LocalRepair::researchDelayMs - 1);
        QTest::qWait(10);
        QCOMPARE(document(QStringLiteral("repairLookupRequests/") + requestId).data.value(QStringLiteral("status")).toString(),
                 QStringLiteral("queued"));
        p.clock->advance(1);
        QTRY_COMPARE(document(QStringLiteral("repairLookupRequests/") + requestId).data.value(QStringLiteral("status")).toString(),
                     QStringLiteral("not_found"));
    }

    void refusesBadCalls_data()
    {
        QTest::addColumn<QVariantMap>("request");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("code");
        // The lookup itself is valid and matches the stored entry, which leaves the missing
        // account as the only reason to refuse.
        QTest::newRow("nobody signed in") << lookupOf(QStringLiteral("Voltaro"), QStringLiteral("V1"), QStringLiteral("E10")) << false
                                          << int(BackendCode::Unauthenticated);
        // The category must match its stored spelling exactly; unlike brand, model and code, it is
        // not accepted in another letter case.
        QTest::newRow("unknown category") << lookupOf(QStringLiteral("Voltaro"), QStringLiteral("V1"), QStringLiteral("E10"),
                                                      QStringLiteral("e_scooter"))
                                          << true << int(BackendCode::InvalidArgument);
        // Two blanks are not an empty string, so this row needs the check to look past white
        // space.
        QTest::newRow("blank code") << lookupOf(QStringLiteral("Voltaro"), QStringLiteral("V1"), QStringLiteral("  ")) << true
                                    << int(BackendCode::InvalidArgument);
        QTest::newRow("overlong brand") << lookupOf(QString(81, QLatin1Char('x')), QStringLiteral("V1"), QStringLiteral("E1")) << true
                                        << int(BackendCode::InvalidArgument);
    }

    // Both functions must refuse each row with the same code. The probe's value() rethrows the
    // task's error, so QFAIL is reached only when a call was accepted.
    void refusesBadCalls()
    {
        QFETCH(QVariantMap, request);
        QFETCH(bool, signedIn);
        QFETCH(int, code);
        if (!signedIn)
            p.auth->signOut();
        for (const QString &name : {QStringLiteral("getRepairLookup"), QStringLiteral("trackRepairLookup")}) {
            TaskProbe<QVariant> probe(p.functions->call(name, request));
            QVERIFY(probe.waitDone());
            try {
                probe.value();
                QFAIL("the call was accepted");
            } catch (const BackendError &error) {
                QCOMPARE(error.code(), code);
            }
        }
    }

    // The stored entry starts without a lookupCount, so a missing counter counts as zero and two
    // calls bring it to 2.
    void trackingCountsLookups()
    {
        call(QStringLiteral("trackRepairLookup"), lookupOf(QStringLiteral("Voltaro"), QStringLiteral("V1"), QStringLiteral("E10")));
        call(QStringLiteral("trackRepairLookup"), lookupOf(QStringLiteral("Voltaro"), QStringLiteral("V1"), QStringLiteral("E10")));
        QCOMPARE(document(QStringLiteral("repairEntries/known")).data.value(QStringLiteral("lookupCount")).toLongLong(), 2);
    }

    void ridersCannotWriteTheKnowledgeBase()
    {
        // The rules wrapper takes ownership of this separate database, and inner is null after the
        // move. The wrapper shares the platform's auth, where an account is signed in, so the
        // refusals below are not due to a missing sign-in.
        auto inner = std::make_unique<LocalDocumentDatabase>(*p.clock);
        RuledDocumentDatabase rules(std::move(inner), *p.auth);
        registerLocalRepairRules(rules);
        for (const QString &path : {QStringLiteral("repairEntries/mine"), QStringLiteral("repairLookupRequests/mine")}) {
            TaskProbe<void> probe(rules.set(DocumentPath::parse(path), {{QStringLiteral("status"), QStringLiteral("complete")}}));
            QVERIFY(probe.waitDone());
            QVERIFY(probe.failed());
        }
        // The counter-check: a write outside the two repair collections passes, so the refusals
        // come from the repair rules and not from a wrapper that blocks everything.
        TaskProbe<void> other(rules.set(DocumentPath::parse(QStringLiteral("users/mara")), {{QStringLiteral("bio"), QStringLiteral("hi")}}));
        QVERIFY(other.waitDone());
        QVERIFY(!other.failed());
    }

    // The store already holds the entry from init(), which does not stop the first seeding and is
    // included in both counts.
    void seedFillsAFreshStoreOnce()
    {
        seedLocalRepairKnowledgeBase(*p.database, *p.clock);
        const Query all{CollectionPath(QStringLiteral("repairEntries"))};
        // Seeding is not awaited by its caller, so the test polls until the entries have arrived.
        QTRY_VERIFY(awaitTask(p.database->getDocuments(all)).size() > 20);
        const qsizetype seeded = awaitTask(p.database->getDocuments(all)).size();
        // Removing one seeded entry makes a second seeding visible: if it filled the store again,
        // the count would return to its old value instead of staying one lower.
        awaitTask(p.database->deleteDocument(DocumentPath(QStringLiteral("repairEntries"), QStringLiteral("voltaro-v1-e10"))));
        seedLocalRepairKnowledgeBase(*p.database, *p.clock);
        // Nothing is expected to happen, so there is no state to poll for; the wait gives an
        // unwanted second seeding time to write.
        QTest::qWait(50);
        QCOMPARE(awaitTask(p.database->getDocuments(all)).size(), seeded - 1);
    }
};

QUILLMERE_TEST_MAIN(LocalRepairFunctionsTest)

#include "LocalRepairFunctionsTest.moc"
