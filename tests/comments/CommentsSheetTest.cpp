/*
 * Tests the comments sheet from the pure rules up to sending against the local backend.
 * visibleComments decides what is listed and in which order, CommentListModel turns the result
 * into rows with their buttons, and CommentsSheet holds the draft, reply target and pending
 * sticker while the feed's state does the loading and sending. init stores a small thread and
 * opens it as the rider lena, so the sheet tests begin with c1, its reply c3, and c2. Text
 * comments are written to the database, stickers go through a backend function, and so the tests
 * make each fail at its own place.
 */
#include "../feed/screens/ScreenFixtures.h"
#include "TestRunner.h"

#include "sheet/CommentListModel.h"
#include "sheet/CommentsSheet.h"
#include "sheet/VisibleComments.h"
#include "localserver/LocalCommentRules.h"

#include "Platform.h"
#include "backend/DocumentDatabase.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalFunctions.h"
#include "backend/local/RuledDocumentDatabase.h"
#include "reports/ReportVisibility.h"
#include "session/AuthViewModel.h"
#include "state/FeedViewModel.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace screenfixtures;

namespace {

// "id author parent time hidden": "-" for no parent; hidden as "h".
QList<Comment> commentsFrom(const QStringList &lines)
{
    QList<Comment> comments;
    for (const QString &line : lines) {
        // "B y A 5" becomes comment B by y, named "y_name", with the text "text B", the parent A
        // and the time 5. The first four parts must be there, as they are read without a check.
        const QStringList part = line.split(u' ');
        Comment comment = Comment::make(part[0], "p1", part[1], part[1] + "_name", std::nullopt, false,
                                        "text " + part[0], part[3].toLongLong());
        // For "-" the parent stays unset, which is how a top comment differs from a reply.
        if (part[2] != "-")
            comment.parentCommentId = part[2];
        // The fifth part may be missing, so the size is tested before it is read.
        comment.isHiddenByModerator = part.size() > 4 && part[4] == "h";
        comments.append(comment);
    }
    return comments;
}

QStringList idsOf(const QList<Comment> &comments)
{
    QStringList ids;
    for (const Comment &comment : comments)
        ids.append(comment.id);
    return ids;
}

} // namespace

class CommentsSheetTest : public QObject
{
    Q_OBJECT

    TestPlatform p;
    std::unique_ptr<FeedViewModel> feed;
    // The sheet keeps a plain pointer to the feed. It is declared after the feed and reset before
    // it, so that pointer does not outlive its target.
    std::unique_ptr<CommentsSheet> sheet;
    QString me;

    QStringList listedIds() const { return idsOf(sheet->comments()->comments()); }
    // Writes straight to the store, past the feed, so the comment shows up only once the thread is
    // opened. The parent field is left out for a top comment instead of being stored empty.
    void storeComment(const QString &id, const QString &author, qint64 time, const QString &parent = {})
    {
        QVariantMap data = Comment::make(id, "p1", author, author + "_name", std::nullopt, false, "t", time).asFirestoreData();
        if (!parent.isEmpty())
            data.insert("parentCommentId", parent);
        awaitTask(p.database->set(DocumentPath("posts", "p1").collection("comments").document(id), data));
    }
    // Needs a signed-in rider, since the current user is dereferenced unchecked, and a stored
    // post, since the first feed item is opened.
    void open()
    {
        const User user = *Platform::current().shared<AuthViewModel>().currentUser();
        awaitTask(feed->load(user));
        awaitTask(feed->openComments(feed->items().first()));
    }
    // Sending runs on after pressSend or pickSticker returns. Results such as the error, the draft
    // and the new comment are read after this wait.
    void waitSent()
    {
        QVERIFY(waitFor([this] { return !sheet->isSending(); }));
        settle();
    }
    QList<RecordedCall> stickerCalls() const { return p.functions->callsTo("sendCommentSticker"); }

private Q_SLOTS:
    void init()
    {
        p = TestPlatform::install();
        registerFunctions(p);
        me = signInRider(p, "lena");
        // Post and comments are stored before open() runs, because open() reads the thread from
        // what is there.
        storePost(p, "p1", 1'000, "author");
        storeComment("c1", "author", 10);
        storeComment("c2", "other", 20);
        // c3 is the newest of the three but answers c1, so the expected list is c1, c3, c2 and not
        // the order of time.
        storeComment("c3", "other", 30, "c1");
        feed = std::make_unique<FeedViewModel>();
        sheet = std::make_unique<CommentsSheet>();
        // The sheet gets its feed before the thread is opened, so it can follow the loading from
        // the start.
        sheet->setFeed(feed.get());
        open();
    }
    void cleanup()
    {
        // The sheet goes first because it points into the feed, and both go before the platform
        // that they use.
        sheet.reset();
        feed.reset();
        Platform::uninstall();
    }

    void threadsAreListedInDisplayOrder_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QSet<QString>>("blocked");
        QTest::addColumn<QStringList>("listed");
        // The top comments are A at 1 and C at 2. A's replies are stored as B at 5 and D at 3;
        // sorted by time they give D, B, and both stand before C.
        QTest::newRow("replies follow their comment by time")
            << QStringList{"A x - 1", "B y A 5", "C x - 2", "D y A 3"} << QSet<QString>{}
            << QStringList{"A", "D", "B", "C"};
        // Both replies have the time 5, so sorting must leave R2 before R1; sorting by id would
        // turn them round.
        QTest::newRow("replies of equal time keep their stored order")
            << QStringList{"A x - 1", "R2 y A 5", "R1 z A 5"} << QSet<QString>{} << QStringList{"A", "R2", "R1"};
        // A is left out with its author, and B loses its place below A. It is sorted among the top
        // comments by its own time: 3 comes after C's 2.
        QTest::newRow("a reply to a blocked author stands at its own place")
            << QStringList{"A bad - 1", "C x - 2", "B y A 3"} << QSet<QString>{"bad"} << QStringList{"C", "B"};
        QTest::newRow("a reply whose comment is not loaded stands at its own place")
            << QStringList{"B y gone 1", "C x - 2"} << QSet<QString>{} << QStringList{"B", "C"};
        // E answers B, which is itself a reply. B is present, so E does not move to the top, and
        // it is not attached to A either.
        QTest::newRow("an answer to a reply is not listed")
            << QStringList{"A x - 1", "B y A 2", "E z B 3"} << QSet<QString>{} << QStringList{"A", "B"};
        QTest::newRow("everything filtered out lists nothing")
            << QStringList{"A bad - 1"} << QSet<QString>{"bad"} << QStringList{};
    }
    void threadsAreListedInDisplayOrder()
    {
        QFETCH(QStringList, stored);
        QFETCH(QSet<QString>, blocked);
        QFETCH(QStringList, listed);
        // "me" wrote none of the stored comments, so no rule about one's own comments takes part
        // in these rows.
        QCOMPARE(idsOf(visibleComments(commentsFrom(stored), blocked, "me", UserRole::member)), listed);
    }

    void hiddenCommentsShowToTheirAuthorAndTheAdministratorOnly_data()
    {
        QTest::addColumn<QString>("rider");
        QTest::addColumn<UserRole>("role");
        QTest::addColumn<bool>("shown");
        // The rider is x here, the one who wrote the hidden comment A.
        QTest::newRow("its author") << "x" << UserRole::member << true;
        QTest::newRow("the administrator") << "me" << UserRole::admin << true;
        // Moderators count like members here: the hidden comment is not shown to them.
        QTest::newRow("a moderator") << "me" << UserRole::moderator << false;
        QTest::newRow("a member") << "me" << UserRole::member << false;
    }
    void hiddenCommentsShowToTheirAuthorAndTheAdministratorOnly()
    {
        QFETCH(QString, rider);
        QFETCH(UserRole, role);
        QFETCH(bool, shown);
        const QList<Comment> listed = visibleComments(commentsFrom({"A x - 1 h", "B y - 2"}), {}, rider, role);
        QCOMPARE(idsOf(listed).contains("A"), shown);
    }

    void rowsOfferTheButtonsOfTheRidersRole_data()
    {
        QTest::addColumn<QString>("author");
        QTest::addColumn<UserRole>("role");
        QTest::addColumn<bool>("canReport");
        QTest::addColumn<bool>("canDelete");
        // One's own comment can be deleted but not reported.
        QTest::newRow("own comment of a member") << "me" << UserRole::member << false << true;
        QTest::newRow("own comment of the administrator") << "me" << UserRole::admin << false << true;
        QTest::newRow("another's comment for a member") << "x" << UserRole::member << true << false;
        // Being a moderator adds no delete button; for another's comment that needs the
        // administrator.
        QTest::newRow("another's comment for a moderator") << "x" << UserRole::moderator << true << false;
        QTest::newRow("another's comment for the administrator") << "x" << UserRole::admin << true << true;
    }
    void rowsOfferTheButtonsOfTheRidersRole()
    {
        QFETCH(QString, author);
        QFETCH(UserRole, role);
        QFETCH(bool, canReport);
        QFETCH(bool, canDelete);
        CommentListModel model;
        // The tester is attached before the comments are set, so it also checks the signals that
        // the model sends while it fills.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setComments(commentsFrom({"A " + author + " - 1"}), "posts/p1", "me", role);
        const QModelIndex row = model.index(0);
        QCOMPARE(row.data(CommentListModel::CanReportRole).toBool(), canReport);
        QCOMPARE(row.data(CommentListModel::CanDeleteRole).toBool(), canDelete);
        // The key is the post's path, "/comments/" and the comment's id. Reports use the same
        // form, see the report test below.
        QCOMPARE(row.data(CommentListModel::ContentKeyRole).toString(), QStringLiteral("posts/p1/comments/A"));
    }

    void onlyAStoredStickerIdMakesASticker_data()
    {
        QTest::addColumn<std::optional<QString>>("stickerId");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shownSticker");
        QTest::addColumn<QString>("title");
        QTest::newRow("a built-in sticker") << std::optional<QString>("ride-on") << "x" << "ride-on" << "RIDE ON";
        QTest::newRow("a GIF service sticker") << std::optional<QString>("giphy_Ab12") << "x" << "giphy_Ab12" << "Sticker";
        // The prefix alone, with nothing after it, is no sticker id. The row then has no sticker
        // and no title, and its text is shown.
        QTest::newRow("a malformed id shows the text") << std::optional<QString>("giphy_") << "x" << "" << "";
        // Here no id is stored. The text looks like a command, but reading a comment does not turn
        // it into a sticker; that happens when it is sent.
        QTest::newRow("a typed command stays text") << std::optional<QString>() << "qm-sticker:ride-on" << "" << "";
    }
    void onlyAStoredStickerIdMakesASticker()
    {
        QFETCH(std::optional<QString>, stickerId);
        QFETCH(QString, text);
        QFETCH(QString, shownSticker);
        QFETCH(QString, title);
        Comment comment = Comment::make("A", "p1", "x", "x", std::nullopt, false, text, 1);
        comment.stickerId = stickerId;
        CommentListModel model;
        model.setComments({comment}, "posts/p1", "me", UserRole::member);
        QCOMPARE(model.index(0).data(CommentListModel::StickerIdRole).toString(), shownSticker);
        QCOMPARE(model.index(0).data(CommentListModel::StickerTitleRole).toString(), title);
        // The text role gives the stored text in each case, for a sticker too; a view has to ask
        // for the sticker id first.
        QCOMPARE(model.index(0).data(CommentListModel::TextRole).toString(), text);
    }

    void theSheetListsTheFeedStatesThread()
    {
        QAbstractItemModelTester tester(sheet->comments(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(listedIds(), (QStringList{"c1", "c3", "c2"}));
        QVERIFY(sheet->comments()->index(1).data(CommentListModel::IsReplyRole).toBool());
        // Loading begins and ends inside the one awaited call, so looking before and after would
        // miss it. The lambda notes whether it was on at any signal.
        bool sawLoading = false;
        connect(sheet.get(), &CommentsSheet::listChanged, this, [&] { sawLoading = sawLoading || sheet->loading(); });
        awaitTask(feed->openComments(feed->items().first()));
        QVERIFY(sawLoading);
        QVERIFY(!sheet->loading());
        // The lambda refers to a local variable, while the sheet lives on until cleanup. Left
        // connected, a later signal would write to a variable that no longer exists.
        disconnect(sheet.get(), &CommentsSheet::listChanged, this, nullptr);
    }

    void theSendButtonNeedsMoreThanSpaces()
    {
        // A tab and a no-break space count as spaces, so the button stays off.
        sheet->setDraft(" \t\u00a0 ");
        QVERIFY(!sheet->canSend());
        // Line breaks do enable the button, but pressing it starts no sending: the thread keeps
        // the three comments from init.
        sheet->setDraft("\n\n");
        QVERIFY(sheet->canSend());
        sheet->pressSend();
        QVERIFY(!sheet->isSending());
        settle();
        QCOMPARE(feed->comments().size(), 3);
    }

    void aTextReplyIsSentAndTheComposerEmptied()
    {
        QSignalSpy composer(sheet.get(), &CommentsSheet::composerChanged);
        // The composer takes the keyboard when a reply starts (the sheet's field listens for it).
        QSignalSpy replyStarts(sheet.get(), &CommentsSheet::replyStarted);
        // c3 is itself a reply, by "other", so this covers an answer to an answer.
        sheet->answer("c3");
        QCOMPARE(replyStarts.count(), 1);
        QCOMPARE(sheet->replyToUsername(), QStringLiteral("other_name"));
        sheet->setDraft("  Gute Fahrt  ");
        sheet->pressSend();
        waitSent();
        QCOMPARE(sheet->sendError(), QString());
        QCOMPARE(sheet->draft(), QString());
        QVERIFY(!sheet->hasReplyTo());
        const Comment sent = feed->comments().last();
        // The spaces around the text are cut off on sending.
        QCOMPARE(sent.text, QStringLiteral("Gute Fahrt"));
        // Answering a reply attaches the answer to the thread's first comment.
        QCOMPARE(sent.parentCommentId, std::optional<QString>("c1"));
        // The parent is c1, but the name is that of c3's author: the thread and the person
        // addressed are kept apart.
        QCOMPARE(sent.replyToUsername, std::optional<QString>("other_name"));
        // The new reply is later than c3, so it ends c1's thread and still stands before the top
        // comment c2.
        QCOMPARE(listedIds(), (QStringList{"c1", "c3", sent.id, "c2"}));
        QVERIFY(composer.count() > 0);
    }

    void aRetriedStickerKeepsItsRequestIdAndTheDraft()
    {
        sheet->setDraft("getippt");
        p.functions->failNext(BackendCode::ResourceExhausted);
        // Picking a sticker sends it at once, without the send button. The failure has to be set
        // up before this line.
        sheet->pickSticker("crew", "RIDE CREW");
        // Taken while the first try is under way, so the checks below can show that the failure
        // did not change it.
        const QString requestId = sheet->clientRequestId();
        waitSent();
        p.setLanguage("de");
        QCOMPARE(sheet->sendError(), QStringLiteral("Zu viele Anfragen. Bitte kurz warten und erneut senden."));
        QCOMPARE(sheet->pendingStickerId(), QStringLiteral("crew"));
        QCOMPARE(sheet->clientRequestId(), requestId);

        sheet->retrySend();
        waitSent();
        QCOMPARE(sheet->sendError(), QString());
        QCOMPARE(stickerCalls().size(), 2);
        // Both tries carry one id, by which a receiver can tell a retry from a second sticker.
        QCOMPARE(stickerCalls().at(0).data.value("clientRequestId"), QVariant(requestId));
        QCOMPARE(stickerCalls().at(1).data.value("clientRequestId"), QVariant(requestId));
        QCOMPARE(stickerCalls().at(1).data.value("stickerId"), QVariant("crew"));
        // The typed text is no part of the sticker and survives both the failure and the success.
        QCOMPARE(sheet->draft(), QStringLiteral("getippt"));
        QCOMPARE(sheet->pendingStickerId(), QString());
        // After the success the id is replaced, so the next sticker counts as a new request.
        QVERIFY(sheet->clientRequestId() != requestId);
        QCOMPARE(feed->comments().last().stickerId, std::optional<QString>("crew"));
    }

    void theSendButtonDropsAFailedStickerAndSendsText()
    {
        p.functions->failNext(BackendCode::Unavailable);
        sheet->pickSticker("giphy_abc", "Sticker");
        waitSent();
        QVERIFY(!sheet->sendError().isEmpty());
        sheet->setDraft("Doch lieber Text");
        // With a failed sticker pending, the button sends the draft and not the sticker again. The
        // sticker calls therefore stay at 1, and the new comment has no sticker id.
        sheet->pressSend();
        waitSent();
        QCOMPARE(stickerCalls().size(), 1);
        QCOMPARE(feed->comments().last().text, QStringLiteral("Doch lieber Text"));
        QCOMPARE(feed->comments().last().stickerId, std::nullopt);
        QCOMPARE(sheet->pendingStickerId(), QString());
    }

    void cancelKeepsTheDraftAndTheReplyTarget()
    {
        // A text comment is a write to the database, so the failure is placed there and not on the
        // functions. It is meant for the first write; the retry at the end goes through.
        p.database->injectFailure(DatabaseOperation::Write, "posts/p1/comments/*", BackendCode::Unavailable);
        sheet->answer("c1");
        sheet->setDraft("Hallo");
        sheet->pressSend();
        waitSent();
        p.setLanguage("de");
        QCOMPARE(sheet->sendError(),
                 QStringLiteral("Senden fehlgeschlagen. Deine Auswahl bleibt erhalten. Bitte erneut versuchen."));
        QCOMPARE(sheet->draft(), QStringLiteral("Hallo"));
        QVERIFY(sheet->hasReplyTo());

        const QString requestId = sheet->clientRequestId();
        // Cancelling clears the error and takes a new request id, but leaves the draft and the
        // reply target for another try.
        sheet->cancelSend();
        QCOMPARE(sheet->sendError(), QString());
        QCOMPARE(sheet->draft(), QStringLiteral("Hallo"));
        QVERIFY(sheet->hasReplyTo());
        QVERIFY(sheet->clientRequestId() != requestId);
        // 36 characters are a UUID in its usual text form, 32 hex digits and 4 hyphens without
        // braces, here in capitals.
        QCOMPARE(sheet->clientRequestId().size(), 36);
        QCOMPARE(sheet->clientRequestId(), sheet->clientRequestId().toUpper());

        // Retrying still works after a cancel: with no sticker pending, the kept draft is sent.
        sheet->retrySend();
        waitSent();
        QCOMPARE(feed->comments().last().text, QStringLiteral("Hallo"));
    }

    // The author of the post blocked the rider after a first comment: the next comment, text or
    // sticker, is refused by the backend's rules, and the sheet says so in the rider's language and
    // keeps what the rider made for another try.
    // Refused because a rider blocked lena: the post's author ("author", who wrote "c1") or the rider
    // a reply answers ("other", who wrote "c2"). A reply's text names both possibilities.
    void aRiderSomebodyBlockedIsToldAndKeepsTheDraft_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("blocker");
        // An empty id stands for a comment that answers nobody.
        QTest::addColumn<QString>("answered");
        QTest::addColumn<bool>("sticker");
        QTest::addColumn<QString>("told");
        const QString comment = "Dein Kommentar wurde nicht angenommen. Möglicherweise hat dich die Person blockiert, "
                                "die den Beitrag veröffentlicht hat. Dein Entwurf bleibt erhalten.";
        const QString replyGerman = "Deine Antwort wurde nicht angenommen. Möglicherweise hat dich die Person blockiert, "
                                    "der du antwortest, oder die Person, die den Beitrag veröffentlicht hat. Dein "
                                    "Entwurf bleibt erhalten.";
        const QString reply = "Your reply was not accepted. The person you are replying to, or the person who posted "
                              "this, may have blocked you. Your draft has been kept.";
        QTest::newRow("a comment, the author blocked, in German") << "de" << "author" << "" << false << comment;
        QTest::newRow("a sticker, the author blocked, in English")
            << "en" << "author" << "" << true
            << "Your comment was not accepted. The person who posted this may have blocked you. Your draft has been kept.";
        QTest::newRow("a reply, the author blocked, in English") << "en" << "author" << "c1" << false << reply;
        QTest::newRow("a sticker reply, the author blocked, in German") << "de" << "author" << "c1" << true << replyGerman;
        // Here the post's author blocked nobody; "other", who wrote c2, did. The expected text is
        // still the one for either case.
        QTest::newRow("a reply, the answered rider blocked, in German") << "de" << "other" << "c2" << false << replyGerman;
        QTest::newRow("a sticker reply, the answered rider blocked, in English") << "en" << "other" << "c2" << true << reply;
    }
    void aRiderSomebodyBlockedIsToldAndKeepsTheDraft()
    {
        QFETCH(QString, language);
        QFETCH(QString, blocker);
        QFETCH(QString, answered);
        QFETCH(bool, sticker);
        QFETCH(QString, told);
        // The rules are registered in this test alone, after init has stored its comments. They go
        // on the app's database, and the cast throws if that is of another type.
        registerLocalCommentRules(dynamic_cast<RuledDocumentDatabase &>(*Platform::current().backend().database),
                                  *p.database, *p.clock);
        // A first comment goes through with the rules in place, so the refusal below is due to the
        // block and not to the rules as such.
        sheet->setDraft("Vor der Sperre");
        sheet->pressSend();
        waitSent();
        QCOMPARE(sheet->sendError(), QString());
        const qsizetype listed = feed->comments().size();

        // The block is stored directly because the blocker is not signed in. The id is the
        // blocker's name, "_" and lena's uid.
        awaitTask(p.database->set(DocumentPath("blockedUsers", blocker + "_" + me),
                                  {{"currentUserId", blocker}, {"blockedUserId", me}, {"createdAtEpochMillis", qint64(1)}}));
        p.setLanguage(language);
        // The reply target is set after the first comment, because a successful send clears it.
        if (!answered.isEmpty())
            sheet->answer(answered);
        // The sticker rows get a draft too, so they can show that a refused sticker leaves it
        // alone.
        sheet->setDraft("Nach der Sperre");
        if (sticker)
            sheet->pickSticker("crew", "RIDE CREW");
        else
            sheet->pressSend();
        waitSent();
        QCOMPARE(sheet->sendError(), told);
        QCOMPARE(sheet->draft(), QStringLiteral("Nach der Sperre"));
        QCOMPARE(sheet->hasReplyTo(), !answered.isEmpty());
        QCOMPARE(sheet->pendingStickerId(), sticker ? QStringLiteral("crew") : QString());
        // The refused comment must not stay in the thread, so the count is the one from before the
        // block.
        QCOMPARE(feed->comments().size(), listed);
    }

    void aTypedStickerCommandIsSentAsASticker()
    {
        // A command typed into the draft is recognised on sending: "qm-sticker:stay-safe" goes to
        // the sticker function with the id "stay-safe" and is not written as text.
        sheet->setDraft("qm-sticker:stay-safe");
        sheet->pressSend();
        waitSent();
        QCOMPARE(stickerCalls().size(), 1);
        QCOMPARE(stickerCalls().first().data.value("stickerId"), QVariant("stay-safe"));
        // Unlike a picked sticker, a typed one is sent without a request id.
        QVERIFY(!stickerCalls().first().data.contains("clientRequestId"));
    }

    void openingThePickerRaisesTheSheet()
    {
        QVERIFY(!sheet->large());
        sheet->toggleStickers();
        QVERIFY(sheet->showStickers());
        QVERIFY(sheet->large());
        sheet->toggleStickers();
        QVERIFY(!sheet->showStickers());
        // Opening the picker raises the sheet, closing it does not lower it again.
        QVERIFY(sheet->large());
    }

    void aReportAsksFirstAndCollapsesTheComment()
    {
        sheet->askReport("c2");
        QVERIFY(sheet->reportPending());
        sheet->cancelReport();
        QVERIFY(!sheet->reportPending());
        // Gives a report sent by mistake the time to show up before the calls are checked.
        settle();
        QVERIFY(p.functions->callsTo("submitContentReport").isEmpty());

        sheet->askReport("c2");
        sheet->confirmReport();
        QVERIFY(!sheet->reportPending());
        // The question closes at once, but the comment is marked as reported only later, so this
        // waits. The key is the post's path with the comment's id.
        QVERIFY(waitFor([] { return ReportVisibility::shared().contains("posts/p1/comments/c2"); }));
    }

    void deletingACommentLiftsItsRepliesToTheTop()
    {
        Platform::current().shared<AuthViewModel>();
        // The delete button for another's comment needs the administrator, and c1 is by "author".
        // The role is stored in lena's user document and reaches the shared view model with a
        // delay, hence the wait.
        awaitTask(p.database->set(DocumentPath("users", me), {{"username", "lena"}, {"role", "ADMIN"}}));
        QVERIFY(waitFor([] {
            return Platform::current().shared<AuthViewModel>().currentUser()->role == UserRole::admin;
        }));
        sheet->deleteComment("c1");
        // The list is checked without waiting, so the deletion shows at once. With c1 gone, c3 at
        // 30 is sorted by its own time after c2 at 20.
        QCOMPARE(listedIds(), (QStringList{"c2", "c3"}));
        // c3 keeps its parent id, so its row is still marked as a reply although it now stands at
        // the top level.
        QVERIFY(sheet->comments()->index(1).data(CommentListModel::IsReplyRole).toBool());
    }
};

QUILLMERE_TEST_MAIN(CommentsSheetTest)
#include "CommentsSheetTest.moc"
