#include "AccessFixture.h"
#include "TestRunner.h"

#include "repository/ChatGroupRepository.h"
#include "SocialRepository.h"

#include "backend/DocumentDatabase.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/RuledDocumentDatabase.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTest>

using namespace accessfixture;

namespace {

// What one listener was given: the sizes of the snapshots, then the refusal if one came.
struct ListenerLog
{
    QList<qsizetype> sizes;
    std::optional<BackendError> error;
    int deliveriesAfterError = 0;
};

void settleListeners()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

ListenerRegistration listenTo(const Query &query, const std::shared_ptr<ListenerLog> &log)
{
    return clientDatabase().addSnapshotListener(query, [log](const QuerySnapshot &snapshot, const std::optional<BackendError> &error) {
        if (log->error) {
            ++log->deliveriesAfterError;
            return;
        }
        if (error)
            log->error = error;
        else
            log->sizes.append(snapshot.documents.size());
    });
}

void addMessage(TestPlatform &platform, const QString &group, const QString &id, const QString &sender)
{
    awaitTask(platform.database->set(DocumentPath::parse("groups/" + group + "/messages/" + id),
                                     {{"senderUid", sender}, {"text", id}, {"createdAtEpochMillis", qint64(5)}}));
}

// The group "g1" of ana and ben.
void putCrew(TestPlatform &platform, const Riders &riders)
{
    awaitTask(platform.database->set(DocumentPath::parse("groups/g1"), {{"name", "Crew"},
                                                                        {"createdBy", riders.ana},
                                                                        {"members", QVariantList{riders.ana, riders.ben}},
                                                                        {"invited", QVariantList()}}));
}

// Everything one listener was given, snapshots and refusal alike.
template <typename Snapshot>
struct Heard
{
    QList<Snapshot> snapshots;
    std::optional<BackendError> error;
};

template <typename Snapshot, typename Target>
ListenerRegistration hear(const Target &target, const std::shared_ptr<Heard<Snapshot>> &heard)
{
    return clientDatabase().addSnapshotListener(target, [heard](const Snapshot &snapshot, const std::optional<BackendError> &error) {
        if (error)
            heard->error = error;
        else
            heard->snapshots.append(snapshot);
    });
}

// Research requests that ben asked for with others: "q1" (ben and ana), "q2" (ben alone).
void putLookups(TestPlatform &platform, const Riders &riders)
{
    const QVariantMap lookup{{"brand", "Niu"}, {"errorCode", "E3"}, {"status", "queued"}};
    QVariantMap shared = lookup;
    shared.insert("requesterUids", QVariantList{riders.ben, riders.ana});
    awaitTask(platform.database->set(DocumentPath::parse("repairLookupRequests/q1"), shared));
    QVariantMap own = lookup;
    own.insert("requesterUids", QVariantList{riders.ben});
    awaitTask(platform.database->set(DocumentPath::parse("repairLookupRequests/q2"), own));
}

Query lookupsOf(const QString &uid)
{
    return Query(CollectionPath("repairLookupRequests")).where("requesterUids", Query::Op::ArrayContains, uid);
}

// A position that `sender` shares in the chat at `chat` ("conversations/<id>" or "groups/<id>").
void addPosition(TestPlatform &platform, const QString &chat, const QString &sender)
{
    awaitTask(platform.database->set(DocumentPath::parse(chat + "/messages/position"),
                                     {{"senderUid", sender},
                                      {"text", QString()},
                                      {"createdAtEpochMillis", qint64(5)},
                                      {"location", QVariantMap{{"lat", 51.34}, {"lng", 12.37}}}}));
}

// Whether the one message of a snapshot is shown with its position, withheld, or neither.
QString positionShown(const QuerySnapshot &snapshot)
{
    if (snapshot.documents.size() != 1)
        return QStringLiteral("%1 messages").arg(snapshot.documents.size());
    const QVariantMap &data = snapshot.documents.first().data;
    if (data.contains("location") && !data.contains("locationWithheld"))
        return "shown";
    if (!data.contains("location") && data.value("locationWithheld") == QVariant(true))
        return "withheld";
    return "neither";
}

QStringList positionsShown(const Heard<QuerySnapshot> &heard)
{
    QStringList shown;
    for (const QuerySnapshot &snapshot : heard.snapshots)
        shown.append(positionShown(snapshot));
    return shown;
}

QStringList changedIds(const QuerySnapshot &snapshot)
{
    QStringList ids;
    for (const DocumentChange &change : snapshot.changes)
        ids.append(change.document.id);
    return ids;
}

} // namespace

class LocalRuleListenersTest : public QObject
{
    Q_OBJECT

    TestPlatform platform;
    Riders riders;

private Q_SLOTS:
    void init() { riders = installAccessFixture(platform); }
    void cleanup() { Platform::uninstall(); }

    // A rider who leaves a group gets the refusal in place of the next message, and nothing after it;
    // a member who stays goes on receiving.
    void aRiderWhoLeavesAGroupStopsReceivingIt()
    {
        putCrew(platform, riders);
        addMessage(platform, "g1", "m1", riders.ana);
        riders = signInAs(platform, riders, Caller::other);
        auto log = std::make_shared<ListenerLog>();
        const ListenerRegistration registration = listenTo(Query(CollectionPath::parse("groups/g1/messages")), log);
        settleListeners();
        QCOMPARE(log->sizes, QList<qsizetype>{1});

        addMessage(platform, "g1", "m2", riders.ana);
        settleListeners();
        QCOMPARE(log->sizes, (QList<qsizetype>{1, 2}));

        awaitTask(ChatGroupRepository().leave("g1"));
        addMessage(platform, "g1", "m3", riders.ana);
        addMessage(platform, "g1", "m4", riders.ana);
        settleListeners();
        QCOMPARE(log->sizes, (QList<qsizetype>{1, 2}));
        QVERIFY(log->error && log->error->code() == int(BackendCode::PermissionDenied));
        QCOMPARE(log->deliveriesAfterError, 0);
    }

    // Another rider's follower list is listened to as its owner's visibility allows, and the listener
    // ends when the follow that allowed it goes.
    void followerListsAreListenedToAsTheOwnerAllows()
    {
        const QVariantMap edge{{"createdAtEpochMillis", qint64(1)}};
        awaitTask(platform.database->set(DocumentPath::parse("users/" + riders.ana + "/followers/" + riders.ben), edge));
        awaitTask(platform.database->set(DocumentPath::parse("users/" + riders.ben + "/following/" + riders.ana), edge));
        awaitTask(platform.database->update(DocumentPath("users", riders.ana), {{"followerCount", qint64(1)}}));
        awaitTask(platform.database->update(DocumentPath("users", riders.ben), {{"followingCount", qint64(1)}}));
        const Query followers(CollectionPath::parse("users/" + riders.ana + "/followers"));

        riders = signInAs(platform, riders, Caller::moderator);
        auto stranger = std::make_shared<ListenerLog>();
        const ListenerRegistration refused = listenTo(followers, stranger);
        settleListeners();
        QVERIFY(stranger->sizes.isEmpty());
        QVERIFY(stranger->error && stranger->error->code() == int(BackendCode::PermissionDenied));

        riders = signInAs(platform, riders, Caller::other);
        auto follower = std::make_shared<ListenerLog>();
        const ListenerRegistration registration = listenTo(followers, follower);
        settleListeners();
        QCOMPARE(follower->sizes, QList<qsizetype>{1});

        QVERIFY(awaitTask(SocialRepository().unfollow(riders.ana)));
        settleListeners();
        QCOMPARE(follower->sizes, QList<qsizetype>{1});
        QVERIFY(follower->error && follower->error->code() == int(BackendCode::PermissionDenied));
    }

    // A change of fields the reader is not shown reaches no listener of theirs: it would tell that,
    // and when, someone else changed them (another rider asked the same look-up, changed phones or
    // language). What the reader may see still arrives.
    void aListenerHearsOnlyWhatItsReaderIsShown_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("heard");
        // The askers' uids are the fixture's, put in by the test.
        QTest::newRow("another asker of a look-up") << "repairLookupRequests/q1" << "requesterUids" << QVariant() << false;
        QTest::newRow("the look-up's first asker") << "repairLookupRequests/q1" << "requesterUid" << QVariant() << false;
        QTest::newRow("the look-up's progress") << "repairLookupRequests/q1" << "status" << QVariant("done") << true;
        QTest::newRow("another rider's push token") << "users/{ana}" << "fcmToken" << QVariant("push-2") << false;
        QTest::newRow("another rider's language") << "users/{ana}" << "language" << QVariant("en") << false;
        QTest::newRow("another rider's address") << "users/{ana}" << "email" << QVariant("new@example.com") << false;
        QTest::newRow("another rider's bio") << "users/{ana}" << "bio" << QVariant("Neu hier") << true;
    }

    void aListenerHearsOnlyWhatItsReaderIsShown()
    {
        QFETCH(QString, path);
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(bool, heard);
        putLookups(platform, riders);
        path.replace("{ana}", riders.ana);
        if (field == "requesterUids")
            value = QVariantList{riders.ben, riders.ana, riders.cy};
        else if (field == "requesterUid")
            value = riders.cy;
        riders = signInAs(platform, riders, Caller::other);
        auto document = std::make_shared<Heard<DocumentSnapshot>>();
        const ListenerRegistration onDocument = hear(DocumentPath::parse(path), document);
        auto query = std::make_shared<Heard<QuerySnapshot>>();
        const Query whole = path.startsWith("users/") ? Query(CollectionPath("users")).where("username", Query::Op::Equal, "ana")
                                                      : lookupsOf(riders.ben);
        const ListenerRegistration onQuery = hear(whole, query);
        settleListeners();
        QCOMPARE(document->snapshots.size(), 1);
        QCOMPARE(query->snapshots.size(), 1);

        awaitTask(platform.database->update(DocumentPath::parse(path), {{field, value}}));
        settleListeners();
        QVERIFY(!document->error && !query->error);
        QCOMPARE(document->snapshots.size(), heard ? 2 : 1);
        QCOMPARE(query->snapshots.size(), heard ? 2 : 1);
        if (heard) {
            QCOMPARE(document->snapshots.last().data.value(field), value);
            QCOMPARE(changedIds(query->snapshots.last()), QStringList{DocumentPath::parse(path).id()});
        }
    }

    // A query's snapshot lists as changed only the documents whose shown fields changed, counted
    // against what its reader was given before; documents that come or go are always told.
    void aQuerySnapshotListsOnlyShownChanges()
    {
        putLookups(platform, riders);
        riders = signInAs(platform, riders, Caller::other);
        auto query = std::make_shared<Heard<QuerySnapshot>>();
        const ListenerRegistration registration = hear(lookupsOf(riders.ben), query);
        settleListeners();
        QCOMPARE(query->snapshots.size(), 1);
        QCOMPARE(changedIds(query->snapshots.first()).size(), 2);

        // Another asker on q1 and progress on q2, in one write: only q2 is told.
        WriteBatch batch;
        batch.update(DocumentPath::parse("repairLookupRequests/q1"), {{"requesterUids", QVariantList{riders.ben, riders.ana, riders.cy}}});
        batch.update(DocumentPath::parse("repairLookupRequests/q2"), {{"status", "done"}});
        awaitTask(platform.database->commit(std::move(batch)));
        // Ben is taken off q2 (it leaves his result), then a request he asked for comes.
        awaitTask(platform.database->update(DocumentPath::parse("repairLookupRequests/q2"), {{"requesterUids", QVariantList{riders.cy}}}));
        awaitTask(platform.database->set(DocumentPath::parse("repairLookupRequests/q3"),
                                         {{"status", "queued"}, {"requesterUids", QVariantList{riders.ben}}}));
        settleListeners();
        QVERIFY(!query->error);
        QCOMPARE(query->snapshots.size(), 4);
        const QuerySnapshot progress = query->snapshots.at(1);
        QCOMPARE(changedIds(progress), QStringList{"q2"});
        QCOMPARE(progress.changes.first().type, DocumentChange::Type::Modified);
        QCOMPARE(query->snapshots.at(2).changes.first().type, DocumentChange::Type::Removed);
        QCOMPARE(changedIds(query->snapshots.at(2)), QStringList{"q2"});
        QCOMPARE(query->snapshots.at(3).changes.first().type, DocumentChange::Type::Added);
        QCOMPARE(changedIds(query->snapshots.at(3)), QStringList{"q3"});
        for (const QuerySnapshot &snapshot : std::as_const(query->snapshots)) {
            for (const DocumentSnapshot &shown : snapshot.documents)
                QVERIFY(!shown.data.contains("requesterUids"));
            for (const DocumentChange &change : snapshot.changes)
                QVERIFY(!change.document.data.contains("requesterUids"));
        }
    }

    // A document listener is told when its document goes, and when it comes back.
    void aDocumentListenerHearsItsDocumentGoAndCome()
    {
        putLookups(platform, riders);
        riders = signInAs(platform, riders, Caller::other);
        auto document = std::make_shared<Heard<DocumentSnapshot>>();
        const ListenerRegistration registration = hear(DocumentPath::parse("repairLookupRequests/q2"), document);
        settleListeners();
        awaitTask(platform.database->deleteDocument(DocumentPath::parse("repairLookupRequests/q2")));
        settleListeners();
        awaitTask(platform.database->set(DocumentPath::parse("repairLookupRequests/q2"),
                                         {{"status", "queued"}, {"requesterUids", QVariantList{riders.ben}}}));
        settleListeners();
        QVERIFY(!document->error);
        QCOMPARE(document->snapshots.size(), 3);
        QVERIFY(document->snapshots.at(0).exists);
        QVERIFY(!document->snapshots.at(1).exists);
        QVERIFY(document->snapshots.at(2).exists);
    }

    // A block made while a chat is open reaches its listeners at once, without a new message: the
    // blocked rider's open thread and group stop showing the blocker's position, whichever of the two
    // made the block, and show it again once the block is lifted. A third rider's listener on the
    // same group is neither given anything nor checked again.
    void aBlockReachesTheOpenChatsOfItsRidersAtOnce_data()
    {
        QTest::addColumn<bool>("bySender");
        QTest::newRow("the sender blocks the reader") << true;
        QTest::newRow("the reader blocks the sender") << false;
    }

    void aBlockReachesTheOpenChatsOfItsRidersAtOnce()
    {
        QFETCH(bool, bySender);
        const QString first = std::min(riders.ana, riders.ben);
        const QString second = std::max(riders.ana, riders.ben);
        const QString conversation = "conversations/" + first + "_" + second;
        awaitTask(platform.database->set(DocumentPath::parse(conversation),
                                         {{"participants", QVariantList{first, second}}, {"status", "accepted"}}));
        addPosition(platform, conversation, riders.ana);
        awaitTask(platform.database->set(DocumentPath::parse("groups/g1"),
                                         {{"name", "Crew"},
                                          {"createdBy", riders.ana},
                                          {"members", QVariantList{riders.ana, riders.ben, riders.mo}},
                                          {"invited", QVariantList()}}));
        addPosition(platform, "groups/g1", riders.ana);

        // How often the rules were asked what the third rider is shown.
        auto thirdsReads = std::make_shared<int>(0);
        dynamic_cast<RuledDocumentDatabase &>(clientDatabase())
            .addResultRule([thirdsReads, mo = riders.mo](QList<DocumentSnapshot> documents,
                                                         QString reader) -> QCoro::Task<QList<DocumentSnapshot>> {
                if (reader == mo)
                    ++*thirdsReads;
                co_return documents;
            },
                           {});

        riders = signInAs(platform, riders, Caller::other);
        auto thread = std::make_shared<Heard<QuerySnapshot>>();
        const ListenerRegistration onThread = hear(Query(CollectionPath::parse(conversation + "/messages")), thread);
        auto group = std::make_shared<Heard<QuerySnapshot>>();
        const ListenerRegistration onGroup = hear(Query(CollectionPath::parse("groups/g1/messages")), group);
        auto message = std::make_shared<Heard<DocumentSnapshot>>();
        const ListenerRegistration onMessage = hear(DocumentPath::parse(conversation + "/messages/position"), message);
        riders = signInAs(platform, riders, Caller::moderator);
        auto third = std::make_shared<Heard<QuerySnapshot>>();
        const ListenerRegistration onThird = hear(Query(CollectionPath::parse("groups/g1/messages")), third);
        settleListeners();
        const int thirdsReadsBefore = *thirdsReads;

        // The block and its lifting are made on the blocker's phone, through the app's repository.
        riders = signInAs(platform, riders, bySender ? Caller::owner : Caller::other);
        const QString blocked = bySender ? riders.ben : riders.ana;
        awaitTask(SocialRepository().blockUser(blocked));
        QTRY_COMPARE(positionsShown(*thread), (QStringList{"shown", "withheld"}));
        QTRY_COMPARE(positionsShown(*group), (QStringList{"shown", "withheld"}));
        QTRY_COMPARE(message->snapshots.size(), 2);
        QVERIFY(!message->snapshots.last().data.contains("location"));
        QCOMPARE(changedIds(thread->snapshots.last()), QStringList{"position"});
        QCOMPARE(thread->snapshots.last().changes.first().type, DocumentChange::Type::Modified);

        awaitTask(SocialRepository().unblockUser(blocked));
        QTRY_COMPARE(positionsShown(*thread), (QStringList{"shown", "withheld", "shown"}));
        QTRY_COMPARE(positionsShown(*group), (QStringList{"shown", "withheld", "shown"}));
        QTRY_COMPARE(message->snapshots.size(), 3);
        QVERIFY(message->snapshots.last().data.contains("location"));

        settleListeners();
        QVERIFY(!thread->error && !group->error && !message->error && !third->error);
        QCOMPARE(positionsShown(*third), QStringList{"shown"});
        QCOMPARE(*thirdsReads, thirdsReadsBefore);
    }

    // A listener is checked for the rider who attached it: another rider signing in on the same
    // backend (two riders on one data folder) neither ends it nor widens it.
    void aListenerKeepsTheRightsOfTheRiderWhoAttachedIt()
    {
        putCrew(platform, riders);
        riders = signInAs(platform, riders, Caller::other);
        auto log = std::make_shared<ListenerLog>();
        const ListenerRegistration registration = listenTo(Query(CollectionPath::parse("groups/g1/messages")), log);
        settleListeners();
        riders = signInAs(platform, riders, Caller::moderator);
        addMessage(platform, "g1", "m1", riders.ana);
        settleListeners();
        QCOMPARE(log->sizes, (QList<qsizetype>{0, 1}));
        QVERIFY(!log->error);
    }
};

QUILLMERE_TEST_GUILESS_MAIN(LocalRuleListenersTest)
#include "LocalRuleListenersTest.moc"
