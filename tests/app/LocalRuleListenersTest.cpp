#include "AccessFixture.h"
#include "TestRunner.h"

#include "repository/ChatGroupRepository.h"
#include "SocialRepository.h"

#include "backend/DocumentDatabase.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"

#include <QCoreApplication>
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
