/*
 * Runs FeedRepository and direct function calls against the local versions of the feed and
 * moderation functions, not against canned answers. Requests pass through the same handlers that
 * check roles and ownership and write to the test database, and the tests then read the stored
 * documents. init() has to register both groups of functions on the fresh platform and store the
 * rider's user record, from which the handlers take role and username. Several tests send more
 * than a client should, to prove that the server's own data wins.
 */
#include "FeedFixtures.h"
#include "TestRunner.h"

#include "data/localserver/LocalFeedFunctions.h"
#include "data/repository/FeedRepository.h"
#include "data/repository/FeedRepositoryError.h"
#include "data/upload/ShortVideoUploader.h"

#include "backend/Functions.h"
#include "localserver/LocalModerationFunctions.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFunctions.h"
#include "reports/ReportVisibility.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"

#include <QTest>

using namespace feedfixtures;

class LocalFeedFunctionsTest : public QObject
{
    Q_OBJECT

    TestPlatform p;
    FeedRepository repo;
    QString me;

    // Goes past the repository, so a test can send fields or requests that the repository itself
    // would not build.
    QVariant call(const QString &name, const QVariantMap &request)
    {
        return awaitTask(Platform::current().backend().functions->call(name, request));
    }

private Q_SLOTS:
    void init()
    {
        p = TestPlatform::install();
        registerLocalFeedFunctions(*p.functions, *p.database, *p.clock);
        registerLocalModerationFunctions(*p.functions, *p.database, *p.clock);
        me = signIn(p);
        // The role starts as MEMBER, so moderator actions are refused until a test changes this
        // record.
        awaitTask(p.database->set(DocumentPath("users", me), {{"username", "ria"}, {"role", "MEMBER"}}));
        // The post belongs to another uid than the signed-in rider, which the pinning test relies
        // on.
        store(p, post("p1", 1, "author"));
    }
    void cleanup() { Platform::uninstall(); }

    void likesAreKeptPerRider()
    {
        LikeResult liked = awaitTask(repo.setLike("posts", "p1", me, true));
        QCOMPARE(liked.uids, QStringList{me});
        QCOMPARE(liked.count, qint64(1));
        // A like is set, not toggled: sending true twice keeps the count at 1, so a repeated
        // request does no harm. Sending false then brings it to 0, in the stored post as well.
        liked = awaitTask(repo.setLike("posts", "p1", me, true));
        QCOMPARE(liked.count, qint64(1));
        liked = awaitTask(repo.setLike("posts", "p1", me, false));
        QCOMPARE(liked.count, qint64(0));
        QCOMPARE(stored(p, "posts/p1").value("likeCount"), QVariant(qint64(0)));
    }

    void reportsReachTheRidersReportMemory()
    {
        awaitTask(repo.reportComment(FeedItem::post(post("p1", 1)), "c1", "Unangemessener Kommentar"));
        // The report is written on the server side, so the rider's report memory is loaded again
        // before it is asked about the comment's path.
        awaitTask(ReportVisibility::shared().refresh());
        QVERIFY(ReportVisibility::shared().contains("posts/p1/comments/c1"));
    }

    void onlyModeratorsHideAndOnlyAuthorsPin()
    {
        const FeedItem item = FeedItem::post(post("p1", 1, "author"));
        QVERIFY_THROWS_EXCEPTION(BackendError, awaitTask(repo.setModeratorHidden(item, true)));
        // The role is changed in the database alone, without a new sign-in, and the very next call
        // is allowed. The handler therefore reads the record at the time of the request.
        awaitTask(p.database->update(DocumentPath("users", me), {{"role", "MODERATOR"}}));
        awaitTask(repo.setModeratorHidden(item, true));
        QCOMPARE(stored(p, "posts/p1").value("isHiddenByModerator"), QVariant(true));
        // Being a moderator does not help here: the post was written by "author", and pinning is
        // left to the writer.
        QVERIFY_THROWS_EXCEPTION(BackendError, awaitTask(repo.setPostSpotlight("p1", true)));
    }

    void stickerCommentsAreStoredAndCounted()
    {
        const FeedItem item = FeedItem::post(post("p1", 1, "author"));
        const Comment sent = awaitTask(repo.addComment(item, rider(me), "", std::nullopt, QString("crew"), QString("r1")));
        QCOMPARE(sent.stickerId, std::optional<QString>("crew"));
        QCOMPARE(sent.authorUsername, QStringLiteral("ria"));
        // The same request id "r1" is sent again, as after a lost answer. The first comment comes
        // back, and commentCount stays at 1 instead of going to 2.
        const Comment again = awaitTask(repo.addComment(item, rider(me), "", std::nullopt, QString("crew"), QString("r1")));
        QCOMPARE(again.id, sent.id);
        QCOMPARE(stored(p, "posts/p1").value("commentCount"), QVariant(qint64(1)));
    }

    // The server writes a sticker comment from its own record of the rider and the sticker: fields a
    // request adds (addresses readers would fetch) are not stored.
    void aStickerCommentHoldsOnlyTheCommentsFields()
    {
        const QString tracker = "https://tracker.invalid/ci.png";
        const QVariantMap answer = call("sendCommentSticker", {{"collection", "posts"},
                                                               {"parentId", "p1"},
                                                               {"stickerId", "crew"},
                                                               {"imageUrl", tracker},
                                                               {"gifUrl", tracker},
                                                               {"stickerUrl", tracker},
                                                               {"authorAvatarUrl", tracker}})
                                       .toMap();
        const QString id = answer.value("comment").toMap().value("id").toString();
        const QVariantMap comment = stored(p, "posts/p1/comments/" + id);
        const QStringList keys = comment.keys();
        const QSet<QString> fields(keys.cbegin(), keys.cend());
        const QSet<QString> commentFields{"parentId", "authorUid", "authorUsername", "authorAvatarUrl", "authorIsVerified",
                                          "text", "createdAtEpochMillis", "heartedByAuthor", "stickerId"};
        // Compares the whole set of keys, so an extra field fails the test just as a missing one
        // does. A check for the absence of three names would miss a fourth.
        QCOMPARE(fields, commentFields);
        // This field is allowed, so its value matters: it comes from the rider's record, which has
        // no avatar, and not from the address in the request.
        QVERIFY(comment.value("authorAvatarUrl").isNull());
    }

    void anUploadIsReservedPreparedFinalisedAndReady()
    {
        // What the video host's uploader does after the transfer: finalise with the payload.
        class FinalisingUploader final : public ShortVideoUploader
        {
        public:
            QCoro::Task<> upload(QString, QString, BunnyUploadCredentials, QVariantMap payload,
                                 std::function<void(double)>) override
            {
                // Finalising within the transfer makes the short ready on the server before
                // uploadShort() returns, although the returned object still says processing.
                co_await Platform::current().backend().functions->call("finalizeShortUpload", payload);
            }
        };
        Platform::current().shared<ShortVideoUploaders>().install(std::make_unique<FinalisingUploader>());
        // An id the server has not heard of is neither ready nor failed, so a watcher would simply
        // go on asking.
        QCOMPARE(awaitTask(repo.checkShortProcessingStatus("S1")), (ProcessingCheck{false, false}));
        const ShortVideo video = awaitTask(
            repo.uploadShort("S1", rider(me), VehicleCategory::moped, "Tour", "/tmp/x.mp4", 10, 120));
        QCOMPARE(video.processingStatus, ProcessingStatus::processing);
        QCOMPARE(awaitTask(repo.checkShortProcessingStatus("S1")), (ProcessingCheck{true, false}));
        QCOMPARE(ShortVideo::fromDocument("S1", stored(p, "shorts/S1")).authorUsername, QStringLiteral("ria"));

        // A failed upload marks its reservation, which the rider's own list then shows.
        Platform::current().shared<ShortVideoUploaders>().install(nullptr);
        // Without an uploader the reservation of S2 is made and then reported as failed, so the
        // check answers failed where the unknown id above gave neither.
        QVERIFY_THROWS_EXCEPTION(FeedDomainError, awaitTask(repo.uploadShort("S2", rider(me), VehicleCategory::moped,
                                                                             "Tour", "/tmp/y.mp4", 10, 120)));
        QCOMPARE(awaitTask(repo.checkShortProcessingStatus("S2")), (ProcessingCheck{false, true}));
    }

    void anotherRidersReservationCannotBeFinalised()
    {
        call("reserveShortUpload", {{"shortId", "S3"}, {"platform", "ios"}});
        // Creating the account also signs it in, so the calls below come from a different rider
        // than the one who reserved S3. Neither finalising that reservation nor taking its id
        // again is allowed.
        awaitTask(p.auth->createAccount("other@example.com", "secret123"));
        QVERIFY_THROWS_EXCEPTION(BackendError, call("finalizeShortUpload", {{"shortId", "S3"}, {"succeeded", false}}));
        QVERIFY_THROWS_EXCEPTION(BackendError, call("reserveShortUpload", {{"shortId", "S3"}, {"platform", "ios"}}));
    }

    // Every reader's player and image cache fetch the short's addresses: they are the ones the
    // preparation named, whatever the finalising device sends.
    void aFinalisedShortLiesWhereTheServerSaid()
    {
        call("reserveShortUpload", {{"shortId", "S4"}, {"platform", "ios"}});
        const QVariantMap prepared = call("prepareBunnyShortUpload", {{"shortId", "S4"}}).toMap();
        // Apart from the caption, these values contradict what the preparation returned. "S1" even
        // names a different video than the one being finalised.
        const QVariantMap shortData{{"caption", "Tour"},
                                    {"videoUrl", "https://tracker.invalid/movie.m3u8"},
                                    {"thumbnailUrl", "https://tracker.invalid/still.jpg?viewer=feed"},
                                    {"bunnyLibraryId", "tracker"},
                                    {"bunnyVideoId", "S1"}};
        call("finalizeShortUpload", {{"shortId", "S4"}, {"succeeded", true}, {"shortData", shortData}});
        const QVariantMap published = stored(p, "shorts/S4");
        // The addresses and host ids come from the preparation and the video id is the short's
        // own, S4. The caption is the rider's to choose, so it is taken from the request.
        QCOMPARE(published.value("videoUrl"), prepared.value("videoUrl"));
        QCOMPARE(published.value("thumbnailUrl"), prepared.value("thumbnailUrl"));
        QCOMPARE(published.value("bunnyLibraryId"), prepared.value("libraryId"));
        QCOMPARE(published.value("bunnyVideoId"), QVariant("S4"));
        QCOMPARE(published.value("caption"), QVariant("Tour"));
    }
};

QUILLMERE_TEST_GUILESS_MAIN(LocalFeedFunctionsTest)
#include "LocalFeedFunctionsTest.moc"
