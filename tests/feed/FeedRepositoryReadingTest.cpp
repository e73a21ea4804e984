/*
 * Runs the read side of FeedRepository against the platform that TestPlatform installs: paging,
 * the merged feed, reads by author, comment threads and processing checks. A test stores documents
 * through the fixtures, awaits a repository task and compares the result, mostly as ids in order.
 * The handle p and the repository work on the same database and functions, so a failure or handler
 * set through p surfaces in the repository's answer. Some tests use an injected failure as a
 * tripwire, where success proves that the read was not made.
 */
#include "FeedFixtures.h"
#include "TestRunner.h"

#include "data/repository/FeedRepository.h"

#include "backend/DocumentDatabase.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalFunctions.h"
#include "testing/TaskProbe.h"

#include <QSet>
#include <QTest>

using namespace feedfixtures;

class FeedRepositoryReadingTest : public QObject
{
    Q_OBJECT

    TestPlatform p;
    // Built once with the test object, before the first init, so the tests rely on it reaching
    // whichever platform is installed when a method is called.
    FeedRepository repo;

    // Takes both time and id from the last item, because the time alone cannot tell apart items of
    // the same moment. The page must not be empty, as last() needs an element.
    static FeedCursor cursorAfter(const QList<FeedItem> &page)
    {
        return FeedCursor{page.last().createdAtEpochMillis(), page.last().id()};
    }

private Q_SLOTS:
    // Qt Test calls init and cleanup around every test function and every data row, so stored
    // documents and injected failures belong to one run.
    void init() { p = TestPlatform::install(); }
    void cleanup() { Platform::uninstall(); }

    void pagingNeverSkipsItemsThatShareATimeStamp()
    {
        // Seven videos, five of them at the same moment, read two at a time.
        const QStringList sameTime{"a", "b", "c", "d", "e"};
        for (const QString &id : sameTime)
            store(p, video(id, 5000));
        store(p, video("newest", 9000));
        store(p, video("oldest", 1000));

        QStringList seen;
        // Left empty for the first read, which starts at the newest item.
        std::optional<FeedCursor> cursor;
        // Seven items in pages of two take four reads: newest e, d c, b a, oldest. The limit of
        // ten only ends the loop if the cursor stops advancing.
        for (int round = 0; round < 10; ++round) {
            const QList<FeedItem> page = awaitTask(repo.getVideos(2, cursor));
            seen += idsOf(page);
            // A short page is the last one. Leaving here also keeps an empty page away from
            // cursorAfter.
            if (page.size() < 2)
                break;
            cursor = cursorAfter(page);
        }
        // Items with equal times come in descending id order, so the cursor's id marks an exact
        // place inside the run at 5000.
        QCOMPARE(seen, (QStringList{"newest", "e", "d", "c", "b", "a", "oldest"}));
    }

    void aCursorWithoutIdReadsStrictlyOlderItems()
    {
        store(p, video("x", 5000));
        store(p, video("y", 4000));
        // With no id to break the tie, everything at exactly 5000 is left out: "x" is dropped and
        // only "y" at 4000 remains.
        const QList<FeedItem> page = awaitTask(repo.getVideos(30, FeedCursor{5000, {}}));
        QCOMPARE(idsOf(page), QStringList{"y"});
        QVERIFY(page.first().isVideo());
    }

    void postsPageLikeVideos()
    {
        store(p, post("p1", 100));
        store(p, post("p2", 300));
        store(p, post("p3", 200));
        const QList<FeedItem> first = awaitTask(repo.getPosts(2));
        QCOMPARE(idsOf(first), (QStringList{"p2", "p3"}));
        QVERIFY(first.first().isPost());
        // The cursor is time 200 with id "p3", which leaves only "p1" at 100.
        QCOMPARE(idsOf(awaitTask(repo.getPosts(2, cursorAfter(first)))), QStringList{"p1"});
    }

    void theMergedFeedPutsVideosFirstAtEqualTimes()
    {
        store(p, post("p", 500));
        store(p, video("v", 500));
        store(p, video("older", 100));
        store(p, post("newer", 900));
        const QList<FeedItem> feed = awaitTask(repo.getFeed(30));
        // "v" and "p" tie at 500 and the video goes first; the other two are placed by time alone.
        QCOMPARE(idsOf(feed), (QStringList{"newer", "v", "p", "older"}));
        QVERIFY(feed.at(1).isVideo() && feed.at(2).isPost());
    }

    void aFailedHalfFailsTheMergedFeed()
    {
        store(p, video("v", 1));
        // Only the posts half fails. The stored video must not come back as a partial feed, since
        // a caller could not tell that from a feed without posts.
        p.database->injectFailure(DatabaseOperation::Read, "posts", BackendCode::Unavailable);
        QVERIFY_THROWS_EXCEPTION(BackendError, awaitTask(repo.getFeed(30)));
    }

    void followingWithNoAuthorsMakesNoQuery()
    {
        // A tripwire: a query on "shorts" would fail and throw out of awaitTask, so an empty
        // result shows that the empty author set was answered without one.
        p.database->injectFailure(DatabaseOperation::Read, "shorts", BackendCode::Unavailable);
        QVERIFY(awaitTask(repo.getFollowingVideos({}, 30)).isEmpty());
    }

    void followingReadsInChunksOfThirtyAndKeepsTheNewest()
    {
        QSet<QString> authors;
        for (int i = 0; i < 45; ++i) {
            // Padding to two digits makes text order equal number order, u00 to u44; unpadded,
            // "u5" would sort after "u44".
            const QString uid = QStringLiteral("u%1").arg(i, 2, 10, QLatin1Char('0'));
            authors.insert(uid);
            store(p, video("v" + uid, 1000 + i, uid));
            store(p, video("w" + uid, 10 + i, uid)); // older than every "v"
        }
        // Newer than all the others but by an author who is not followed, so it would come first
        // if the author filter let it through.
        store(p, video("stranger", 99999, "nobody"));

        // The local database refuses "in" with more than 30 values, so a result at all shows the
        // chunks; the last author sorts into the second chunk.
        const QList<FeedItem> videos = awaitTask(repo.getFollowingVideos(authors, 30));
        // The "v" videos run from 1000 to 1044, so the newest thirty are 1044 down to 1015, vu44
        // to vu15. In sorted order they span both chunks, u00 to u29 and u30 to u44, so the limit
        // has to apply to the merged result.
        QCOMPARE(videos.size(), 30);
        QCOMPARE(videos.first().id(), QStringLiteral("vu44"));
        QCOMPARE(videos.last().id(), QStringLiteral("vu15"));

        const QList<FeedItem> two = awaitTask(repo.getFollowingVideos({"u00", "u44"}, 30));
        // The times are 1044, 1000, 54 and 10, so the order follows time across authors and does
        // not group by author.
        QCOMPARE(idsOf(two), (QStringList{"vu44", "vu00", "wu44", "wu00"}));
    }

    void aFailingChunkFailsTheFollowingRead()
    {
        QSet<QString> authors;
        // One author more than a single "in" query takes, so the read needs a second chunk.
        for (int i = 0; i < 31; ++i)
            authors.insert(QStringLiteral("u%1").arg(i));
        p.database->injectFailure(DatabaseOperation::Read, "shorts", BackendCode::Unavailable);
        QVERIFY_THROWS_EXCEPTION(BackendError, awaitTask(repo.getFollowingVideos(authors, 30)));
    }

    void ownShortsIncludeVisibleReservations()
    {
        const QString me = signIn(p);
        ShortVideo published = video("s1", 100, me);
        store(p, published);
        store(p, video("s2", 300, me));
        store(p, video("theirs", 200, "other"));

        // Shares the id "s1" with the published video but has another time and caption, which
        // shows below which of the two is returned.
        ShortVideo draft = video("s1", 150, me);
        draft.caption = QStringLiteral("provisional");
        draft.processingStatus = ProcessingStatus::ready; // the reservation's status wins
        const auto reserve = [&](const QString &docId, const QVariantMap &fields) {
            awaitTask(p.database->set(DocumentPath("shortUploadReservations", docId), fields));
        };
        reserve("s1", {{"ownerUid", me}, {"status", "processing"}, {"shortData", draft.asFirestoreData()}});
        // Without a "shortId" the entry takes the reservation's document id, so it is listed as
        // "r-failed" and not as "x".
        reserve("r-failed", {{"ownerUid", me}, {"status", "failed"}, {"shortData", video("x", 50, me).asFirestoreData()}});
        // The status "reserved" keeps this one out of the list, and the next is skipped because
        // its "shortData" is text instead of a map.
        reserve("r-reserved", {{"ownerUid", me}, {"status", "reserved"}, {"shortData", video("y", 60, me).asFirestoreData()}});
        reserve("r-nomap", {{"ownerUid", me}, {"status", "processing"}, {"shortData", "text"}});
        // A "shortId" field takes precedence over the document id, so this appears as "s9".
        reserve("r-named", {{"ownerUid", me}, {"status", "processing"}, {"shortId", "s9"},
                            {"shortData", video("ignored", 400, me).asFirestoreData()}});

        const QList<ShortVideo> mine = awaitTask(repo.getShortsByAuthor(me));
        QStringList ids;
        for (const ShortVideo &v : mine)
            ids.append(v.id);
        // Published and reserved shorts are sorted together, newest first: 400, 300, then "s1",
        // then 50. "s1" appears once, with the reservation's caption in place of the published
        // one.
        QCOMPARE(ids, (QStringList{"s9", "s2", "s1", "r-failed"}));
        QCOMPARE(mine.at(2).caption, QStringLiteral("provisional"));
        QCOMPARE(mine.at(2).processingStatus, ProcessingStatus::processing);
        QCOMPARE(mine.at(3).processingStatus, ProcessingStatus::failed);
    }

    void anotherRidersReservationsAreNeverRead()
    {
        signIn(p);
        store(p, video("pub", 1, "other"));
        awaitTask(p.database->set(DocumentPath("shortUploadReservations", "r"),
                                  {{"ownerUid", "other"}, {"status", "processing"},
                                   {"shortData", video("hidden", 2, "other").asFirestoreData()}}));
        // Another tripwire: reading reservations for an author other than the signed-in one would
        // fail the whole call.
        p.database->injectFailure(DatabaseOperation::Read, "shortUploadReservations", BackendCode::PermissionDenied);
        const QList<ShortVideo> theirs = awaitTask(repo.getShortsByAuthor("other"));
        QCOMPARE(theirs.size(), 1);
        QCOMPARE(theirs.first().id, QStringLiteral("pub"));
    }

    void postsByAuthorAreNewestFirst()
    {
        store(p, post("a", 1, "me"));
        store(p, post("b", 3, "me"));
        store(p, post("c", 2, "other"));
        const QList<Post> posts = awaitTask(repo.getPostsByAuthor("me"));
        // "c" lies between the two in time but has another author; "b" at 3 comes before "a" at 1.
        QCOMPARE(posts.size(), 2);
        QCOMPARE(posts.first().id, QStringLiteral("b"));
    }

    void aLongThreadShowsItsNewestHundredOldestFirst()
    {
        const FeedItem item = FeedItem::video(video("v", 1));
        for (int i = 0; i < 150; ++i) {
            QVariantMap extra;
            // One hidden comment lies inside the newest hundred, c050 to c149, and one outside, to
            // show the order of limiting and filtering.
            if (i == 149 || i == 10)
                extra.insert("isHiddenByModerator", true);
            if (i == 148)
                extra.insert("isHiddenByModerator", "yes"); // only a real flag hides
            storeComment(p, item, QStringLiteral("c%1").arg(i, 3, 10, QLatin1Char('0')), 1000 + i, extra);
        }
        const QList<Comment> comments = awaitTask(repo.getComments(item));
        // The hundred are taken first and hidden ones removed afterwards, so dropping c149 leaves
        // 99. Filtering first would have pulled in c049 and given 100.
        QCOMPARE(comments.size(), 99);
        QCOMPARE(comments.first().id, QStringLiteral("c050"));
        // c148 carries the text "yes" as its flag and still shows.
        QCOMPARE(comments.last().id, QStringLiteral("c148"));
        for (qsizetype i = 1; i < comments.size(); ++i)
            QVERIFY(comments.at(i - 1).createdAtEpochMillis < comments.at(i).createdAtEpochMillis);
    }

    void processingAnswersReadStrictly_data()
    {
        // Each row pairs a raw server answer with the two flags it must produce. Only a real
        // boolean true sets a flag; text, numbers and an answer that is no map leave both false
        // instead of failing.
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<bool>("failed");

        QTest::newRow("ready") << QVariant(QVariantMap{{"ready", true}}) << true << false;
        QTest::newRow("ready as text") << QVariant(QVariantMap{{"ready", "yes"}}) << false << false;
        QTest::newRow("failed") << QVariant(QVariantMap{{"ready", false}, {"failed", true}}) << false << true;
        QTest::newRow("ready as number") << QVariant(QVariantMap{{"ready", 1}}) << false << false;
        QTest::newRow("no map") << QVariant(QStringLiteral("ready")) << false << false;
    }

    void processingAnswersReadStrictly()
    {
        QFETCH(QVariant, answer);
        QFETCH(bool, ready);
        QFETCH(bool, failed);
        p.functions->setHandler("checkBunnyShortStatus",
                                LocalFunctions::PlainHandler([answer](const QVariantMap &, const CallContext &) { return answer; }));
        QCOMPARE(awaitTask(repo.checkShortProcessingStatus("s1")), (ProcessingCheck{ready, failed}));
        // The id travels as the only field of the request.
        QCOMPARE(p.functions->calls().last().data, (QVariantMap{{"shortId", "s1"}}));
    }

    void aFailedStatusCallIsPassedOn()
    {
        // A failed call must throw, so that it is not mistaken for the answer "neither ready nor
        // failed".
        p.functions->failNext(BackendCode::Unavailable);
        QVERIFY_THROWS_EXCEPTION(BackendError, awaitTask(repo.checkShortProcessingStatus("s1")));
    }
};

QUILLMERE_TEST_GUILESS_MAIN(FeedRepositoryReadingTest)
#include "FeedRepositoryReadingTest.moc"
