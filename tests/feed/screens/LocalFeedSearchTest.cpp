/*
 * Runs the search function against a small stored feed: two posts by one author and two shorts by
 * another, with one item of each kind that must stay out of the answers. init() rebuilds platform,
 * session and items before each test run, and search() turns an answer into "collection:id"
 * strings, so a comparison checks the hits and their order together. The expected lists therefore
 * depend on the texts and authors stored in init(), and a changed text there can break rows
 * further down.
 */
#include "ScreenFixtures.h"
#include "TestRunner.h"

#include "data/localserver/LocalFeedSearch.h"

#include "Platform.h"
#include "backend/BackendError.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFunctions.h"
#include "testing/TaskProbe.h"

#include <QTest>

using namespace screenfixtures;

// "searchCommunityFeed" on the embedded backend: what it finds, what it never shows, and who may ask.
class LocalFeedSearchTest : public QObject
{
    Q_OBJECT

    TestPlatform p;
    QString me;

    // A call that times out or is refused gives the single entry "failed", which has no colon and
    // so can't be mistaken for a hit or for an empty result.
    QStringList search(const QString &query)
    {
        TaskProbe<QVariant> call(p.functions->call(QStringLiteral("searchCommunityFeed"), QVariantMap{{"query", query}}));
        if (!call.waitDone() || call.failed())
            return {QStringLiteral("failed")};
        QStringList hits;
        for (const QVariant &row : call.value().toMap().value(QStringLiteral("results")).toList()) {
            const QVariantMap map = row.toMap();
            hits.append(map.value("collection").toString() + QLatin1Char(':') + map.value("id").toString());
        }
        return hits;
    }

private Q_SLOTS:
    void init()
    {
        p = TestPlatform::install();
        registerFunctions(p);
        me = signInRider(p, QStringLiteral("lena"));
        storePost(p, QStringLiteral("p1"), 3, QStringLiteral("mara"), {{"text", "Simson-Treffen am #Stausee"}});
        // Shares the word "Simson" with p1, so the "simso" row would show two hits if hidden posts
        // got through.
        storePost(p, QStringLiteral("hidden"), 2, QStringLiteral("mara"),
                  {{"text", "Simson verkauft"}, {"isHiddenByModerator", true}});
        storeShort(p, QStringLiteral("s1"), 2, QStringLiteral("jo"), {{"caption", "Ausfahrt zum Stausee"}});
        // The extra values replace the fixture's "ready" status. The caption begins with
        // "Stausee", so the hashtag row covers this short as well.
        storeShort(p, QStringLiteral("busy"), 1, QStringLiteral("jo"),
                   {{"caption", "Stausee im Nebel"}, {"processingStatus", "processing"}});
    }

    void cleanup()
    {
        settle();
        Platform::uninstall();
    }

    void findsByWordPrefix_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("a word's beginning in a post") << "simso" << QStringList{"posts:p1"};
        // The short comes first although the post is newer (3 against 2), so creation time alone
        // doesn't set this order.
        QTest::newRow("a hashtag with or without its sign")
            << "#stausee" << QStringList{"shorts:s1", "posts:p1"};
        // s1 has "Stausee" but no word beginning with "treffen", so one matching word isn't
        // enough.
        QTest::newRow("every word must begin a word") << "treffen stau" << QStringList{"posts:p1"};
        QTest::newRow("the middle of a word is no hit") << "tausee" << QStringList{};
        // QTest runs a data function before init(), so the uid isn't known yet; "ME" holds its
        // place until the test itself runs.
        QTest::newRow("a username") << "len" << QStringList{"users:" "ME"};
        // The fixture derives the username from the author's uid: "jo" becomes "jo_rides".
        QTest::newRow("an author's username finds the items") << "jo_rid" << QStringList{"shorts:s1"};
        QTest::newRow("only spaces find nothing") << "   " << QStringList{};
    }

    void findsByWordPrefix()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        // Replaces every "ME" in capitals, so no other expected id may contain these letters.
        expected.replaceInStrings(QStringLiteral("ME"), me);
        QCOMPARE(search(query), expected);
    }

    void neverShowsHiddenOrUnfinishedItems()
    {
        QCOMPARE(search(QStringLiteral("verkauft")), QStringList{});
        QCOMPARE(search(QStringLiteral("nebel")), QStringList{});
    }

    void answersAtMostTheLimit()
    {
        for (int i = 0; i < LocalFeedSearch::maxResults + 5; ++i)
            storePost(p, QStringLiteral("many%1").arg(i), 10 + i, QStringLiteral("mara"), {{"text", "Ladestation"}});
        QCOMPARE(search(QStringLiteral("lade")).size(), LocalFeedSearch::maxResults);
    }

    void refusesSignedOutCallersAndBadRequests()
    {
        // Asked while still signed in, so the refusal comes from the number given as query and not
        // from a lacking session.
        TaskProbe<QVariant> noQuery(p.functions->call(QStringLiteral("searchCommunityFeed"), QVariantMap{{"query", 3}}));
        QVERIFY(noQuery.waitDone());
        QVERIFY(noQuery.failed());
        p.auth->signOut();
        QCOMPARE(search(QStringLiteral("simson")), QStringList{QStringLiteral("failed")});
    }
};

QUILLMERE_TEST_MAIN(LocalFeedSearchTest)
#include "LocalFeedSearchTest.moc"
