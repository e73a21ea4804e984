/*
 * Checks what the repository puts on the wire and what it hands back. A test scripts the answer or
 * failure of a server function by name, awaits one repository call and then looks at the recorded
 * request. The backend keeps a record of the calls, so the data can be compared after the task has
 * ended. No store or viewer is involved, which leaves expiry and error texts out of these tests.
 */
#include "StoryFixtures.h"
#include "stories/StoryRepository.h"
#include "TestRunner.h"

#include "Platform.h"
#include "backend/BackendError.h"
#include "backend/local/LocalFunctions.h"
#include "testing/TaskProbe.h"

#include <QTest>

using namespace storyfixtures;

// The requests the repository sends and what it makes of the answers and failures.
class StoryRepositoryTest : public QObject
{
    Q_OBJECT

    TestPlatform p;

    // Ends the process on a wrong count, because QCOMPARE returns without a value and so cannot be
    // used in a function that returns one.
    RecordedCall onlyCallTo(const QString &name)
    {
        const QList<RecordedCall> calls = p.functions->callsTo(name);
        if (calls.size() != 1)
            qFatal("expected one call to %s, saw %d", qPrintable(name), int(calls.size()));
        return calls.first();
    }

    // A null answer is enough for calls whose result is not looked at, and it shows that the
    // repository accepts one.
    static void answerNull(TestPlatform &platform, const QString &name)
    {
        platform.functions->setHandler(name, LocalFunctions::PlainHandler(
                                                 [](const QVariantMap &, const CallContext &) { return QVariant(); }));
    }

private Q_SLOTS:
    void init()
    {
        p = TestPlatform::install();
        createRider(p, QStringLiteral("lena"));
    }

    void cleanup()
    {
        settle();
        Platform::uninstall();
    }

    void listingSendsNoDataAndReadsTheStories()
    {
        // Expiries of 10 and 20 ms after 1970 are long past, yet both stories come back: the
        // repository does not filter by expiry.
        answerList(p, {storyEntry(QStringLiteral("a"), QStringLiteral("mara"), 10),
                       storyEntry(QStringLiteral("b"), QStringLiteral("jo"), 20)});
        const QList<RideStory> stories = awaitTask(StoryRepository().list());
        QCOMPARE(stories.size(), 2);
        QCOMPARE(stories.at(1).id, QStringLiteral("b"));
        const RecordedCall call = onlyCallTo(QStringLiteral("listStories"));
        QVERIFY(call.data.isEmpty());
        QCOMPARE(call.timeoutMs, Functions::defaultTimeoutMs);
    }

    void requestKeysAreExactlyTheFunctionsKeys()
    {
        for (const QString &name : {QStringLiteral("deleteStory"), QStringLiteral("submitContentReport"),
                                    QStringLiteral("publishStory")})
            answerNull(p, name);
        awaitTask(StoryRepository().remove(QStringLiteral("s1")));
        awaitTask(StoryRepository().report(QStringLiteral("s2"), QStringLiteral("Belästigung")));
        // Ten bytes, three full groups of three and one left over, so the Base64 text has 16
        // characters and ends in "==". The first group gives "/9j/", whose slashes tell the
        // standard alphabet from the URL one.
        awaitTask(StoryRepository().publish(QByteArray("\xFF\xD8\xFF\xE0 jpeg!"), QStringLiteral("uid-1")));

        // Comparing whole maps also catches a key too many, not just a missing or wrong one.
        QCOMPARE(onlyCallTo(QStringLiteral("deleteStory")).data, QVariantMap({{QStringLiteral("id"), QStringLiteral("s1")}}));
        QCOMPARE(onlyCallTo(QStringLiteral("submitContentReport")).data,
                 QVariantMap({{QStringLiteral("targetType"), QStringLiteral("story")},
                              {QStringLiteral("targetId"), QStringLiteral("s2")},
                              {QStringLiteral("reason"), QStringLiteral("Belästigung")}}));
        const QVariantMap publish = onlyCallTo(QStringLiteral("publishStory")).data;
        // The keys of a QVariantMap come sorted, so this list is alphabetical whatever the order
        // of insertion.
        QCOMPARE(publish.keys(), QStringList({QStringLiteral("expectedUid"), QStringLiteral("imageBase64")}));
        QCOMPARE(publish.value(QStringLiteral("expectedUid")), QVariant(QStringLiteral("uid-1")));
        // Standard Base64 with its fill, as text and without line breaks.
        QCOMPARE(publish.value(QStringLiteral("imageBase64")).typeId(), QMetaType::QString);
        QCOMPARE(publish.value(QStringLiteral("imageBase64")).toString(), QStringLiteral("/9j/4CBqcGVnIQ=="));
    }

    void failuresReachTheCallerUnchanged()
    {
        p.functions->failNext(BackendCode::Unavailable);
        // Caught by hand because the code is compared too; the second failure below is only
        // checked for its type.
        try {
            awaitTask(StoryRepository().list());
            QFAIL("the failure was swallowed");
        } catch (const BackendError &error) {
            QCOMPARE(error.code(), int(BackendCode::Unavailable));
        }
        p.functions->failNext(BackendCode::PermissionDenied);
        QVERIFY_THROWS_EXCEPTION(BackendError, awaitTask(StoryRepository().remove(QStringLiteral("s1"))));
    }
};

QUILLMERE_TEST_GUILESS_MAIN(StoryRepositoryTest)
#include "StoryRepositoryTest.moc"
