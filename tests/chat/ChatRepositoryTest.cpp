/*
 * Runs the one-to-one and group chat repositories against a local backend and checks both the
 * errors they raise and the documents they leave behind. QTest calls init() before each test and
 * data row, so each begins with a newly installed platform, the riders ana and ben, and ana signed
 * in. Repository calls act as whoever switchTo() signed in last. The database reached through
 * Platform::current() can refuse that rider, while p.database plants and inspects documents
 * regardless of who is signed in. RacingFirstMessage sits in front of the stored data and stays
 * passive until a test fills in its conversation field.
 */
#include "ChatFixtures.h"
#include "TestRunner.h"

#include "repository/ChatErrors.h"
#include "repository/ChatGroupRepository.h"
#include "repository/ChatRepository.h"
#include "models/MessageRows.h"

#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFunctions.h"
#include "testing/ForwardingDatabase.h"
#include "testing/TestClock.h"
#include "testing/WrappedDatabase.h"

#include <QTest>

using namespace chatfixtures;

namespace {

// The chat error a task ended with; none when it succeeded or failed otherwise.
std::optional<ChatError::Kind> chatErrorOf(QCoro::Task<> task)
{
    // awaitTask rethrows what the task threw, so the kind can be picked out here.
    try {
        awaitTask(std::move(task));
    } catch (const ChatError &error) {
        return error.kind();
    } catch (...) {
    }
    // Success and a failure of another type both end here. An empty result alone therefore does
    // not prove that a message went out; privacyAndBlocksRefuseRequests also checks that the
    // conversation exists.
    return std::nullopt;
}

// Plants another rider's first message the moment a conversation is read once: two first messages
// written at the same moment.
class RacingFirstMessage final : public ForwardingDatabase
{
public:
    using ForwardingDatabase::ForwardingDatabase;

    // The bare conversation id, without the "conversations/" prefix. Empty means disarmed, so
    // reads pass straight through; the two maps below must be filled before a send is started with
    // this set.
    QString conversation;
    QVariantMap conversationData;
    QVariantMap requestData;

    // The real read finishes first and its result is kept, then the other rider's documents are
    // written. The caller thus works from a snapshot that is already out of date when it arrives.
    QCoro::Task<DocumentSnapshot> getDocument(DocumentPath path) override
    {
        DocumentSnapshot snapshot = co_await inner().getDocument(path);
        if (!conversation.isEmpty() && path.toString() == QStringLiteral("conversations/") + conversation) {
            const QString planted = conversation;
            // Disarmed before the first write, so the race happens once. A caller that reads the
            // conversation again gets the planted documents instead of having them written a
            // second time over its own.
            conversation.clear();
            co_await inner().set(path, conversationData, SetMode::Overwrite);
            // "request" is the fixed id under which a conversation's first message is stored, so
            // this takes the very place the sender under test is about to write to.
            co_await inner().set(path.collection(QStringLiteral("messages")).document(QStringLiteral("request")), requestData,
                                 SetMode::Overwrite);
        }
        co_return snapshot;
    }
};

} // namespace

class ChatRepositoryTest : public QObject
{
    Q_OBJECT

    TestPlatform p;
    // Not owned: the wrapper belongs to the installed platform's database, and the pointer is set
    // anew by each init(). It must not be used after cleanup().
    RacingFirstMessage *racing = nullptr;
    QString ana;
    QString ben;
    QString id;

    // Reads the stored document anew on each call. A test that keeps the result in a local has to
    // call this again after a later write.
    QVariantMap conversation() { return documentAt(p, "conversations/" + id); }

private Q_SLOTS:
    void init()
    {
        // The callback receives the platform's own database and hands back the one to install,
        // which puts the wrapper between the repositories and the stored data.
        p = installTestPlatform([this](std::unique_ptr<DocumentDatabase> inner) {
            auto wrapped = std::make_unique<RacingFirstMessage>(std::move(inner));
            // The raw pointer has to be taken before the return, because ownership leaves this
            // function with it.
            racing = wrapped.get();
            return wrapped;
        });
        installChatBackend(p);
        ana = addChatRider(p, "ana");
        // Ben has an avatar and Ana has none, so theFirstMessageCreatesARequest sees both forms of
        // participantInfo.
        ben = addChatRider(p, "ben", {{"avatarUrl", "https://storage.local.invalid/o/ben.jpg"}});
        id = Conversation::idFor(ana, ben);
        // addChatRider leaves the rider it added signed in, which would be ben at this point. The
        // tests count on starting as ana.
        switchTo(p, "ana");
    }
    void cleanup() { Platform::uninstall(); }

    void theFirstMessageCreatesARequest()
    {
        // The test clock moves when a test advances it, so the time taken here can be compared
        // exactly with the stored stamps.
        const qint64 now = p.clock->nowMs();
        awaitTask(ChatRepository().send(ben, "  Hallo Ben!\n"));
        const QVariantMap data = conversation();
        QCOMPARE(data.value("status"), QVariant("pending"));
        // The uids are not known in advance, so the expected order comes from sorting them, as the
        // stored participants list is sorted whoever writes first.
        QStringList sorted{ana, ben};
        sorted.sort();
        QCOMPARE(data.value("participants").toStringList(), sorted);
        QCOMPARE(data.value("requestedBy"), QVariant(ana));
        QCOMPARE(data.value("requestedTo"), QVariant(ben));
        // The sender has read up to their own message. The 0 for the other rider lies before any
        // message time, which leaves the request unread for them.
        QCOMPARE(data.value("readAt"), QVariant(QVariantMap{{ana, now}, {ben, qint64(0)}}));
        QCOMPARE(data.value("participantInfo").toMap().value(ben).toMap().value("avatarUrl"),
                 QVariant("https://storage.local.invalid/o/ben.jpg"));
        // A missing avatar is stored as an explicit null. An absent key would give an invalid
        // variant and an empty text a string type, and both would fail here.
        QCOMPARE(data.value("participantInfo").toMap().value(ana).toMap().value("avatarUrl").typeId(), QMetaType::Nullptr);
        const QVariantMap request = documentAt(p, "conversations/" + id + "/messages/request");
        QCOMPARE(request.value("text"), QVariant("Hallo Ben!"));
        QCOMPARE(request.value("senderUid"), QVariant(ana));
        QCOMPARE(request.value("createdAtEpochMillis"), QVariant(now));
    }

    // Walks one conversation from pending to declined to accepted, switching riders in between.
    // The steps build on each other: each refusal is checked in the state the previous step left.
    void theRequestMovesOnlyFromTheRightSide()
    {
        awaitTask(ChatRepository().send(ben, "Hallo"));
        // One message is all the requester gets until the other side answers.
        QCOMPARE(chatErrorOf(ChatRepository().send(ben, "Noch da?")), ChatError::Kind::requestStillPending);
        // The requester cannot answer the own request: neither through the repository nor around it.
        QCOMPARE(chatErrorOf(ChatRepository().accept(id)), ChatError::Kind::notAddressee);
        QVERIFY(isDenied(Platform::current().backend().database->update(DocumentPath("conversations", id),
                                                                          {{"status", "accepted"}})));
        QCOMPARE(conversation().value("status"), QVariant("pending"));

        switchTo(p, "ben");
        // Moves the clock away from the time of the request, so the readAt check below can only
        // match a stamp made by decline().
        p.clock->advance(1000);
        awaitTask(ChatRepository().decline(id));
        QCOMPARE(conversation().value("status"), QVariant("declined"));
        // Declining also counts as having read the request.
        QCOMPARE(conversation().value("readAt").toMap().value(ben), QVariant(p.clock->nowMs()));

        switchTo(p, "ana");
        QCOMPARE(chatErrorOf(ChatRepository().send(ben, "Bitte?")), ChatError::Kind::requestDeclined);
        // A declined request still belongs to its addressee, so the requester is told the same as
        // before and cannot change the answer.
        QCOMPARE(chatErrorOf(ChatRepository().decline(id)), ChatError::Kind::notAddressee);

        switchTo(p, "ben");
        p.clock->advance(1000);
        // The addressee needs no separate accept(): writing does it, even after a decline. The
        // same write must update the status, the preview fields and the writer's own read mark.
        awaitTask(ChatRepository().send(ana, "Doch, gern!"));
        const QVariantMap data = conversation();
        QCOMPARE(data.value("status"), QVariant("accepted"));
        QCOMPARE(data.value("lastMessageSenderUid"), QVariant(ben));
        QCOMPARE(data.value("lastMessageText"), QVariant("Doch, gern!"));
        QCOMPARE(data.value("readAt").toMap().value(ben), QVariant(p.clock->nowMs()));

        switchTo(p, "ana");
        awaitTask(ChatRepository().send(ben, "Super"));
        QCOMPARE(conversation().value("lastMessageSenderUid"), QVariant(ana));
    }

    // The rows fix the order of the checks: the text comes before the sign-in. An empty text sent
    // while signed out fails both, and "empty" is the one reported.
    void textsAreCheckedBeforeAnythingElse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("error");
        QTest::newRow("spaces and line breaks are empty") << " \n\t " << true << int(ChatError::Kind::empty);
        // One above the limit; longTextsKeepTheirWholeTextAndAShortPreview sends exactly 2000 and
        // expects it to pass.
        QTest::newRow("2001 characters are too long") << QString(2001, 'x') << true << int(ChatError::Kind::tooLong);
        QTest::newRow("an empty text signed out is still empty") << "" << false << int(ChatError::Kind::empty);
        QTest::newRow("signed out") << "Hi" << false << int(ChatError::Kind::notSignedIn);
    }

    void textsAreCheckedBeforeAnythingElse()
    {
        QFETCH(QString, text);
        QFETCH(bool, signedIn);
        QFETCH(int, error);
        if (!signedIn)
            p.auth->signOut();
        QCOMPARE(chatErrorOf(ChatRepository().send(ben, text)), ChatError::Kind(error));
        // A refused text must not leave a conversation without messages behind.
        QVERIFY(!documentExists(p, "conversations/" + id));
    }

    void longTextsKeepTheirWholeTextAndAShortPreview()
    {
        // 250 characters lie above the 200 kept for the preview. Each "ä" takes two bytes in
        // UTF-8, so a preview cut by bytes would come out at a different length than
        // text.left(200).
        const QString text = QString(250, QChar(u'ä'));
        awaitTask(ChatRepository().send(ben, text));
        QCOMPARE(conversation().value("lastMessageText").toString(), text.left(200));
        QCOMPARE(documentAt(p, "conversations/" + id + "/messages/request").value("text").toString(), text);
        switchTo(p, "ben");
        // The longest text allowed. It needs no comparison, since awaitTask would throw and fail
        // the test if it were refused.
        awaitTask(ChatRepository().send(ana, QString(2000, 'y')));
    }

    void nobodyWritesToThemselvesOrToNobody()
    {
        QCOMPARE(chatErrorOf(ChatRepository().send(ana, "Ich")), ChatError::Kind::selfChat);
        // An empty uid is refused with the same kind as the sender's own.
        QCOMPARE(chatErrorOf(ChatRepository().send(QString(), "Wer?")), ChatError::Kind::selfChat);
    }

    void aMissingProfileCreatesNothing()
    {
        QCOMPARE(chatErrorOf(ChatRepository().send("gone", "Hallo")), ChatError::Kind::profileMissing);
        // The profile has to be looked up before anything is written; otherwise a conversation
        // with nobody on the other side would remain.
        QVERIFY(!documentExists(p, "conversations/" + Conversation::idFor(ana, "gone")));
    }

    void aPositionCarriesNoTextAndALocalisedPreview()
    {
        // The preview is stored as finished text in the sender's language, so the language must be
        // fixed before sending.
        p.setLanguage("en");
        awaitTask(ChatRepository().shareLocation(ben, 52.52, 13.405));
        const QVariantMap message = documentAt(p, "conversations/" + id + "/messages/request");
        // The text field is present but empty, which differs from a missing field: that would read
        // back as an invalid variant.
        QCOMPARE(message.value("text"), QVariant(QString()));
        QCOMPARE(message.value("location"), QVariant(QVariantMap{{"lat", 52.52}, {"lng", 13.405}}));
        QCOMPARE(conversation().value("lastMessageText"), QVariant("📍 Location shared"));
    }

    // Each row sets ben's privacy choice, whether ana follows him, whether he blocked her, and
    // whether her request should go through. The "nobody" and unknown rows have her follow him, to
    // show that following does not help there.
    void privacyAndBlocksRefuseRequests_data()
    {
        QTest::addColumn<QString>("privacy");
        QTest::addColumn<bool>("follows");
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<bool>("sent");
        QTest::newRow("everyone") << "EVERYONE" << false << false << true;
        QTest::newRow("followers, followed") << "FOLLOWERS" << true << false << true;
        QTest::newRow("followers, not followed") << "FOLLOWERS" << false << false << false;
        QTest::newRow("nobody") << "NOBODY" << true << false << false;
        QTest::newRow("an unknown choice counts as nobody") << "FRIENDS" << true << false << false;
        QTest::newRow("blocked") << "EVERYONE" << false << true << false;
    }

    void privacyAndBlocksRefuseRequests()
    {
        QFETCH(QString, privacy);
        QFETCH(bool, follows);
        QFETCH(bool, blocked);
        QFETCH(bool, sent);
        // Merge keeps the other profile fields that addChatRider stored; the choice is laid over
        // them.
        awaitTask(p.database->set(DocumentPath("users", ben), {{"username", "ben"}, {"chatRequestsPrivacy", privacy}},
                                  SetMode::Merge));
        // The follower is the document id beneath the followed rider, so this reads as "ana
        // follows ben".
        if (follows)
            awaitTask(p.database->set(DocumentPath::parse("users/" + ben + "/followers/" + ana), {{"createdAtEpochMillis", 1}}));
        // The block's id is the blocking rider, an underscore, then the blocked one. Here ben
        // blocks ana, who is the one sending.
        if (blocked)
            awaitTask(p.database->set(DocumentPath("blockedUsers", ben + "_" + ana), {{"currentUserId", ben}}));
        const std::optional<ChatError::Kind> error = chatErrorOf(ChatRepository().send(ben, "Hallo"));
        QCOMPARE(!error.has_value(), sent);
        // Privacy refusals and real blocks share one kind, so the sender cannot tell which of them
        // applied.
        if (!sent)
            QCOMPARE(error, ChatError::Kind::blocked);
        // Also catches a send that failed with something other than a ChatError, which chatErrorOf
        // reports as no error.
        QCOMPARE(documentExists(p, "conversations/" + id), sent);
    }

    // A rider who blocked another may still write to them, but sends them no position, neither as
    // the first message nor in an accepted chat, and is told why; the blocked rider is refused as
    // before. Lifting the block lets positions through again.
    void aPositionNeverGoesToARiderTheSenderBlocked()
    {
        // The blocking rider comes first in the id, so this is ana's block on ben, the reverse of
        // the one in privacyAndBlocksRefuseRequests.
        const DocumentPath block("blockedUsers", ana + "_" + ben);
        const QVariantMap blockFields{{"currentUserId", ana}, {"blockedUserId", ben}, {"createdAtEpochMillis", qint64(1)}};
        awaitTask(p.database->set(block, blockFields));
        const std::optional<ChatError::Kind> first = chatErrorOf(ChatRepository().shareLocation(ben, 52.52, 13.405));
        QCOMPARE(first, ChatError::Kind::positionToBlocked);
        QVERIFY(!documentExists(p, "conversations/" + id));

        awaitTask(ChatRepository().send(ben, "Hallo"));
        switchTo(p, "ben");
        awaitTask(ChatRepository().accept(id));
        // From the blocked side both kinds of message fail with the general "blocked". The special
        // kind for positions is kept for the rider who made the block and knows of it.
        QCOMPARE(chatErrorOf(ChatRepository().shareLocation(ana, 48.2, 16.37)), ChatError::Kind::blocked);
        QCOMPARE(chatErrorOf(ChatRepository().send(ana, "Warum?")), ChatError::Kind::blocked);

        switchTo(p, "ana");
        QCOMPARE(chatErrorOf(ChatRepository().shareLocation(ben, 52.52, 13.405)), ChatError::Kind::positionToBlocked);
        // Around the repository: the message alone, without the last-message fields.
        const qint64 now = p.clock->nowMs();
        // Shaped like a position message sent by the repository, so the refusal comes from the
        // position and not from a malformed document.
        const QVariantMap raw{{"senderUid", ana}, {"createdAtEpochMillis", now}, {"text", QString()},
                              {"location", QVariantMap{{"lat", 52.52}, {"lng", 13.405}}}};
        QVERIFY(isDenied(Platform::current().backend().database->set(
            DocumentPath::parse("conversations/" + id + "/messages/planted"), raw)));
        // Read through p.database to see what is really stored, not a view from which positions
        // have been withheld.
        const QuerySnapshot messages =
            awaitTask(p.database->getDocuments(Query(CollectionPath::parse("conversations/" + id + "/messages"))));
        for (const DocumentSnapshot &message : messages.documents)
            QVERIFY2(!message.data.contains("location"), qPrintable(message.id));
        // The refused positions must not have closed the chat to plain text.
        awaitTask(ChatRepository().send(ben, "Text geht noch"));

        awaitTask(p.database->deleteDocument(block));
        // No new conversation or acceptance is needed: the check looks at the block as it stands
        // at the time of sending.
        awaitTask(ChatRepository().shareLocation(ben, 52.52, 13.405));
        QCOMPARE(conversation().value("lastMessageText"), QVariant(ChatRepository::locationPreview()));
    }

    // Positions sent before a block, one-to-one or in a group, are withheld from the other rider of
    // the block (whichever made it) while it stands, through reads and listeners; the sender keeps
    // seeing their own, a third rider sees them all, and lifting the block shows them again.
    void aBlockWithholdsPositionsAlreadySent()
    {
        // Fixes the wording of the withheld row compared near the end.
        p.setLanguage("en");
        const QString cleo = addChatRider(p, "cleo");
        switchTo(p, "ana");
        awaitTask(ChatRepository().shareLocation(ben, 52.52, 13.405));
        const QString groupId = awaitTask(ChatGroupRepository().createGroup("Crew", {ben, cleo}));
        // Shared while ben and cleo are still only invited; they can read it later, once they have
        // accepted.
        awaitTask(ChatGroupRepository().shareLocation(groupId, 52.5, 13.4));
        for (const QString name : {"ben", "cleo"}) {
            switchTo(p, name);
            awaitTask(ChatGroupRepository().accept(groupId));
        }
        switchTo(p, "ben");
        awaitTask(ChatRepository().accept(id));
        // The conversation now holds one position from each rider and the group holds one from
        // ana, so each reader below has a distinct expected list.
        awaitTask(ChatRepository().shareLocation(ana, 48.2, 16.37));
        const DocumentPath block("blockedUsers", ben + "_" + ana);
        awaitTask(p.database->set(block, {{"currentUserId", ben}, {"blockedUserId", ana}, {"createdAtEpochMillis", qint64(1)}}));

        // One reference serves the whole test: what it returns follows the rider signed in at the
        // time of the call, not the one signed in here.
        DocumentDatabase &client = *Platform::current().backend().database;
        // Whose positions each reader is shown, in a chat's messages.
        const auto positionsShown = [&](const QString &chat) {
            // Collects the sender of each visible position. A message with neither a position nor
            // the withheld mark adds a text that no expected list contains, so a position that
            // vanished without being marked fails the comparison and names the message.
            QStringList senders;
            const QuerySnapshot messages = awaitTask(client.getDocuments(Query(CollectionPath::parse(chat + "/messages"))));
            for (const DocumentSnapshot &message : messages.documents) {
                const ChatMessage read = ChatMessage::fromDocument(message.id, message.data);
                if (read.location)
                    senders.append(read.senderUid);
                else if (!read.locationWithheld)
                    senders.append("neither shown nor withheld: " + message.id);
            }
            // Makes the result independent of the order in which the documents come back.
            senders.sort();
            return senders;
        };
        const QString conversationPath = "conversations/" + id;
        const QString groupPath = "groups/" + groupId;
        // Ben made the block and loses sight of ana's position; his own stays visible to him.
        QCOMPARE(positionsShown(conversationPath), QStringList{ben});
        QCOMPARE(positionsShown(groupPath), QStringList());
        switchTo(p, "ana");
        // The same holds for the blocked side: ana is shown her own position and not ben's.
        QCOMPARE(positionsShown(conversationPath), QStringList{ana});
        QCOMPARE(positionsShown(groupPath), QStringList{ana});
        switchTo(p, "cleo");
        QCOMPARE(positionsShown(groupPath), QStringList{ana});

        // A listener of the blocked rider, and the row the thread shows for the withheld position.
        switchTo(p, "ana");
        QList<ChatMessage> seen;
        const ListenerRegistration listener =
            ChatRepository().observeMessages(id, [&seen](const QList<ChatMessage> &list) { seen = list; }, [](const BackendError &) {});
        // A withheld message is still delivered, without its position. It is not dropped from the
        // list, so the count stays at two.
        QTRY_COMPARE(seen.size(), 2);
        MessageRows rows;
        rows.replace(seen, ana, conversationPath);
        QStringList texts;
        // Gathers the text of each row that shows no position. Ana's own row has one, so exactly
        // one text, the placeholder for ben's, may remain.
        for (int row = 0; row < rows.rowCount(); ++row) {
            const QModelIndex index = rows.index(row);
            if (!rows.data(index, MessageRows::HasLocationRole).toBool())
                texts.append(rows.data(index, MessageRows::TextRole).toString());
        }
        QCOMPARE(texts, QStringList{"Location not visible"});

        // The withheld positions were left in storage all along, so removing the block is enough
        // to bring them back without another send.
        awaitTask(p.database->deleteDocument(block));
        QStringList bothSenders{ana, ben};
        bothSenders.sort();
        QCOMPARE(positionsShown(conversationPath), bothSenders);
        switchTo(p, "ben");
        QCOMPARE(positionsShown(groupPath), QStringList{ana});
    }

    void twoFirstMessagesAtOnceKeepBoth()
    {
        // Ben's first message lands between Ana's read and her write.
        racing->conversation = id;
        // Must look like a conversation the repository could have written, with the smaller uid
        // first, because the send under test continues from it.
        racing->conversationData = {{"participants", QVariantList{std::min(ana, ben), std::max(ana, ben)}},
                                    {"status", "pending"},
                                    {"requestedBy", ben},
                                    {"requestedTo", ana},
                                    {"lastMessageText", "Von Ben"},
                                    {"lastMessageSenderUid", ben},
                                    {"lastMessageAtEpochMillis", qint64(5)},
                                    {"readAt", QVariantMap{{ben, qint64(5)}, {ana, qint64(0)}}}};
        racing->requestData = {{"senderUid", ben}, {"text", "Von Ben"}, {"createdAtEpochMillis", qint64(5)}};
        // Ana's send read "no conversation yet" and so tries to open one. It then has to notice
        // that ben got there first and treat her text as an answer to his request.
        awaitTask(ChatRepository().send(ben, "Von Ana"));
        const QVariantMap data = conversation();
        // Ben remains the requester, and ana's message accepts his request just as a normal reply
        // would.
        QCOMPARE(data.value("requestedBy"), QVariant(ben));
        QCOMPARE(data.value("status"), QVariant("accepted"));
        QCOMPARE(data.value("lastMessageText"), QVariant("Von Ana"));
        // Ben's text keeps the "request" place, so ana's must have been stored under another id;
        // the count of two below confirms that neither was lost.
        QCOMPARE(documentAt(p, "conversations/" + id + "/messages/request").value("text"), QVariant("Von Ben"));
        const QuerySnapshot messages =
            awaitTask(p.database->getDocuments(Query(CollectionPath::parse("conversations/" + id + "/messages"))));
        QCOMPARE(messages.size(), 2);
    }

    void onlyTheTwoRidersReadAChat()
    {
        awaitTask(ChatRepository().send(ben, "Hallo"));
        // Adding cleo also signs her in, so the reads that follow are made by a rider who is not
        // in the chat.
        addChatRider(p, "cleo");
        DocumentDatabase &client = *Platform::current().backend().database;
        // The wrapper coroutine drops the snapshot, as isDenied takes a task without a result. The
        // lambda has to outlive its coroutine, which it does while both stay within this one
        // expression.
        QVERIFY(isDenied([&]() -> QCoro::Task<> { co_await client.getDocument(DocumentPath("conversations", id)); }()));
        // Listing the whole collection without a filter is refused too, not just reading a known
        // id.
        QVERIFY(isDenied([&]() -> QCoro::Task<> { co_await client.getDocuments(Query(CollectionPath("conversations"))); }()));
        std::optional<BackendError> refusal;
        // A refused listener reports through its error callback instead of throwing, and the
        // message callback must not run at all.
        const ListenerRegistration listener = ChatRepository().observeMessages(
            id, [](const QList<ChatMessage> &) { QFAIL("a stranger read the messages"); },
            [&refusal](const BackendError &error) { refusal = error; });
        QTRY_VERIFY(refusal.has_value());
        QVERIFY(refusal->is(ErrorDomain::database, BackendCode::PermissionDenied));
    }

    void listenersLeaveOutHiddenMessagesAndSortChats()
    {
        awaitTask(ChatRepository().send(ben, "Eins"));
        switchTo(p, "ben");
        awaitTask(ChatRepository().send(ana, "Zwei"));
        const QString messages = "conversations/" + id + "/messages/";
        awaitTask(p.database->set(DocumentPath::parse(messages + "hidden"),
                                  {{"senderUid", ben}, {"text", "weg"}, {"createdAtEpochMillis", qint64(1)}, {"isHiddenByModerator", true}}));
        // The mark is the string "true" and not a boolean, so it does not hide the message. Of the
        // four stored messages three are therefore expected.
        awaitTask(p.database->set(DocumentPath::parse(messages + "odd"),
                                  {{"senderUid", ben}, {"text", "bleibt"}, {"createdAtEpochMillis", qint64(2)}, {"isHiddenByModerator", "true"}}));
        QList<ChatMessage> seen;
        const ListenerRegistration listener =
            ChatRepository().observeMessages(id, [&seen](const QList<ChatMessage> &list) { seen = list; }, [](const BackendError &) {});
        QTRY_COMPARE(seen.size(), 3);
        QCOMPARE(seen.at(0).text, QStringLiteral("bleibt"));
        // "Eins" and "Zwei" were sent without advancing the clock and carry the same stamp, so
        // their order is left open. "bleibt", stamped 2, has to come first.
        const QStringList newest{seen.at(1).text, seen.at(2).text};
        QVERIFY(newest.contains("Eins") && newest.contains("Zwei"));
    }

    void groupsAreCreatedAcceptedAndLeft()
    {
        const QString cleo = addChatRider(p, "cleo");
        switchTo(p, "ana");
        QCOMPARE(groupErrorOf(createOnly(" ", {ben})), ChatGroupError::Kind::emptyName);
        QCOMPARE(groupErrorOf(createOnly(QString(61, 'n'), {ben})), ChatGroupError::Kind::nameTooLong);
        // The founder's own uid and empty ones do not count as invited, which leaves nobody here.
        QCOMPARE(groupErrorOf(createOnly("Crew", {ana, QString()})), ChatGroupError::Kind::noMembers);
        QStringList twenty;
        for (int i = 0; i < 20; ++i)
            twenty << QStringLiteral("r%1").arg(i);
        QCOMPARE(groupErrorOf(createOnly("Crew", twenty)), ChatGroupError::Kind::tooManyMembers);
        // All four refusals above happen in the repository, before the backend function is called.
        QCOMPARE(p.functions->callsTo("createChatGroup").size(), 0);

        // The name is trimmed, and duplicates, the founder and empty uids are dropped with the
        // order kept: ben, ben, ana, empty, cleo becomes ben, cleo.
        const QString groupId = awaitTask(ChatGroupRepository().createGroup("  Crew  ", {ben, ben, ana, QString(), cleo}));
        QCOMPARE(p.functions->callsTo("createChatGroup").constLast().data,
                 (QVariantMap{{"name", "Crew"}, {"invited", QVariantList{ben, cleo}}}));
        const QString path = "groups/" + groupId;
        // The invited riders do not become members until they accept.
        QCOMPARE(documentAt(p, path).value("members").toStringList(), QStringList{ana});

        // Cleo is no member: neither she nor Ben (only invited) may write into the group.
        switchTo(p, "ben");
        QVERIFY(isDenied(ChatGroupRepository().sendMessage(groupId, "Hallo?")));
        QVERIFY(!documentAt(p, path).value("lastMessageText").toString().contains("Hallo"));
        // Gives ben's acceptance a time of its own, so the readAt check below cannot match the
        // stamp from the group's creation.
        p.clock->advance(500);
        awaitTask(ChatGroupRepository().accept(groupId));
        QVariantMap group = documentAt(p, path);
        QCOMPARE(group.value("members").toStringList(), (QStringList{ana, ben}));
        QCOMPARE(group.value("invited").toStringList(), QStringList{cleo});
        QCOMPARE(group.value("readAt").toMap().value(ben), QVariant(p.clock->nowMs()));
        // Accepting has to add ben's mark to the map without replacing the map, or ana's mark
        // would be lost.
        QVERIFY(group.value("readAt").toMap().contains(ana));
        // Accepting moved ben from invited to members, so a second acceptance finds no invitation.
        QCOMPARE(groupErrorOf(ChatGroupRepository().accept(groupId)), ChatGroupError::Kind::notInvited);

        awaitTask(ChatGroupRepository().sendMessage(groupId, "Bin dabei"));
        QCOMPARE(documentAt(p, path).value("lastMessageSenderUid"), QVariant(ben));
        awaitTask(ChatGroupRepository().leave(groupId));
        QCOMPARE(documentAt(p, path).value("members").toStringList(), QStringList{ana});

        switchTo(p, "cleo");
        awaitTask(ChatGroupRepository().decline(groupId));
        QCOMPARE(documentAt(p, path).value("invited").toStringList(), QStringList());
        // A group that is gone needs no answer, but cannot be joined.
        awaitTask(ChatGroupRepository().decline("gone"));
        QCOMPARE(groupErrorOf(ChatGroupRepository().accept("gone")), ChatGroupError::Kind::profileMissing);
    }

    void aCreationAnswerWithoutAnIdHasItsOwnError()
    {
        // Replaces the function with one that succeeds but returns an empty map, so the repository
        // has no group id to hand back.
        p.functions->setHandler("createChatGroup",
                                LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) { return QVariantMap{}; }));
        QCOMPARE(groupErrorOf(createOnly("Crew", {ben})), ChatGroupError::Kind::creationFailed);
        QCOMPARE(ChatGroupError(ChatGroupError::Kind::creationFailed).description(),
                 QStringLiteral("Gruppe konnte nicht erstellt werden."));
    }

    void groupThreadsLeaveOutHiddenMessages()
    {
        const QString groupId = awaitTask(ChatGroupRepository().createGroup("Crew", {ben}));
        awaitTask(ChatGroupRepository().sendMessage(groupId, "Sichtbar"));
        awaitTask(p.database->set(DocumentPath::parse("groups/" + groupId + "/messages/hidden"),
                                  {{"senderUid", ana}, {"text", "weg"}, {"createdAtEpochMillis", qint64(1)}, {"isHiddenByModerator", true}}));
        QList<ChatMessage> seen;
        // Tells "nothing delivered yet" apart from a delivered list, so the size is checked once,
        // on what the listener really passed on.
        bool delivered = false;
        const ListenerRegistration listener = ChatGroupRepository().observeMessages(
            groupId,
            [&](const QList<ChatMessage> &list) {
                seen = list;
                delivered = true;
            },
            [](const BackendError &) {});
        QTRY_VERIFY(delivered);
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.first().text, QStringLiteral("Sichtbar"));
    }

    void ownMessagesAloneAreDeleted()
    {
        awaitTask(ChatRepository().send(ben, "Ups"));
        const QString path = "conversations/" + id + "/messages/request";
        switchTo(p, "ben");
        // Ben belongs to the conversation but did not write this message. Being able to read it is
        // not enough to delete it.
        QVERIFY_THROWS_EXCEPTION(BackendError, awaitTask(p.functions->call("deleteOwnMessage", {{"conversationId", id}, {"messageId", "request"}})));
        QVERIFY(documentExists(p, path));
        switchTo(p, "ana");
        awaitTask(p.functions->call("deleteOwnMessage", {{"conversationId", id}, {"messageId", "request"}}));
        QVERIFY(!documentExists(p, path));
        // The conversation survives the loss of its last message, but the deleted text must not
        // live on as its preview.
        QCOMPARE(conversation().value("lastMessageText"), QVariant(QString()));
    }
};

// The .moc include has to follow the class, since Q_OBJECT is used in a .cpp file and the
// generated code needs the full declaration.
QUILLMERE_TEST_GUILESS_MAIN(ChatRepositoryTest)
#include "ChatRepositoryTest.moc"
