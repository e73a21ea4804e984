/*
 * Runs the write side of FeedRepository: comments, stickers, reports, moderation, likes, views and
 * deletion. Text comments, view counts and deletions are checked by reading the database or
 * storage back, while stickers, reports, moderation, spotlights and likes go through server
 * functions and are checked by the recorded calls. Before each test, init installs a platform with
 * a fixed clock, one post with two comments counted and one video. Tests of server functions set
 * their answer with the helper below before calling the repository.
 */
#include "FeedFixtures.h"
#include "TestRunner.h"

#include "data/repository/FeedRepository.h"
#include "data/repository/FeedRepositoryError.h"

#include "backend/DocumentDatabase.h"
#include "backend/FileStorage.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalFileStorage.h"
#include "backend/local/LocalFunctions.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"

#include <QTest>

using namespace feedfixtures;

namespace {

// Has letters as well as digits, so that toUpper really changes it in the sticker test.
const QString writtenHex32 = QStringLiteral("0123456789abcdef0123456789abcdef");

// Answers every call of `name` with `answer`.
void answer(TestPlatform &p, const QString &name, const QVariant &answer)
{
    // The handler stays registered after this function returns, so it captures the answer by
    // value.
    p.functions->setHandler(name, LocalFunctions::PlainHandler([answer](const QVariantMap &, const CallContext &) {
                                return answer;
                            }));
}

} // namespace

class FeedRepositoryWritingTest : public QObject
{
    Q_OBJECT

    TestPlatform p;
    FeedRepository repo;
    // These mirror the stored documents p1 and v1 and are what the tests hand to the repository.
    // They are plain snapshots: a count changed in the database does not show up here.
    FeedItem postItem;
    FeedItem videoItem;

private Q_SLOTS:
    void init()
    {
        p = TestPlatform::install();
        // A fixed time lets the tests compare a comment's creation time exactly.
        p.clock->setWallTime(1'700'000'000'000);
        Post stored = post("p1", 10);
        // Starting at two lets a test tell a count raised to 3 or lowered to 1 from one that was
        // overwritten or started from zero.
        stored.commentCount = 2;
        store(p, stored);
        store(p, video("v1", 20));
        postItem = FeedItem::post(stored);
        videoItem = FeedItem::video(video("v1", 20));
    }
    void cleanup() { Platform::uninstall(); }

    void aTextCommentIsWrittenAndCounted()
    {
        const User author = rider("me");
        const Comment comment = awaitTask(repo.addComment(postItem, author, "  Hallo  "));
        // The text is kept as typed, with its surrounding spaces.
        QCOMPARE(comment.text, QStringLiteral("  Hallo  "));
        QCOMPARE(comment.parentId, QStringLiteral("p1"));
        QCOMPARE(comment.authorAvatarUrl, author.avatarUrl);
        QCOMPARE(comment.createdAtEpochMillis, qint64(1'700'000'000'000));
        const QVariantMap data = stored(p, "posts/p1/comments/" + comment.id);
        // Reading the stored fields back must give the returned comment, so the caller can show
        // the result without loading it again.
        QCOMPARE(Comment::fromDocument(comment.id, data), comment);
        QCOMPARE(stored(p, "posts/p1").value("commentCount"), QVariant(qint64(3)));
        // A text comment is written straight to the database, unlike a sticker, which goes through
        // a server function.
        QVERIFY(p.functions->calls().isEmpty());
    }

    void repliesHangBelowTheThreadsFirstComment()
    {
        Comment first = Comment::make("c1", "p1", "a", "anna", std::nullopt, false, "x", 1);
        Comment reply = Comment::make("c2", "p1", "b", "ben", std::nullopt, false, "y", 2);
        // Makes "ben" a reply inside the thread that "anna" started.
        reply.parentCommentId = QStringLiteral("c1");

        const Comment toFirst = awaitTask(repo.addComment(postItem, rider("me"), "a", first));
        QCOMPARE(toFirst.parentCommentId, std::optional<QString>("c1"));
        QCOMPARE(toFirst.replyToUsername, std::optional<QString>("anna"));
        const Comment toReply = awaitTask(repo.addComment(postItem, rider("me"), "b", reply));
        // Threads are one level deep: an answer to c2 is attached to c1, the parent of c2, while
        // the name still says who was answered.
        QCOMPARE(toReply.parentCommentId, std::optional<QString>("c1"));
        QCOMPARE(toReply.replyToUsername, std::optional<QString>("ben"));

        answer(p, "sendCommentSticker", QVariantMap{{"comment", QVariantMap{{"id", "s1"}}}});
        awaitTask(repo.addComment(postItem, rider("me"), "", reply, QStringLiteral("crew")));
        // The sticker path applies the same rule to its request: the thread's first comment as id,
        // the answered rider as name.
        QCOMPARE(p.functions->calls().last().data.value("replyToId"), QVariant("c1"));
        QCOMPARE(p.functions->calls().last().data.value("replyToUsername"), QVariant("ben"));
    }

    void aCommentAndItsCountAreStoredTogetherOrNotAtAll()
    {
        // The failure hits the item that holds the count, not the comment. The comment must be
        // missing as well, which shows that the two writes succeed or fail as one.
        p.database->injectFailure(DatabaseOperation::Write, "posts/p1", BackendCode::Unavailable);
        QVERIFY_THROWS_EXCEPTION(BackendError, awaitTask(repo.addComment(postItem, rider("me"), "Hallo")));
        const QuerySnapshot comments = awaitTask(p.database->getDocuments(Query(DocumentPath("posts", "p1").collection("comments"))));
        QVERIFY(comments.isEmpty());
        QCOMPARE(stored(p, "posts/p1").value("commentCount"), QVariant(qint64(2)));

        // A deleted item takes no comments: the count has nothing to count on.
        awaitTask(p.database->deleteDocument(DocumentPath("posts", "p1")));
        // This time no failure is injected; the missing post alone makes the write fail.
        QVERIFY_THROWS_EXCEPTION(BackendError, awaitTask(repo.addComment(postItem, rider("me"), "Hallo")));
    }

    void stickerIdsAreCheckedBeforeSending_data()
    {
        QTest::addColumn<QString>("stickerId");
        QTest::addColumn<bool>("accepted");

        QTest::newRow("built-in") << "boost" << true;
        // The prefix needs at least one character after it; the next two rows put the upper limit
        // at 80.
        QTest::newRow("giphy alone") << "giphy_" << false;
        QTest::newRow("giphy 80") << "giphy_" + QString(80, 'Z') << true;
        QTest::newRow("giphy 81") << "giphy_" + QString(81, 'Z') << false;
        QTest::newRow("own") << "own_cat_" + writtenHex32 << true;
        // The 32 hex digits must be lower case.
        QTest::newRow("own upper hex") << "own_cat_" + writtenHex32.toUpper() << false;
    }

    void stickerIdsAreCheckedBeforeSending()
    {
        QFETCH(QString, stickerId);
        QFETCH(bool, accepted);
        answer(p, "sendCommentSticker", QVariantMap{{"comment", QVariantMap{{"id", "s1"}, {"stickerId", stickerId}}}});
        // The probe keeps the outcome, so the test can wait for the end first and then look at
        // either the value or the error.
        TaskProbe<Comment> sent(repo.addComment(videoItem, rider("me"), "ignored", std::nullopt, stickerId,
                                                QStringLiteral("req-1")));
        QVERIFY(sent.waitDone());
        if (!accepted) {
            QVERIFY_THROWS_EXCEPTION(FeedRepositoryError, sent.value());
            // The id is rejected before anything is sent, so no call is recorded.
            QVERIFY(p.functions->calls().isEmpty());
            return;
        }
        QCOMPARE(sent.value().stickerId, std::optional<QString>(stickerId));
        const RecordedCall call = p.functions->calls().last();
        QCOMPARE(call.timeoutMs, qint64(40'000));
        // The comparison covers the whole map, so neither the text "ignored" nor the author may
        // appear in it. The caller's request id is passed on unchanged.
        QCOMPARE(call.data, (QVariantMap{{"collection", "shorts"}, {"parentId", "v1"}, {"stickerId", stickerId},
                                         {"clientRequestId", "req-1"}}));
        // The repository leaves the count alone for stickers. The handler here only answers and
        // writes nothing, so a raised count could only come from the repository.
        QCOMPARE(stored(p, "shorts/v1").value("commentCount"), QVariant(qint64(0)));
    }

    void aTypedStickerCommandIsSentAsASticker()
    {
        answer(p, "sendCommentSticker", QVariantMap{{"comment", QVariantMap{{"id", "s7"}, {"text", "x"}}}});
        // No sticker id is passed; the part after "qm-sticker:" becomes the id, and the command
        // itself must not be sent as text.
        const Comment comment = awaitTask(repo.addComment(postItem, rider("me"), "qm-sticker:stay-safe"));
        QCOMPARE(comment.id, QStringLiteral("s7"));
        QCOMPARE(p.functions->calls().last().data.value("stickerId"), QVariant("stay-safe"));
        QVERIFY(!p.functions->calls().last().data.contains("text"));
    }

    void malformedStickerAnswersAreUnreadable_data()
    {
        QTest::addColumn<QVariant>("reply");
        QTest::newRow("no id") << QVariant(QVariantMap{{"comment", QVariantMap{{"text", "x"}}}});
        // The id has to be text; a number is not converted to "5".
        QTest::newRow("numeric id") << QVariant(QVariantMap{{"comment", QVariantMap{{"id", 5}}}});
        QTest::newRow("no comment") << QVariant(QVariantMap{{"ok", true}});
        QTest::newRow("no map") << QVariant(QStringLiteral("done"));
    }

    void malformedStickerAnswersAreUnreadable()
    {
        QFETCH(QVariant, reply);
        answer(p, "sendCommentSticker", reply);
        // "crew" passes the id check and the call itself succeeds, so the error comes from reading
        // the answer. That is why it is a FeedRepositoryError and not a BackendError.
        QVERIFY_THROWS_EXCEPTION(FeedRepositoryError,
                                 awaitTask(repo.addComment(postItem, rider("me"), "", std::nullopt, QString("crew"))));
    }

    void deletingACommentLowersTheCount()
    {
        storeComment(p, postItem, "c1", 1);
        awaitTask(repo.deleteComment(postItem, "c1"));
        QVERIFY(!exists(p, "posts/p1/comments/c1"));
        QCOMPARE(stored(p, "posts/p1").value("commentCount"), QVariant(qint64(1)));

        // Blocks the deletion of the comment, not the update of the post. The count staying at 1
        // shows that it is not lowered when the deletion fails.
        p.database->injectFailure(DatabaseOperation::Write, "posts/p1/comments/c2", BackendCode::PermissionDenied);
        QVERIFY_THROWS_EXCEPTION(BackendError, awaitTask(repo.deleteComment(postItem, "c2")));
        QCOMPARE(stored(p, "posts/p1").value("commentCount"), QVariant(qint64(1)));
    }

    void reportsSendTheirRequests_data()
    {
        // Selects the repository call in the switch of the test below, so a new row needs a
        // matching case there.
        QTest::addColumn<int>("which");
        QTest::addColumn<QVariantMap>("request");

        QTest::newRow("short") << 0
                               << QVariantMap{{"targetType", "short"}, {"targetId", "v1"}, {"parentCollection", "shorts"},
                                              {"parentId", "v1"}, {"reason", "Unangemessener Inhalt"}};
        QTest::newRow("post comment") << 1
                                      << QVariantMap{{"targetType", "comment"}, {"targetId", "c9"},
                                                     {"parentCollection", "posts"}, {"parentId", "p1"},
                                                     {"reason", "Unangemessener Kommentar"}};
        // A profile stands on its own, so its request has no parent fields.
        QTest::newRow("profile") << 2
                                 << QVariantMap{{"targetType", "profile"}, {"targetId", "u7"},
                                                {"reason", "Unangemessenes Profil"}};
        QTest::newRow("group message") << 3
                                       << QVariantMap{{"targetType", "message"}, {"targetId", "m1"},
                                                      {"parentCollection", "groups"}, {"parentId", "g1"},
                                                      {"reason", "Unangemessene Nachricht"}};
        QTest::newRow("chat message") << 4
                                      << QVariantMap{{"targetType", "message"}, {"targetId", "m1"},
                                                     {"parentCollection", "conversations"}, {"parentId", "a_b"},
                                                     {"reason", "Unangemessene Nachricht"}};
    }

    void reportsSendTheirRequests()
    {
        QFETCH(int, which);
        QFETCH(QVariantMap, request);
        // Reports only need the call to succeed; an empty answer is enough.
        answer(p, "submitContentReport", QVariant());
        switch (which) {
        case 0: awaitTask(repo.reportContent(videoItem, "Unangemessener Inhalt")); break;
        case 1: awaitTask(repo.reportComment(postItem, "c9", "Unangemessener Kommentar")); break;
        // Profile and message reports take no reason from the caller, so the repository supplies
        // the text that the rows expect.
        case 2: awaitTask(repo.reportProfile("u7")); break;
        // The last argument picks the parent collection: true gives "groups", false gives
        // "conversations".
        case 3: awaitTask(repo.reportMessage("m1", "g1", true)); break;
        default: awaitTask(repo.reportMessage("m1", "a_b", false)); break;
        }
        QCOMPARE(p.functions->calls().last().name, QStringLiteral("submitContentReport"));
        QCOMPARE(p.functions->calls().last().data, request);
    }

    void moderationAndPinsCallTheServer()
    {
        answer(p, "setFeedContentModeration", QVariant());
        answer(p, "setProfileSpotlight", QVariant());
        awaitTask(repo.setModeratorHidden(postItem, true));
        awaitTask(repo.setShortSpotlight("v1", false));
        awaitTask(repo.setPostSpotlight("p1", true));
        const QList<RecordedCall> calls = p.functions->calls();
        // Hiding names its item "contentId", while the spotlight calls below use "id". The maps
        // are compared whole, so the two keys cannot be swapped.
        QCOMPARE(calls.at(0).data, (QVariantMap{{"collection", "posts"}, {"contentId", "p1"}, {"hidden", true}}));
        QCOMPARE(calls.at(1).data, (QVariantMap{{"collection", "shorts"}, {"id", "v1"}, {"spotlight", false}}));
        QCOMPARE(calls.at(2).data, (QVariantMap{{"collection", "posts"}, {"id", "p1"}, {"spotlight", true}}));

        p.functions->failNext(BackendCode::PermissionDenied);
        QVERIFY_THROWS_EXCEPTION(BackendError, awaitTask(repo.setModeratorHidden(postItem, false)));
    }

    void likesNeedTheSignedInRiderAndAFullAnswer()
    {
        // Turns an outcome into a number: nothing for success, the code for a "FeedLike" error and
        // -1 for an error of another domain. Other exception types pass through and fail the test.
        // The task is moved into awaitTask, so each call needs a new one.
        auto failureOf = [&](QCoro::Task<LikeResult> task) -> std::optional<int> {
            try {
                awaitTask(std::move(task));
                return std::nullopt;
            } catch (const FeedDomainError &error) {
                if (error.domain() != QStringLiteral("FeedLike"))
                    return -1;
                return error.code();
            }
        };
        // Nobody is signed in yet, so the like is refused with 401 before a call is made.
        QCOMPARE(failureOf(repo.setLike("posts", "p1", "nobody", true)), std::optional<int>(401));
        QVERIFY(p.functions->calls().isEmpty());

        const QString me = signIn(p);
        // Being signed in is not enough; the uid passed has to be the signed-in rider's own.
        QCOMPARE(failureOf(repo.setLike("posts", "p1", "someone-else", true)), std::optional<int>(401));

        // The list of uids is missing, and an incomplete answer counts as a failure with code 500.
        answer(p, "setFeedLike", QVariantMap{{"likeCount", 3}});
        QCOMPARE(failureOf(repo.setLike("posts", "p1", me, true)), std::optional<int>(500));
        // A boolean is refused as a count, although QVariant could convert true to 1.
        answer(p, "setFeedLike", QVariantMap{{"likeCount", true}, {"likedUids", QVariantList{me}}});
        QCOMPARE(failureOf(repo.setLike("posts", "p1", me, true)), std::optional<int>(500));

        // A whole number that arrives as a double is accepted and becomes 2.
        answer(p, "setFeedLike", QVariantMap{{"likeCount", 2.0}, {"likedUids", QVariantList{"x", me}}});
        const LikeResult result = awaitTask(repo.setLike("posts", "p1", me, true));
        QCOMPARE(result.count, qint64(2));
        QCOMPARE(result.uids, (QStringList{"x", me}));
        // The uid is checked locally but not sent.
        QCOMPARE(p.functions->calls().last().data,
                 (QVariantMap{{"collection", "posts"}, {"contentId", "p1"}, {"liked", true}}));
    }

    void viewsCountAndNeverFail()
    {
        awaitTask(repo.incrementViewCount("v1"));
        awaitTask(repo.incrementViewCount("v1"));
        QCOMPARE(stored(p, "shorts/v1").value("viewCount"), QVariant(qint64(2)));
        // The video does not exist: the task still ends without an error, and counting must not
        // create a document for it.
        awaitTask(repo.incrementViewCount("gone"));
        QVERIFY(!exists(p, "shorts/gone"));
    }

    void deletingAPostTakesItsPicture()
    {
        awaitTask(p.storage->putData("posts/p1/image.jpg", "jpeg", "image/jpeg"));
        awaitTask(repo.deleteItem(postItem));
        QVERIFY(!exists(p, "posts/p1"));
        // The picture lies under the post's id and has to go with the document.
        QVERIFY(!p.storage->data("posts/p1/image.jpg"));

        // A text post has no picture: the failed deletion is ignored.
        store(p, post("p2", 1));
        // Makes the next storage operation fail, which is the deletion of the picture.
        p.storage->failNext(BackendCode::NotFound);
        awaitTask(repo.deleteItem(FeedItem::post(post("p2", 1))));
        QVERIFY(!exists(p, "posts/p2"));

        // Unlike the picture, a document that cannot be deleted is an error for the caller, and
        // the video stays.
        p.database->injectFailure(DatabaseOperation::Write, "shorts/v1", BackendCode::PermissionDenied);
        QVERIFY_THROWS_EXCEPTION(BackendError, awaitTask(repo.deleteItem(videoItem)));
        QVERIFY(exists(p, "shorts/v1"));
    }
};

QUILLMERE_TEST_GUILESS_MAIN(FeedRepositoryWritingTest)
#include "FeedRepositoryWritingTest.moc"
