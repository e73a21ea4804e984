/*
 * Checks who sees whose live position, for how long and in which order, first through the raw
 * backend functions and at the end through two map models. Riders take turns on one platform:
 * switchTo changes the account, and the next call is made in that account's name. Time moves only
 * when a test advances the test clock, so the end of a share can be met to the millisecond. The
 * functions work on p.database, while the app's own way to the data goes through the platform's
 * backend database, which carries the access rules.
 */
#include "ChatFixtures.h"
#include "TestRunner.h"

#include "friends/FriendRepository.h"
#include "friends/FriendsMapModel.h"
#include "localserver/LocalFriendFunctions.h"
#include "localserver/LocalFriendLocations.h"

#include "SocialRepository.h"

#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFunctions.h"
#include "backend/local/RuledDocumentDatabase.h"
#include "testing/FakeLocationService.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QTest>

using Authorization = LocationService::Authorization;

namespace {

constexpr qint64 liveMinuteMs = 60'000;

// The capture time is the same fixed number at each call, so two positions from here tie on
// freshness unless a test changes capturedAt.
QVariantMap locationAt(double latitude, double longitude)
{
    return {{"latitude", latitude}, {"longitude", longitude}, {"accuracy", 12.0}, {"capturedAt", 1'767'225'600'000.0}};
}

QVariantMap callLive(TestPlatform &p, const QString &name, const QVariantMap &request = {})
{
    return awaitTask(p.functions->call(name, request)).toMap();
}

// Keeps the order of the answer, so comparing with a list checks the sorting as well as the
// members.
QStringList visibleUids(const QVariantMap &answer)
{
    QStringList uids;
    for (const QVariant &pin : answer.value("friends").toList())
        uids.append(pin.toMap().value("uid").toString());
    return uids;
}

} // namespace

class LocalFriendLocationsTest : public QObject
{
    Q_OBJECT

    TestPlatform p;
    QString ana;
    QString ben;
    QString cleo;
    FriendRepository friends;

    // Asks from one account and accepts from the other, so it needs both names for signing in and
    // both uids for the calls. Afterwards `to` is signed in; a test that goes on as somebody else
    // has to switch first.
    void befriend(const QString &from, const QString &fromUid, const QString &to, const QString &toUid)
    {
        chatfixtures::switchTo(p, from);
        awaitTask(friends.request(toUid));
        chatfixtures::switchTo(p, to);
        awaitTask(friends.respond(fromUid, true));
    }

private Q_SLOTS:
    void init()
    {
        p = TestPlatform::install();
        registerLocalFriendFunctions(*p.functions, *p.database, *p.clock);
        // The rules go on the database that the platform hands to the app, not on p.database. The
        // cast to a reference throws std::bad_cast if that database is of another type, so a wrong
        // setup stops here instead of running without rules.
        registerLocalFriendRules(dynamic_cast<RuledDocumentDatabase &>(*Platform::current().backend().database));
        cleo = chatfixtures::addChatRider(p, "cleo");
        ben = chatfixtures::addChatRider(p, "ben");
        // After init a rider is signed in. requestsThatCannotBeAreRefused relies on it: it calls
        // without switching first and expects codes other than Unauthenticated.
        ana = chatfixtures::addChatRider(p, "ana");
    }

    void cleanup() { Platform::uninstall(); }

    // Only a confirmed friend sees a position: not a rider with an open request, not a stranger.
    void onlyConfirmedFriendsSeeAShare()
    {
        befriend("ana", ana, "ben", ben);
        chatfixtures::switchTo(p, "cleo");
        // cleo's request to ana stays unanswered, which makes cleo the rider with an open request
        // in this test.
        awaitTask(friends.request(ana));
        chatfixtures::switchTo(p, "ana");
        const QVariantMap started = callLive(p, "shareFriendLocation", {{"location", locationAt(51.3, 12.4)}, {"durationMinutes", 15}});
        // The end is counted from the server's clock: 15 minutes are 15 * 60,000 = 900,000 ms
        // after now.
        QCOMPARE(started.value("expiresAt").toLongLong(), p.clock->nowMs() + 15 * liveMinuteMs);
        QCOMPARE(callLive(p, "getFriendLocations").value("myShare").toMap().value("expiresAt"), started.value("expiresAt"));

        chatfixtures::switchTo(p, "ben");
        const QVariantMap seen = callLive(p, "getFriendLocations");
        QCOMPARE(visibleUids(seen), QStringList{ana});
        QCOMPARE(seen.value("friendCount").toLongLong(), 1);
        QCOMPARE(seen.value("friends").toList().first().toMap().value("username").toString(), QStringLiteral("ana"));
        // Without a share of one's own the answer holds an explicit null under "myShare", so the
        // type of the value is checked and not just its emptiness.
        QCOMPARE(seen.value("myShare").typeId(), int(QMetaType::Nullptr));

        chatfixtures::switchTo(p, "cleo");
        QVERIFY(visibleUids(callLive(p, "getFriendLocations")).isEmpty());
        // An open request does not count as a friend either.
        QCOMPARE(callLive(p, "getFriendLocations").value("friendCount").toLongLong(), 0);
    }

    // Relations lie under random ids: the answers come in an order of their own, the same at every
    // call (friends by name, positions freshest first).
    void friendsAndPositionsComeInAStableOrder()
    {
        // cleo is befriended before ana, so the name order expected below cannot come from the
        // order in which the friendships were made.
        befriend("cleo", cleo, "ben", ben);
        befriend("ana", ana, "ben", ben);
        chatfixtures::switchTo(p, "ana");
        callLive(p, "shareFriendLocation", {{"location", locationAt(51.3, 12.4)}, {"durationMinutes", 30}});
        chatfixtures::switchTo(p, "cleo");
        QVariantMap later = locationAt(51.4, 12.3);
        // One minute is added to the capture time, which makes cleo's position the fresher one:
        // 1,767,225,660,000 against ana's 1,767,225,600,000.
        later.insert("capturedAt", later.value("capturedAt").toDouble() + liveMinuteMs);
        callLive(p, "shareFriendLocation", {{"location", later}, {"durationMinutes", 30}});

        chatfixtures::switchTo(p, "ben");
        // The two answers sort differently on purpose: positions put cleo first because hers is
        // fresher, the overview puts ana first by name.
        QCOMPARE(visibleUids(callLive(p, "getFriendLocations")), (QStringList{cleo, ana}));
        const FriendOverview overview = awaitTask(friends.overview());
        QCOMPARE(overview.friends.size(), 2);
        QCOMPARE(overview.friends.at(0).username, QStringLiteral("ana"));
        QCOMPARE(overview.friends.at(1).username, QStringLiteral("cleo"));
    }

    void stoppingAndTheEndRemoveThePosition()
    {
        befriend("ana", ana, "ben", ben);
        chatfixtures::switchTo(p, "ana");
        callLive(p, "shareFriendLocation", {{"location", locationAt(51.3, 12.4)}, {"durationMinutes", 15}});
        callLive(p, "stopFriendLocation");
        chatfixtures::switchTo(p, "ben");
        QVERIFY(visibleUids(callLive(p, "getFriendLocations")).isEmpty());

        chatfixtures::switchTo(p, "ana");
        callLive(p, "shareFriendLocation", {{"location", locationAt(51.3, 12.4)}, {"durationMinutes", 15}});
        // 899,999 ms after the start the share still has one millisecond to run and ana is
        // visible. The next millisecond reaches the end itself, and there she is gone: the end
        // does not belong to the share.
        p.clock->advance(15 * liveMinuteMs - 1);
        chatfixtures::switchTo(p, "ben");
        QCOMPARE(visibleUids(callLive(p, "getFriendLocations")), QStringList{ana});
        p.clock->advance(1);
        QVERIFY(visibleUids(callLive(p, "getFriendLocations")).isEmpty());
        // An ended share cannot be moved on: it has to be started again.
        chatfixtures::switchTo(p, "ana");
        // Without "durationMinutes" the request is an update of a running share, and none is
        // running any more.
        QCOMPARE(chatfixtures::refusalCode(p.functions->call("shareFriendLocation", {{"location", locationAt(51.4, 12.4)}})), int(BackendCode::FailedPrecondition));
        QCOMPARE(callLive(p, "getFriendLocations").value("myShare").typeId(), int(QMetaType::Nullptr));
    }

    // A block, whichever friend made it, keeps each one's position from the other while it stands:
    // the friendship, the count and the other friends' positions stay, and only the blocker's list
    // says so. Lifting the block shows both positions again.
    void aBlockKeepsTwoFriendsPositionsApart_data()
    {
        QTest::addColumn<QString>("blocker");
        QTest::newRow("the rider who asked blocks") << "ana";
        QTest::newRow("the rider who accepted blocks") << "ben";
    }

    void aBlockKeepsTwoFriendsPositionsApart()
    {
        QFETCH(QString, blocker);
        // The rider who does not block: for the row "ana" it is ben, for the row "ben" it is ana.
        const QString blocked = blocker == QLatin1String("ana") ? QStringLiteral("ben") : QStringLiteral("ana");
        const QString blockedUid = blocked == QLatin1String("ana") ? ana : ben;
        befriend("ana", ana, "ben", ben);
        befriend("cleo", cleo, "ben", ben);
        // cleo shares as well, though no block touches her: her pin shows that ben loses ana's
        // position and not the whole list.
        for (const QString name : {"ana", "ben", "cleo"}) {
            chatfixtures::switchTo(p, name);
            callLive(p, "shareFriendLocation", {{"location", locationAt(51.3, 12.4)}, {"durationMinutes", 60}});
        }
        chatfixtures::switchTo(p, blocker);
        // blockUser names only the rider to be blocked; the blocker is the account signed in just
        // before.
        awaitTask(SocialRepository().blockUser(blockedUid));

        chatfixtures::switchTo(p, "ana");
        QVariantMap seen = callLive(p, "getFriendLocations");
        // ben is ana's one friend, so the block empties her list while friendCount stays 1 and her
        // own share keeps running.
        QCOMPARE(visibleUids(seen), QStringList());
        QCOMPARE(seen.value("friendCount").toLongLong(), 1);
        QVERIFY(seen.value("myShare").toMap().contains("expiresAt"));
        chatfixtures::switchTo(p, "ben");
        seen = callLive(p, "getFriendLocations");
        QCOMPARE(visibleUids(seen), QStringList{cleo});
        QCOMPARE(seen.value("friendCount").toLongLong(), 2);

        for (const QString name : {"ana", "ben"}) {
            chatfixtures::switchTo(p, name);
            const QList<FriendPerson> listed = awaitTask(friends.overview()).friends;
            // With ana as blocker the flag is expected on ben in ana's list and nowhere else: ben
            // sees neither ana nor cleo marked, so nothing tells him of the block.
            for (const FriendPerson &person : listed)
                QCOMPARE(person.blocked, name == blocker && person.uid == blockedUid);
        }

        chatfixtures::switchTo(p, blocker);
        awaitTask(SocialRepository().unblockUser(blockedUid));
        chatfixtures::switchTo(p, "ana");
        QCOMPARE(visibleUids(callLive(p, "getFriendLocations")), QStringList{ben});
        QVERIFY(!awaitTask(friends.overview()).friends.first().blocked);
        chatfixtures::switchTo(p, "ben");
        // ana and cleo shared the same fixed capture time, so freshness cannot separate them, and
        // the test pins ana before cleo for this tie.
        QCOMPARE(visibleUids(callLive(p, "getFriendLocations")), (QStringList{ana, cleo}));
    }

    void requestsThatCannotBeAreRefused_data()
    {
        QTest::addColumn<QVariantMap>("request");
        QTest::addColumn<int>("code");
        const int invalid = int(BackendCode::InvalidArgument);
        QTest::newRow("no location") << QVariantMap{{"durationMinutes", 15}} << invalid;
        QTest::newRow("a latitude beyond the pole") << QVariantMap{{"location", locationAt(91, 0)}, {"durationMinutes", 15}} << invalid;
        QTest::newRow("a latitude as text")
            << QVariantMap{{"location", QVariantMap{{"latitude", "51"}, {"longitude", 12.0}}}, {"durationMinutes", 15}} << invalid;
        QTest::newRow("no minutes") << QVariantMap{{"location", locationAt(51, 12)}, {"durationMinutes", 0}} << invalid;
        // Four hours are 240 minutes, so 241 is the first whole number beyond the limit.
        QTest::newRow("more than four hours") << QVariantMap{{"location", locationAt(51, 12)}, {"durationMinutes", 241}} << invalid;
        QTest::newRow("minutes as a fraction") << QVariantMap{{"location", locationAt(51, 12)}, {"durationMinutes", 15.5}} << invalid;
        // The location is fine here. With no minutes given the call counts as an update, so the
        // refusal is about the state and not about the argument.
        QTest::newRow("an update without a running share") << QVariantMap{{"location", locationAt(51, 12)}}
                                                           << int(BackendCode::FailedPrecondition);
    }

    void requestsThatCannotBeAreRefused()
    {
        QFETCH(QVariantMap, request);
        QFETCH(int, code);
        // The rows run in the account that init left signed in; signing out comes afterwards, for
        // the one check that needs nobody.
        QCOMPARE(chatfixtures::refusalCode(p.functions->call("shareFriendLocation", request)), code);
        p.auth->signOut();
        QCOMPARE(chatfixtures::refusalCode(p.functions->call("getFriendLocations", {})), int(BackendCode::Unauthenticated));
    }

    // The caller is the signed-in account: a "uid" in the request changes nothing.
    void aShareIsAlwaysTheCallersOwn()
    {
        befriend("ana", ana, "ben", ben);
        chatfixtures::switchTo(p, "ana");
        callLive(p, "shareFriendLocation", {{"uid", ben}, {"location", locationAt(51.3, 12.4)}, {"durationMinutes", 15}});
        // Positions lie under the sharer's uid, so the document's place tells whose share it
        // became. The look goes through p.database, since the app's database refuses to read this
        // collection.
        QVERIFY(awaitTask(p.database->getDocument(DocumentPath(friendLocationsCollection, ana))).exists);
        QVERIFY(!awaitTask(p.database->getDocument(DocumentPath(friendLocationsCollection, ben))).exists);
    }

    void appClientsCannotReachRelationsOrPositionsDirectly()
    {
        befriend("ana", ana, "ben", ben);
        // This is the database that app code gets from the platform, the one that init put the
        // rules on.
        DocumentDatabase &client = *Platform::current().backend().database;
        for (const QString &path : {QString(friendLocationsCollection) + "/" + ana, QStringLiteral("friendRelations/x")}) {
            // A probe is used because failing is the expected result here. waitDone comes first so
            // that failed() is asked of a task that has ended.
            TaskProbe<DocumentSnapshot> read(client.getDocument(DocumentPath::parse(path)));
            QVERIFY(read.waitDone());
            QVERIFY2(read.failed(), qPrintable(path));
            TaskProbe<void> write(client.set(DocumentPath::parse(path), {{"status", "FRIENDS"}}));
            QVERIFY(write.waitDone());
            QVERIFY2(write.failed(), qPrintable(path));
        }
    }

    // Two riders on one backend: friends, one shares live for 15 minutes while the other's map
    // follows, and the position goes when the share ends.
    void aFriendIsFollowedOnTheMapUntilTheShareEnds()
    {
        befriend("ana", ana, "ben", ben);
        p.location->presetAuthorization(Authorization::AuthorizedWhenInUse);
        // Permission and position are set before the map starts, because start needs both to have
        // something to send.
        p.location->setRequestAnswer(LocationOutcome(p.location->fixNow(51.30, 12.40, 10, 0)));

        chatfixtures::switchTo(p, "ana");
        FriendsMapModel anasMap;
        awaitTask(anasMap.start(15));
        QVERIFY(anasMap.sharing());
        QVERIFY(anasMap.message().isEmpty());

        chatfixtures::switchTo(p, "ben");
        FriendsMapModel bensMap;
        // ben's model does not hear of ana's share by itself in this test; load fetches the pins
        // at that moment, so it is called again after each change.
        awaitTask(bensMap.load());
        QCOMPARE(bensMap.pins().size(), 1);
        QCOMPARE(bensMap.pins().first().id, ana);
        QCOMPARE(bensMap.pins().first().username, QStringLiteral("ana"));
        QCOMPARE(bensMap.pins().first().latitude, 51.30);
        // With a single pin the region is centred on that pin.
        QCOMPARE(bensMap.region().centerLatitude, 51.30);
        QVERIFY(!bensMap.sharing());

        // Ana rides on; her map sends the new position.
        p.clock->advance(5 * liveMinuteMs);
        p.location->setRequestAnswer(LocationOutcome(p.location->fixNow(51.32, 12.45, 10, 0)));
        // anasMap was made while ana was signed in, but its calls go out under the current
        // account. Without this switch the update would be sent as ben.
        chatfixtures::switchTo(p, "ana");
        awaitTask(anasMap.update());
        chatfixtures::switchTo(p, "ben");
        awaitTask(bensMap.load());
        QCOMPARE(bensMap.pins().first().latitude, 51.32);
        QCOMPARE(bensMap.pins().first().longitude, 12.45);
        // The new fix was made after the clock moved five minutes, so the capture time proves that
        // the pin is the second position and not the first with new numbers.
        QCOMPARE(bensMap.pins().first().capturedAt, double(p.clock->nowMs()));

        // The share's end passes on the server's clock.
        p.clock->advance(10 * liveMinuteMs);
        awaitTask(bensMap.load());
        QVERIFY(bensMap.pins().isEmpty());
        // The position ends with the share, the friendship does not.
        QCOMPARE(bensMap.friendCount(), 1);
        chatfixtures::switchTo(p, "ana");
        QVERIFY(!anasMap.sharing());
        awaitTask(anasMap.update());
        // The start and the first update are the two calls. The update after the end adds none, as
        // the map no longer counts itself as sharing.
        QCOMPARE(p.functions->callsTo("shareFriendLocation").size(), 2);
    }
};

QUILLMERE_TEST_GUILESS_MAIN(LocalFriendLocationsTest)
#include "LocalFriendLocationsTest.moc"
