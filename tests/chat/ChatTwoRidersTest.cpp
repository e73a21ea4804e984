#include "ChatFixtures.h"
#include "TestRunner.h"

#include "models/ChatBadgeViewModel.h"
#include "models/ChatListViewModel.h"
#include "models/ChatThreadViewModel.h"
#include "models/ConversationRows.h"
#include "models/GroupChatViewModel.h"
#include "models/GroupCreateViewModel.h"
#include "repository/ChatErrors.h"
#include "repository/ChatRepository.h"

#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "testing/TestClock.h"

#include <QAbstractItemModelTester>
#include <QTest>

using namespace chatfixtures;

// Two riders on one local backend, each with the screens' models, going through a request, its
// refusal, its acceptance by writing, the unread marks, and a group's life.
class ChatTwoRidersTest : public QObject
{
    Q_OBJECT

    TestPlatform p;
    QString ana;
    QString ben;

    static bool unreadAt(ConversationRows &rows, int row)
    {
        return rows.data(rows.index(row), ConversationRows::UnreadRole).toBool();
    }

private Q_SLOTS:
    void init()
    {
        p = TestPlatform::install();
        installChatBackend(p);
        ana = addChatRider(p, "ana");
        ben = addChatRider(p, "ben");
    }
    void cleanup() { Platform::uninstall(); }

    void aRequestIsDeclinedThenAcceptedByWritingAndAGroupLives()
    {
        // Each rider's screens, attached while that rider is signed in.
        switchTo(p, "ana");
        ChatBadgeViewModel anaBadge;
        anaBadge.start();
        ChatListViewModel anaList;
        anaList.start();
        ChatThreadViewModel anaThread;
        anaThread.setOtherUid(ben);
        awaitTask(anaThread.startListening());

        switchTo(p, "ben");
        ChatBadgeViewModel benBadge;
        benBadge.start();
        ChatListViewModel benList;
        benList.start();
        QAbstractItemModelTester incomingTester(benList.incoming(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester chatsTester(benList.chats(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        ChatThreadViewModel benThread;
        benThread.setOtherUid(ana);
        awaitTask(benThread.startListening());
        QTRY_VERIFY(!benList.isLoading());

        // Ana asks.
        switchTo(p, "ana");
        QVERIFY(awaitTask(anaThread.sendText("Hallo Ben, fährst du mit?")));
        QTRY_COMPARE(benList.incoming()->rowCount(), 1);
        QTRY_COMPARE(anaList.outgoing()->rowCount(), 1);
        QCOMPARE(anaList.outgoing()->data(anaList.outgoing()->index(0), ConversationRows::PreviewRole),
                 QVariant("Anfrage gesendet – wartet auf Antwort"));
        QTRY_COMPARE(benBadge.count(), 1);
        QCOMPARE(anaBadge.count(), 0);
        QCOMPARE(anaThread.bottomBar(), QStringLiteral("pending"));
        QVERIFY(!awaitTask(anaThread.sendText("Noch da?")));
        QCOMPARE(anaThread.errorToast(), ChatError(ChatError::Kind::requestStillPending).description());

        // Ben sees the decision bar and declines from the list.
        switchTo(p, "ben");
        QTRY_VERIFY(benThread.hasConversation());
        QCOMPARE(benThread.bottomBar(), QStringLiteral("decision"));
        const Conversation request = benList.incoming()->conversations().first();
        awaitTask(benList.declineConversation(request));
        QTRY_COMPARE(benList.incoming()->data(benList.incoming()->index(0), ConversationRows::StatusRole), QVariant("declined"));
        QTRY_COMPARE(benBadge.count(), 0);
        QCOMPARE(benThread.bottomBar(), QStringLiteral("composer"));

        switchTo(p, "ana");
        QTRY_COMPARE(anaThread.bottomBar(), QStringLiteral("declined"));
        QVERIFY(!awaitTask(anaThread.sendText("Bitte?")));
        QCOMPARE(anaThread.errorToast(), ChatError(ChatError::Kind::requestDeclined).description());

        // Ben changes his mind and simply writes: that accepts.
        switchTo(p, "ben");
        p.clock->advance(60'000);
        QVERIFY(awaitTask(benThread.sendText("Doch, gern!")));
        QTRY_COMPARE(benList.chats()->rowCount(), 1);
        QCOMPARE(benList.incoming()->rowCount(), 0);
        QCOMPARE(unreadAt(*benList.chats(), 0), false);

        // Ana's badge and dot follow until she reads the chat.
        QTRY_COMPARE(anaBadge.count(), 1);
        QTRY_COMPARE(anaList.chats()->rowCount(), 1);
        QVERIFY(unreadAt(*anaList.chats(), 0));
        // Ana's open thread marks it read once she is the one signed in.
        switchTo(p, "ana");
        p.clock->advance(1000);
        ChatThreadViewModel anaReading;
        anaReading.setOtherUid(ben);
        awaitTask(anaReading.startListening());
        QTRY_COMPARE(anaBadge.count(), 0);
        QTRY_VERIFY(!unreadAt(*anaList.chats(), 0));
        QTRY_COMPARE(anaReading.messages()->rowCount(), 2);
        QCOMPARE(anaReading.bottomBar(), QStringLiteral("composer"));

        // Ana answers: Ben's badge and dot follow, and his open thread reads it.
        p.clock->advance(1000);
        QVERIFY(awaitTask(anaReading.sendText("Super, bis später")));
        QTRY_COMPARE(benBadge.count(), 1);
        switchTo(p, "ben");
        awaitTask(ChatRepository().markRead(Conversation::idFor(ana, ben)));
        QTRY_COMPARE(benBadge.count(), 0);
        QTRY_VERIFY(!unreadAt(*benList.chats(), 0));

        // A group: Ana founds it with Ben, who accepts from his list; both write; Ben leaves.
        switchTo(p, "ana");
        GroupCreateViewModel creation;
        creation.start();
        QTRY_COMPARE(creation.contacts().size(), 1);
        QCOMPARE(creation.contacts().first().uid, ben);
        creation.toggle(ben);
        awaitTask(creation.createGroup("Feierabendrunde"));
        QVERIFY(creation.error().isEmpty());
        const QString groupId = creation.createdGroupId();
        QVERIFY(!groupId.isEmpty());
        QTRY_COMPARE(anaList.groups()->rowCount(), 1);
        QTRY_COMPARE(benList.groupInvites()->rowCount(), 1);

        switchTo(p, "ben");
        awaitTask(benList.acceptInvitation(benList.groupInvites()->groups().first()));
        QTRY_COMPARE(benList.groups()->rowCount(), 1);
        QTRY_COMPARE(benList.groupInvites()->rowCount(), 0);
        GroupChatViewModel benGroup;
        benGroup.setGroupId(groupId);
        awaitTask(benGroup.startListening());
        QVERIFY(awaitTask(benGroup.sendText("Bin dabei")));

        switchTo(p, "ana");
        GroupChatViewModel anaGroup;
        anaGroup.setGroupId(groupId);
        awaitTask(anaGroup.startListening());
        QVERIFY(awaitTask(anaGroup.sendText("Treffpunkt 18 Uhr")));
        QTRY_COMPARE(anaGroup.messages()->rowCount(), 2);

        switchTo(p, "ben");
        awaitTask(benGroup.leave());
        QVERIFY(benGroup.left());
        QTRY_COMPARE(benList.groups()->rowCount(), 0);
        QCOMPARE(documentAt(p, "groups/" + groupId).value("members").toList(), QVariantList{ana});
        // Groups never count on the messages button.
        QCOMPARE(anaBadge.count(), 0);

        for (ChatListViewModel *list : {&anaList, &benList})
            list->stop();
    }

    // Ana deletes her account after they talked: Ben still reads the chat under her name, the
    // thread says she is gone and takes nothing more, and the backend refuses a write around it.
    void aChatWithADeletedRiderIsReadOnly()
    {
        switchTo(p, "ana");
        awaitTask(ChatRepository().send(ben, "Hallo Ben"));
        switchTo(p, "ben");
        awaitTask(ChatRepository().accept(Conversation::idFor(ana, ben)));
        awaitTask(ChatRepository().send(ana, "Hallo Ana"));
        awaitTask(p.database->deleteDocument(DocumentPath(QStringLiteral("users"), ana)));

        ChatThreadViewModel thread;
        thread.setOtherUid(ana);
        awaitTask(thread.startListening());
        QTRY_COMPARE(thread.messages()->rowCount(), 2);
        QVERIFY(thread.otherDeleted());
        QCOMPARE(thread.bottomBar(), QStringLiteral("gone"));
        QCOMPARE(thread.otherUsername(), QStringLiteral("ana"));

        QVERIFY(!awaitTask(thread.sendText("Bist du noch da?")));
        TaskProbe<void> direct(ChatRepository().send(ana, "Bist du noch da?"));
        QVERIFY(direct.waitDone());
        QVERIFY(direct.failed());
        settle();
        QCOMPARE(thread.messages()->rowCount(), 2);
    }
};

QUILLMERE_TEST_GUILESS_MAIN(ChatTwoRidersTest)
#include "ChatTwoRidersTest.moc"
