/*
 * Drives the feed view model through the actions a rider can take (comment, delete, report,
 * follow, block, moderate) against a local test platform. The cases compare what the model shows
 * with the stored documents or the recorded function calls. They start from one post with two
 * comments, loaded through the model and open in its sheet, so sheet, list and counter can be
 * checked together after an action. A failure is armed just before the action that has to meet it.
 * The actions are coroutines that the tests wait for, so the checks see their final state.
 */
#include "FeedFixtures.h"
#include "TestRunner.h"

#include "state/FeedViewModel.h"

#include "InterestStore.h"
#include "SocialGraphChanges.h"

#include "backend/DocumentDatabase.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalFunctions.h"
#include "device/Settings.h"
#include "reports/ReportVisibility.h"
#include "testing/InMemorySettings.h"
#include "testing/TaskProbe.h"

#include <QTest>

using namespace feedfixtures;

namespace {

// One pass of the event loop can queue work for the next, so this makes five. The number is fixed
// because there is no condition here to wait for.
void settleActions()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// An empty map is enough for the model to take the call as accepted. The calls are still recorded,
// so a test can count them through callsTo().
void answerEmpty(TestPlatform &p, const QString &name)
{
    p.functions->setHandler(name, LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) {
                                return QVariant(QVariantMap{});
                            }));
}

} // namespace

// Qt Test runs all the slots on one instance of this class, with init() before and cleanup() after
// each of them. The members therefore carry over from case to case unless init() sets them anew.
class FeedActionsTest : public QObject
{
    Q_OBJECT

    TestPlatform p;
    // The signed-in account, which wrote comment c1 but neither the post nor c2; the permission
    // cases rest on that split.
    QString me;
    std::unique_ptr<FeedViewModel> model;
    FeedItem item; // a post by "author" with two comments, loaded and open in the sheet

    // Keeps the sheet's order, so a comparison checks the sorting as well as the contents.
    QStringList commentIds() const
    {
        QStringList ids;
        for (const Comment &comment : model->comments())
            ids.append(comment.id);
        return ids;
    }

    // Builds the record by hand, so a test chooses the author that the model's permission check
    // sees. The id has to match a stored comment where the test expects a document to go.
    Comment comment(const QString &id, const QString &authorUid) const
    {
        return Comment::make(id, item.id(), authorUid, authorUid, std::nullopt, false, "x", 1);
    }

private Q_SLOTS:
    // The order matters: the platform comes first, then the account and documents, and the model
    // last, because its load reads what was stored before. openComments() follows load() so that
    // the post is already in the list whose counter the cases check.
    void init()
    {
        p = TestPlatform::install();
        me = signIn(p);
        Post stored = post("p1", 10);
        // Set by hand to match the two comments below, as storing a comment document does not
        // touch the counter on its post.
        stored.commentCount = 2;
        store(p, stored);
        item = FeedItem::post(stored);
        // The extra fields replace the default author, so c1 belongs to the signed-in rider and c2
        // to the author of the post.
        storeComment(p, item, "c1", 1, {{"authorUid", me}});
        storeComment(p, item, "c2", 2, {{"authorUid", "author"}});
        model = std::make_unique<FeedViewModel>();
        awaitTask(model->load(rider(me)));
        awaitTask(model->openComments(item));
        // When this check fails in init(), Qt Test does not run the case, so a broken start is not
        // mistaken for a broken action.
        QCOMPARE(commentIds(), (QStringList{"c1", "c2"}));
    }

    // The model goes first and the event loop runs before the platform is removed, so work the
    // model left queued still finds the platform in place.
    void cleanup()
    {
        model.reset();
        settleActions();
        Platform::uninstall();
    }

    // The read for the new sheet fails on purpose. If the old comments went only when new ones
    // arrived, c1 and c2 would now stand under v9.
    void openingCommentsReplacesTheSheet()
    {
        const FeedItem other = FeedItem::video(video("v9", 1));
        p.database->injectFailure(DatabaseOperation::Read, "shorts/v9/comments", BackendCode::Unavailable);
        awaitTask(model->openComments(other));
        QCOMPARE(model->commentsItem(), std::optional<FeedItem>(other));
        QVERIFY(model->comments().isEmpty());
        QVERIFY(!model->commentsLoading());
    }

    void aSentCommentJoinsOnlyItsOwnSheet()
    {
        // The text is trimmed before it is stored, and the post's count in the list moves from 2
        // to 3 along with the sheet.
        awaitTask(model->sendComment(item, "  Neu  ", rider(me)));
        QCOMPARE(model->comments().size(), 3);
        QCOMPARE(model->comments().last().text, QStringLiteral("Neu"));
        QCOMPARE(model->items().first().commentCount(), qint64(3));

        // v9 has no comments, so its sheet opens empty. The comment sent to p1 meanwhile must not
        // turn up there, and p1's count in the list stays at 3 because the comment joined no open
        // sheet.
        awaitTask(model->openComments(FeedItem::video(video("v9", 1))));
        awaitTask(model->sendComment(item, "Woanders", rider(me)));
        QCOMPARE(model->comments().size(), 0);
        QCOMPARE(model->items().first().commentCount(), qint64(3));
    }

    void aRepeatedServerCommentIsNotCountedTwice()
    {
        // A comment with a sticker goes through a server function. This reply names c2, which the
        // sheet already holds, so neither the sheet nor the count of 2 may grow.
        p.functions->setHandler("sendCommentSticker", LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) {
                                    return QVariant(QVariantMap{{"comment", QVariantMap{{"id", "c2"}}}});
                                }));
        awaitTask(model->sendComment(item, "", rider(me), std::nullopt, QString("crew")));
        QCOMPARE(commentIds(), (QStringList{"c1", "c2"}));
        QCOMPARE(model->items().first().commentCount(), qint64(2));

        // A failed send is thrown on to the caller, unlike a failed deletion, which the model
        // turns into a toast.
        p.functions->failNext(BackendCode::Unavailable);
        QVERIFY_THROWS_EXCEPTION(BackendError,
                                 awaitTask(model->sendComment(item, "", rider(me), std::nullopt, QString("crew"))));
    }

    void onlyAuthorsAndAdminsDeleteComments()
    {
        // The moderator role is not enough to delete another rider's comment. The document is
        // checked besides the sheet, since either could change without the other.
        awaitTask(model->deleteComment(comment("c2", "author"), rider(me, UserRole::moderator)));
        QCOMPARE(commentIds(), (QStringList{"c1", "c2"}));
        QVERIFY(exists(p, "posts/p1/comments/c2"));

        // The role is taken from the rider passed in: "boss" never signs in here. One deletion
        // brings the count from 2 to 1.
        awaitTask(model->deleteComment(comment("c2", "author"), rider("boss", UserRole::admin)));
        QCOMPARE(commentIds(), QStringList{"c1"});
        QVERIFY(!exists(p, "posts/p1/comments/c2"));
        QCOMPARE(model->items().first().commentCount(), qint64(1));
    }

    // The comment leaves the sheet before the write has succeeded. When the write fails, the sheet
    // is read again, which brings c1 back and puts the count at 2.
    void aFailedDeletionReloadsTheSheet()
    {
        p.database->injectFailure(DatabaseOperation::Write, "posts/p1/comments/c1", BackendCode::Unavailable);
        awaitTask(model->deleteComment(comment("c1", me), rider(me)));
        QCOMPARE(model->errorToast(), QStringLiteral("Kommentar konnte nicht gelöscht werden."));
        QCOMPARE(commentIds(), (QStringList{"c1", "c2"}));
        QCOMPARE(model->items().first().commentCount(), qint64(2));

        // The reload fails too: the sheet stays without the comment.
        p.database->injectFailure(DatabaseOperation::Write, "posts/p1/comments/c1", BackendCode::Unavailable);
        // With the read failing as well, the check sees the sheet just as the deletion left it,
        // which shows that c1 was taken out first.
        p.database->injectFailure(DatabaseOperation::Read, "posts/p1/comments", BackendCode::Unavailable);
        awaitTask(model->deleteComment(comment("c1", me), rider(me)));
        QCOMPARE(commentIds(), QStringList{"c2"});
    }

    void theCommentCountNeverGoesBelowZero()
    {
        // The list now claims no comments while the sheet still has two, as a stale counter would.
        // Taking one off 0 would give -1, so the model has to stop at 0.
        model->setItems({item.withCommentCount(0)});
        awaitTask(model->deleteComment(comment("c1", me), rider(me)));
        QCOMPARE(model->items().first().commentCount(), qint64(0));
    }

    void commentReportsSkipOwnCommentsAndMarkTheirKey()
    {
        answerEmpty(p, "submitContentReport");
        // c1 is the loaded rider's own comment, so the report ends before the server is called.
        awaitTask(model->reportComment(comment("c1", me)));
        QVERIFY(p.functions->callsTo("submitContentReport").isEmpty());

        // The mark is the comment's full document path, so an equal id under another post is not
        // marked with it.
        awaitTask(model->reportComment(comment("c2", "author")));
        QCOMPARE(p.functions->callsTo("submitContentReport").size(), 1);
        QVERIFY(ReportVisibility::shared().contains("posts/p1/comments/c2"));
        // The string table's text, never the bare key.
        QVERIFY(!model->toast().isEmpty() && model->toast() != QStringLiteral("reported_sent"));

        // Without an open item there is no path for the comment, so c3 is not sent and the number
        // of calls stays at 1.
        model->setCommentsItem(std::nullopt);
        awaitTask(model->reportComment(comment("c3", "author")));
        QCOMPARE(p.functions->callsTo("submitContentReport").size(), 1);
    }

    // This model never ran load(), so it knows no current rider and cannot tell that c1 is the
    // rider's own. The account is signed in all the same, which shows that the check goes by the
    // loaded rider.
    void aReportWithoutALoadedRiderIsSent()
    {
        answerEmpty(p, "submitContentReport");
        FeedViewModel fresh;
        awaitTask(fresh.openComments(item));
        awaitTask(fresh.reportComment(comment("c1", me)));
        QCOMPARE(p.functions->callsTo("submitContentReport").size(), 1);
    }

    void itemReportsMarkTheItemOrShowTheFailure()
    {
        answerEmpty(p, "submitContentReport");
        // v1 is neither stored nor in the list; the item passed in is enough to report it.
        const FeedItem short_ = FeedItem::video(video("v1", 1));
        awaitTask(model->reportContent(short_));
        QVERIFY(ReportVisibility::shared().contains("shorts/v1"));

        // The mark is set only once the server has accepted the report. After a failure p1 stays
        // unmarked, and the rider sees a toast instead.
        p.functions->failNext(BackendCode::Unavailable);
        awaitTask(model->reportContent(item));
        QVERIFY(!ReportVisibility::shared().contains("posts/p1"));
        QVERIFY(model->errorToast().startsWith(QStringLiteral("Meldung fehlgeschlagen: ")));
    }

    void aFailedUnfollowComesBackButKeepsTheNudge()
    {
        // A follow moves both riders' counters, so both have their documents.
        awaitTask(p.database->set(DocumentPath("users", me), {{"username", "ria"}}));
        awaitTask(p.database->set(DocumentPath("users", "friend"), {{"username", "friend"}}));
        awaitTask(model->toggleFollow("friend", rider(me)));
        QCOMPARE(model->followingUids(), QSet<QString>{"friend"});
        QVERIFY(exists(p, "users/" + me + "/following/friend"));
        // The interest score is kept in the settings under a key for this pair of rider and
        // author. The follow raises it to 10.
        const QString key = InterestStore::authorKey(me, "friend");
        QCOMPARE(p.settings->real(key), std::optional<double>(10));

        // The next toggle is an unfollow, because "friend" is in the set by now. Its write fails,
        // so the set gets "friend" back, but the score has already dropped from 10 to 0 and is not
        // restored.
        p.database->injectFailure(DatabaseOperation::Write, "users/*/following/friend", BackendCode::Unavailable);
        awaitTask(model->toggleFollow("friend", rider(me)));
        QCOMPARE(model->followingUids(), QSet<QString>{"friend"});
        QCOMPARE(model->errorToast(), QStringLiteral("Folgen konnte nicht gespeichert werden."));
        QCOMPARE(p.settings->real(key), std::optional<double>(0));

        // A rider cannot follow themselves; the call leaves the set alone.
        awaitTask(model->toggleFollow(me, rider(me)));
        QVERIFY(!model->followingUids().contains(me));
    }

    // A follow or a block made elsewhere in the app (a pushed profile over the feed) shows in the
    // feed's sets at once; one of another rider does not.
    void aFollowOrBlockMadeElsewhereShowsAtOnce()
    {
        awaitTask(p.database->set(DocumentPath("users", me), {{"username", "ria"}}));
        awaitTask(p.database->set(DocumentPath("users", "author"), {{"username", "author"}}));
        // The model is not called for these changes. It can learn of them only through what the
        // repository announces.
        const SocialRepository elsewhere;
        QVERIFY(awaitTask(elsewhere.follow("author")));
        QCOMPARE(model->followingUids(), QSet<QString>{"author"});
        QVERIFY(awaitTask(elsewhere.unfollow("author")));
        QVERIFY(model->followingUids().isEmpty());

        // A block filters the author's post out of posts() without unloading it, so the unblock
        // below shows it again with no new load.
        awaitTask(elsewhere.blockUser("author"));
        QCOMPARE(model->blockedUids(), QSet<QString>{"author"});
        QVERIFY(model->posts().isEmpty());
        awaitTask(elsewhere.unblockUser("author"));
        QVERIFY(model->blockedUids().isEmpty());
        QCOMPARE(model->posts().size(), 1);

        // Sent by hand for another rider's uid. Were the uid ignored, "author" would appear among
        // the people this rider follows.
        Q_EMIT SocialGraphChanges::shared().followChanged("someoneElse", "author", true);
        QVERIFY(model->followingUids().isEmpty());
    }

    void blockingHidesAtOnceAndComesBackOnFailure()
    {
        // Blocking oneself is ignored; otherwise the rider's own items would vanish from the feed.
        awaitTask(model->blockUser(me, rider(me)));
        QVERIFY(model->blockedUids().isEmpty());

        awaitTask(model->blockUser("author", rider(me)));
        QCOMPARE(model->blockedUids(), QSet<QString>{"author"});
        QCOMPARE(model->toast(), QStringLiteral("Nutzer blockiert. Seine Beiträge werden nicht mehr angezeigt."));
        QVERIFY(model->posts().isEmpty());

        // The failed block takes back just its own uid: "troll" leaves the set again, while
        // "author" from the block before stays.
        p.database->injectFailure(DatabaseOperation::Write, "blockedUsers/*", BackendCode::PermissionDenied);
        awaitTask(model->blockUser("troll", rider(me)));
        QCOMPARE(model->blockedUids(), QSet<QString>{"author"});
        QVERIFY(model->errorToast().startsWith(QStringLiteral("Blockieren fehlgeschlagen: ")));
    }

    void onlyAuthorsAndAdminsDeleteItems()
    {
        // As with comments, a moderator may not delete another rider's item; only the author or an
        // admin may.
        awaitTask(model->deleteItem(item, rider(me, UserRole::moderator)));
        QCOMPARE(model->items().size(), 1);
        QVERIFY(exists(p, "posts/p1"));

        awaitTask(model->deleteItem(item, rider("boss", UserRole::admin)));
        QVERIFY(model->items().isEmpty());
        QVERIFY(!exists(p, "posts/p1"));
    }

    void aFailedItemDeletionReloadsTheFeed()
    {
        // Stored after the load, so the model does not know v1 yet. Its appearance after the
        // failed deletion proves a real reload, as putting p1 back into the old list would not
        // show it. With time 99 it stands before p1 at 10.
        store(p, video("v1", 99));
        p.database->injectFailure(DatabaseOperation::Write, "posts/p1", BackendCode::PermissionDenied);
        awaitTask(model->deleteItem(item, rider("author")));
        QVERIFY(model->errorToast().startsWith(QStringLiteral("Löschen fehlgeschlagen: ")));
        QCOMPARE(idsOf(model->items()), (QStringList{"v1", "p1"}));

        p.database->injectFailure(DatabaseOperation::Write, "posts/p1", BackendCode::PermissionDenied);
        // The reload now fails on the shorts, so the list is not replaced: v1 stays from the
        // earlier reload and p1 stays removed, although its document still exists.
        p.database->injectFailure(DatabaseOperation::Read, "shorts", BackendCode::Unavailable);
        awaitTask(model->deleteItem(item, rider("author")));
        QCOMPARE(idsOf(model->items()), QStringList{"v1"});
    }

    void moderationNeedsARoleAndTheServersConsent()
    {
        answerEmpty(p, "setFeedContentModeration");
        // A plain member is turned away in the model, before any call goes out.
        awaitTask(model->setModeratorHidden(item, true, rider(me)));
        QVERIFY(p.functions->callsTo("setFeedContentModeration").isEmpty());

        // Here the moderator role does suffice, unlike for deleting.
        awaitTask(model->setModeratorHidden(item, true, rider(me, UserRole::moderator)));
        QVERIFY(model->items().first().isHiddenByModerator());
        QCOMPARE(model->toast(), QStringLiteral("Beitrag für andere Nutzer gesperrt."));

        // The role passes the model's own check, but the server refuses. The item has to stay
        // hidden, since the server did not lift the lock.
        p.functions->failNext(BackendCode::PermissionDenied);
        awaitTask(model->setModeratorHidden(item, false, rider(me, UserRole::admin)));
        QVERIFY(model->items().first().isHiddenByModerator());
        QVERIFY(model->errorToast().startsWith(QStringLiteral("Moderation fehlgeschlagen: ")));
    }
};

// The class has Q_OBJECT inside a .cpp file, so the generated .moc must be included after its
// definition. Without that include the meta-object is missing and the program does not link.
QUILLMERE_TEST_GUILESS_MAIN(FeedActionsTest)
#include "FeedActionsTest.moc"
