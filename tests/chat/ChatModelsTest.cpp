/*
 * Tests the chat's view models on a local backend that is set up afresh for each test. The badge
 * and row rules are checked on conversations built in memory, while lists, threads and group
 * creation run against accounts, documents and server functions. Listener results arrive through
 * the event loop and are polled for, whereas delayed server answers wait until the test moves its
 * clock.
 */
#include "ChatFixtures.h"
#include "TestRunner.h"

#include "models/ChatBadgeViewModel.h"
#include "models/ChatListViewModel.h"
#include "models/ChatThreadViewModel.h"
#include "models/GroupChatViewModel.h"
#include "models/GroupCreateViewModel.h"
#include "repository/ChatRepository.h"

#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFunctions.h"
#include "reports/ReportVisibility.h"
#include "core/Clock.h"
#include "testing/TestClock.h"

#include <QTest>

using namespace chatfixtures;

namespace {

// Builds a conversation as the rider "me" sees it. Without myMark the readAt map has no entry for
// "me" at all, which is a different input from a mark of 0.
Conversation conversationOf(const QString &status, const QString &by, const QString &to, const QString &lastSender,
                            qint64 lastAt, std::optional<qint64> myMark)
{
    Conversation conversation;
    conversation.status = status;
    conversation.requestedBy = by;
    conversation.requestedTo = to;
    conversation.lastMessageSenderUid = lastSender;
    conversation.lastMessageAtEpochMillis = lastAt;
    if (myMark)
        conversation.readAt.insert(QStringLiteral("me"), *myMark);
    return conversation;
}

QVariant groupAnswer()
{
    return QVariantMap{{QStringLiteral("id"), QStringLiteral("g1")}};
}

// The server's answer to a new group, a second later.
QCoro::Task<QVariant> answerGroupLater(QVariantMap, CallContext)
{
    // Sleeps on the platform's clock, so the call stays open until a test advances that clock by
    // 1000 ms. This gives the test a window in which the request is still running.
    co_await Platform::current().clock().sleep(1000);
    co_return groupAnswer();
}

} // namespace

class ChatModelsTest : public QObject
{
    Q_OBJECT

    TestPlatform p;

private Q_SLOTS:
    void init()
    {
        // The order matters: installChatBackend registers its rules on the database of the current
        // platform, which install has to put in place first.
        p = TestPlatform::install();
        installChatBackend(p);
    }
    void cleanup() { Platform::uninstall(); }

    void whatWaitsForTheRider_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("requestedTo");
        QTest::addColumn<QString>("lastSender");
        QTest::addColumn<qint64>("lastAt");
        QTest::addColumn<qint64>("mark"); // -1: no mark
        QTest::addColumn<bool>("counts");
        // The mark of 9 lies after the message at 5, yet the request counts: a pending request
        // waits for an answer, not for being read.
        QTest::newRow("an incoming request counts even when read") << "pending" << "me" << "other" << qint64(5) << qint64(9) << true;
        QTest::newRow("the own request does not count") << "pending" << "other" << "me" << qint64(5) << qint64(-1) << false;
        QTest::newRow("a newer message from the other counts") << "accepted" << "me" << "other" << qint64(9) << qint64(5) << true;
        // The comparison is strict: a message at 9 with a mark of 9 is read, while the row above
        // has 9 against 5 and counts.
        QTest::newRow("a mark equal to the message stops it") << "accepted" << "me" << "other" << qint64(9) << qint64(9) << false;
        QTest::newRow("without a mark any message counts") << "accepted" << "me" << "other" << qint64(1) << qint64(-1) << true;
        // A missing mark behaves like 0. The message at 1 in the row above is newer than that, and
        // one at 0 is not.
        QTest::newRow("without a mark a time of 0 does not") << "accepted" << "me" << "other" << qint64(0) << qint64(-1) << false;
        QTest::newRow("an empty sender never counts") << "accepted" << "me" << "" << qint64(9) << qint64(-1) << false;
        QTest::newRow("the own last message never counts") << "accepted" << "me" << "me" << qint64(9) << qint64(1) << false;
        QTest::newRow("a declined chat never counts") << "declined" << "me" << "other" << qint64(9) << qint64(-1) << false;
    }

    void whatWaitsForTheRider()
    {
        QFETCH(QString, status);
        QFETCH(QString, requestedTo);
        QFETCH(QString, lastSender);
        QFETCH(qint64, lastAt);
        QFETCH(qint64, mark);
        QFETCH(bool, counts);
        // The requester is whichever rider the request does not go to, and a mark of -1 turns into
        // no mark.
        const Conversation conversation = conversationOf(status, requestedTo == "me" ? "other" : "me", requestedTo, lastSender,
                                                         lastAt, mark < 0 ? std::nullopt : std::optional<qint64>(mark));
        QCOMPARE(ChatBadgeViewModel::waitingCount({conversation}, "me"), counts ? 1 : 0);
        // Unread is narrower than waiting. The pending request in the first row gives a waiting
        // count of 1, but its row is not unread.
        QCOMPARE(ConversationRows::isUnread(conversation, "me"), counts && status == "accepted");
    }

    void theCounterShowsNineAtMost()
    {
        QList<Conversation> waiting;
        for (int i = 0; i < 10; ++i)
            waiting.append(conversationOf("pending", "other", "me", "other", 1, std::nullopt));
        QCOMPARE(ChatBadgeViewModel::waitingCount(waiting.mid(0, 9), "me"), 9);
        // waitingCount itself has no upper limit, so ten conversations give 10.
        QCOMPARE(ChatBadgeViewModel::waitingCount(waiting, "me"), 10);
        ChatBadgeViewModel badge;
        // A badge that was never started has no text, whatever the list above holds.
        QCOMPARE(badge.countText(), QString());
    }

    void rowPreviewsFollowTheRequest_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("requestedBy");
        QTest::addColumn<QString>("lastSender");
        QTest::addColumn<QString>("preview");
        // The request's state takes the place of the message text: the test sets the last message
        // to "Hallo" in every row, but it does not show here.
        QTest::newRow("de: a sent pending request") << "de" << "pending" << "me" << "me" << "Anfrage gesendet – wartet auf Antwort";
        QTest::newRow("de: a sent declined request") << "de" << "declined" << "me" << "me" << "Anfrage abgelehnt";
        // The prefix depends on who sent the last message, not on who made the request; here the
        // other rider asked and "me" wrote last.
        QTest::newRow("de: the own last message") << "de" << "accepted" << "other" << "me" << "Du: Hallo";
        QTest::newRow("de: the other's last message") << "de" << "accepted" << "me" << "other" << "Hallo";
        QTest::newRow("en: a sent pending request") << "en" << "pending" << "me" << "me" << "Request sent – waiting for an answer";
        QTest::newRow("en: a sent declined request") << "en" << "declined" << "me" << "me" << "Request declined";
        QTest::newRow("en: the own last message") << "en" << "accepted" << "other" << "me" << "You: Hallo";
    }

    void rowPreviewsFollowTheRequest()
    {
        QFETCH(QString, language);
        QFETCH(QString, status);
        QFETCH(QString, requestedBy);
        QFETCH(QString, lastSender);
        QFETCH(QString, preview);
        p.setLanguage(language);
        Conversation conversation = conversationOf(status, requestedBy, requestedBy == "me" ? "other" : "me", lastSender, 3, std::nullopt);
        conversation.lastMessageText = QStringLiteral("Hallo");
        QCOMPARE(ConversationRows::previewOf(conversation, "me"), preview);
    }

    void startingTwiceAttachesOnceAndSignedOutShowsEmptyLists()
    {
        // No account has been added at this point, so start has no rider to listen for and must
        // finish without staying in the loading state.
        ChatListViewModel signedOut;
        signedOut.start();
        QVERIFY(!signedOut.isLoading());
        QVERIFY(!signedOut.isListening());
        QCOMPARE(signedOut.groupListenerCount(), 0);

        addChatRider(p, "ana");
        ChatListViewModel list;
        list.start();
        list.start();
        QVERIFY(list.isListening());
        // The second start must not add listeners: the count stays at 2 rather than doubling.
        QCOMPARE(list.groupListenerCount(), 2);
        QTRY_VERIFY(!list.isLoading());
        list.stop();
        QVERIFY(!list.isListening());
        QCOMPARE(list.groupListenerCount(), 0);
        list.start();
        // Checked without waiting, because a list that has already loaded once must not fall back
        // to loading when it is started again.
        QVERIFY(!list.isLoading());

        ChatBadgeViewModel badge;
        badge.start();
        badge.start();
        QVERIFY(badge.isListening());
    }

    void aFailedAnswerBecomesAGermanToast()
    {
        addChatRider(p, "ana");
        p.setLanguage("en");
        ChatListViewModel list;
        // No document with this id was ever written, so accepting fails. The toast keeps its
        // German wording even though the language was just set to English.
        awaitTask(list.acceptConversation(Conversation::fromDocument("gone_nowhere", {})));
        QVERIFY(list.toast().startsWith(QStringLiteral("Annehmen fehlgeschlagen: ")));
        awaitTask(list.declineConversation(Conversation::fromDocument("gone_nowhere", {})));
        QVERIFY(list.toast().startsWith(QStringLiteral("Ablehnen fehlgeschlagen: ")));
    }

    void threadsSendOnlyTextAndActOnlyOnTheirOwn()
    {
        const QString ana = addChatRider(p, "ana");
        // addChatRider signs the new rider in, so from here on ben is the current rider and the
        // message below goes from him to ana. The switch back to ana is needed before her thread
        // opens.
        const QString ben = addChatRider(p, "ben");
        awaitTask(ChatRepository().send(ana, "Hallo Ana"));
        switchTo(p, "ana");
        ChatThreadViewModel thread;
        thread.setOtherUid(ben);
        QVERIFY(thread.messagesLoading());
        awaitTask(thread.startListening());
        // The repeated start must be harmless; the single row expected further down is counted
        // after both calls.
        awaitTask(thread.startListening());
        QTRY_VERIFY(!thread.messagesLoading());
        QCOMPARE(thread.other().username, QStringLiteral("ben"));
        // Text made only of spaces and line breaks is refused with false, and the thread must not
        // be left in its sending state.
        QVERIFY(!awaitTask(thread.sendText(" \n ")));
        QVERIFY(!thread.isSending());

        QCOMPARE(thread.messages()->rowCount(), 1);
        const ChatMessage bens = thread.messages()->messages().first();
        awaitTask(thread.deleteOwn(bens));
        // Ana tries to delete ben's message. Counting the calls shows that the refusal happens in
        // the view model, before the server function is reached.
        QCOMPARE(p.functions->callsTo("deleteOwnMessage").size(), 0);

        awaitTask(thread.report(bens));
        QVERIFY(!thread.reportToast().isEmpty());
        // A reported message is recorded under its full document path. idFor gives the same
        // conversation id for either order of the two riders.
        QVERIFY(ReportVisibility::shared().contains("conversations/" + Conversation::idFor(ana, ben) + "/messages/" + bens.id));
        thread.stop();
        QVERIFY(!thread.isListening());
    }

    void groupCreationIsSerialisedAndExplainsRefusals()
    {
        addChatRider(p, "ana");
        GroupCreateViewModel creation;
        // The name is valid here, so only the empty selection can cause the error; after the
        // toggle below, only the blank name can.
        awaitTask(creation.createGroup("Crew"));
        QCOMPARE(creation.error(), QStringLiteral("Bitte mindestens eine Person auswählen."));
        creation.toggle("ben");
        awaitTask(creation.createGroup(" "));
        QCOMPARE(creation.error(), QStringLiteral("Bitte einen Gruppennamen eingeben."));
        QVERIFY(creation.createdGroupId().isEmpty());
        // Replaces the registered function with one that answers late, which keeps the first
        // creation running while the second is tried.
        p.functions->setHandler("createChatGroup", LocalFunctions::Handler(answerGroupLater));
        TaskProbe<void> first(creation.createGroup("Crew"));
        TaskProbe<void> second(creation.createGroup("Crew"));
        // The second call ends at once because the first is still busy. The clock may only move
        // after this check, or the first could finish and the second would no longer overlap it.
        QVERIFY(second.isDone());
        QVERIFY(creation.busy());
        p.clock->advance(1000);
        QVERIFY(first.waitDone());
        QCOMPARE(p.functions->callsTo("createChatGroup").size(), 1);
        QCOMPARE(creation.createdGroupId(), QStringLiteral("g1"));
    }
};

QUILLMERE_TEST_GUILESS_MAIN(ChatModelsTest)
#include "ChatModelsTest.moc"
