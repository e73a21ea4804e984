/*
 * Drives the follow and block operations of a repository as a signed-in rider and checks both the
 * returned values and the documents behind them. A follow is stored twice, once under each rider,
 * and is counted once on each side; the cases verify that edges and counters move together or not
 * at all. A fresh platform with two riders is installed for each case, and ana is the one signed
 * in. Failures are injected into the database or provoked with bad input, and the stored state is
 * then read back directly.
 */
#include "ProfilesFixtures.h"
#include "TestRunner.h"

#include "SocialGraphError.h"
#include "SocialRepository.h"

#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "testing/TestClock.h"

#include <QTest>

using namespace profilesfixtures;

namespace {

const QString followers = QStringLiteral("followerCount");
const QString following = QStringLiteral("followingCount");

} // namespace

class SocialRepositoryTest : public QObject
{
    Q_OBJECT

    TestPlatform p;
    QString ana;
    QString ben;
    // Built with the test object, before init installs the first platform, and kept while the
    // platform is replaced between cases.
    SocialRepository social;

    // The two paths are the two sides of one follow, ana's outgoing and ben's incoming. They read
    // the uids at the call, so they are valid only after init.
    QString edgeOut() const { return "users/" + ana + "/following/" + ben; }
    QString edgeIn() const { return "users/" + ben + "/followers/" + ana; }

private Q_SLOTS:
    // The order matters: adding a rider signs it in, so ana, added last, is the acting rider in
    // the cases below.
    void init()
    {
        p = TestPlatform::install();
        ben = addRider(p, "ben");
        ana = addRider(p, "ana");
    }

    void cleanup() { Platform::uninstall(); }

    void aFollowCreatesOneEdgeAndMovesEachCounterOnce()
    {
        // Moves the clock on from the time the riders were added, so the edge's stamp is matched
        // against the time of the follow itself.
        p.clock->advance(5'000);
        QVERIFY(awaitTask(social.follow(ben)));
        QVERIFY(exists(p, edgeOut()));
        QCOMPARE(stored(p, edgeIn()), stored(p, edgeOut()));
        QCOMPARE(stored(p, edgeIn()).value("createdAtEpochMillis").toLongLong(), p.clock->nowMs());
        QCOMPARE(stored(p, edgeIn()).size(), 1);
        QCOMPARE(counter(p, ben, followers), 1);
        QCOMPARE(counter(p, ana, following), 1);
        QVERIFY(awaitTask(social.isFollowing(ben)));
        QCOMPARE(awaitTask(social.getFollowerUids(ben)), QStringList{ana});
        QCOMPARE(awaitTask(social.getFollowingUids(ana)), QStringList{ben});
        // Without an argument the signed-in rider's follows come back as a set; with a uid they
        // come back as a list.
        QCOMPARE(awaitTask(social.getFollowingUids()), QSet<QString>{ben});

        // The edge exists already, so the result is false and both counters stay at 1 rather than
        // going to 2.
        QVERIFY(!awaitTask(social.follow(ben)));
        QCOMPARE(counter(p, ben, followers), 1);
        QCOMPARE(counter(p, ana, following), 1);

        QVERIFY(awaitTask(social.unfollow(ben)));
        QVERIFY(!exists(p, edgeOut()));
        QVERIFY(!exists(p, edgeIn()));
        QCOMPARE(counter(p, ben, followers), 0);
        QCOMPARE(counter(p, ana, following), 0);

        // With no edge left to remove the result is false, and the counters stay at 0 rather than
        // going to -1.
        QVERIFY(!awaitTask(social.unfollow(ben)));
        QCOMPARE(counter(p, ben, followers), 0);
        QCOMPARE(counter(p, ana, following), 0);
    }

    // Writes that cannot mean anything are refused and leave every document as it was.
    void refusedWrites_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("target"); // "self" for the signed-in rider
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("code");

        const int unauthenticated = int(BackendCode::Unauthenticated);
        const int own = int(BackendCode::FailedPrecondition);
        const int invalid = int(BackendCode::InvalidArgument);
        QTest::newRow("following oneself") << "follow" << "self" << true << own;
        QTest::newRow("unfollowing oneself") << "unfollow" << "self" << true << own;
        QTest::newRow("blocking oneself") << "block" << "self" << true << own;
        QTest::newRow("following while signed out") << "follow" << "ben" << false << unauthenticated;
        QTest::newRow("unfollowing while signed out") << "unfollow" << "ben" << false << unauthenticated;
        QTest::newRow("blocking while signed out") << "block" << "ben" << false << unauthenticated;
        QTest::newRow("unblocking while signed out") << "unblock" << "ben" << false << unauthenticated;
        QTest::newRow("an id with a slash") << "follow" << "ben/followers/x" << true << invalid;
        // Block records are named by two uids joined with an underscore, so an underscore inside
        // an id would make the name ambiguous.
        QTest::newRow("an id with an underscore") << "block" << "ben_x" << true << invalid;
        QTest::newRow("an empty id") << "unblock" << "" << true << invalid;
        QTest::newRow("an id of 129 characters") << "follow" << QString(129, 'a') << true << invalid;
    }

    void refusedWrites()
    {
        QFETCH(QString, operation);
        QFETCH(QString, target);
        QFETCH(bool, signedIn);
        QFETCH(int, code);
        // Qt Test builds the data rows before init has created the riders, so the rows hold
        // placeholders that are turned into real uids here. Other targets, such as the malformed
        // ids, are passed on as they are.
        if (target == "self")
            target = ana;
        else if (target == "ben")
            target = ben;
        if (!signedIn)
            p.auth->signOut();

        std::optional<BackendError> refusal;
        if (operation == "follow")
            refusal = failureOf(social.follow(target));
        else if (operation == "unfollow")
            refusal = failureOf(social.unfollow(target));
        else if (operation == "block")
            refusal = failureOf(social.blockUser(target));
        else
            refusal = failureOf(social.unblockUser(target));

        QVERIFY(refusal);
        // The refusal has to carry the social graph's own domain; a plain database error with the
        // same code would not do.
        QCOMPARE(refusal->domain(), SocialGraphError::domain);
        QCOMPARE(refusal->code(), code);
        QVERIFY(!refusal->message().isEmpty());
        QCOMPARE(counter(p, ana, following), 0);
        QCOMPARE(counter(p, ana, followers), 0);
        QCOMPARE(counter(p, ben, followers), 0);
        // The whole collection is searched because a record written for a malformed id would not
        // sit under a predictable name.
        QVERIFY(awaitTask(p.database->getDocuments(Query(CollectionPath("blockedUsers")))).documents.isEmpty());
    }

    // A follow and a block are stored first, so the empty answers after signing out come from the
    // missing session and not from missing data.
    void signedOutReadsAreEmptyButOtherRidersListsStillRead()
    {
        QVERIFY(awaitTask(social.follow(ben)));
        awaitTask(social.blockUser(ben));
        p.auth->signOut();
        QVERIFY(awaitTask(social.getBlockedUids()).isEmpty());
        QVERIFY(awaitTask(social.getFollowingUids()).isEmpty());
        QVERIFY(!awaitTask(social.isFollowing(ben)));
        QCOMPARE(awaitTask(social.getFollowerUids(ben)), QStringList{ana});
        QVERIFY(awaitTask(social.getFollowerUids(ana)).isEmpty());
    }

    void blockRecordsAreReadLenientlyAndBlockingKeepsTheFollowEdge()
    {
        QVERIFY(awaitTask(social.follow(ben)));
        awaitTask(social.blockUser(ben));
        QCOMPARE(stored(p, "blockedUsers/" + ana + "_" + ben).value("blockedUserId").toString(), ben);
        // These two records go in past the repository: one has no blockedUserId, the other has the
        // number 7 there. Reading must skip both and still return ben.
        awaitTask(p.database->set(DocumentPath("blockedUsers", ana + "_noid"), {{"currentUserId", ana}}));
        awaitTask(p.database->set(DocumentPath("blockedUsers", ana + "_num"), {{"currentUserId", ana}, {"blockedUserId", 7}}));
        QCOMPARE(awaitTask(social.getBlockedUids()), QSet<QString>{ben});
        QVERIFY(exists(p, edgeIn()));
        QCOMPARE(counter(p, ben, followers), 1);

        awaitTask(social.unblockUser(ben));
        // A second unblock finds no record and must still succeed.
        awaitTask(social.unblockUser(ben));
        QVERIFY(awaitTask(social.getBlockedUids()).isEmpty());
        QVERIFY(exists(p, edgeIn()));
    }

    // The ghost rider has no document whose counter could be raised, so the follow fails with
    // NotFound. As its writes are one batch, neither edge side nor ana's counter may remain.
    void aFollowOfARiderWithoutDocumentFailsWhole()
    {
        const std::optional<BackendError> refusal = failureOf(social.follow("ghost"));
        QVERIFY(refusal);
        QCOMPARE(refusal->code(), int(BackendCode::NotFound));
        QVERIFY(!exists(p, "users/" + ana + "/following/ghost"));
        QVERIFY(!exists(p, "users/ghost/followers/" + ana));
        QCOMPARE(counter(p, ana, following), 0);
    }

    void aFailedExistenceReadWritesNothing()
    {
        // The pattern matches the follower side of the edge, which a follow reads before it
        // writes. If that read fails the edge's state is unknown, so nothing may be written.
        p.database->injectFailure(DatabaseOperation::Read, "users/*/followers/*", BackendCode::Unavailable);
        QCOMPARE(failureOf(social.follow(ben))->code(), int(BackendCode::Unavailable));
        QVERIFY(!exists(p, edgeOut()));
        QCOMPARE(counter(p, ben, followers), 0);
    }

    // Taps faster than the backend answers: each pair's work runs in turn, and the counters end
    // where the edge ends.
    void overlappingTogglesOfOnePairMoveTheCountersOncePerEdge()
    {
        // The four operations are created before the first is awaited. In turn, the follower count
        // goes 0 to 1, stays 1 for the repeated follow, drops to 0 and ends at 1, which gives the
        // results true, false, true, true.
        TaskProbe<bool> first(social.follow(ben));
        TaskProbe<bool> second(social.follow(ben));
        TaskProbe<bool> third(social.unfollow(ben));
        TaskProbe<bool> fourth(social.follow(ben));
        QVERIFY(first.waitDone() && second.waitDone() && third.waitDone() && fourth.waitDone());
        QCOMPARE(first.value(), true);
        QCOMPARE(second.value(), false);
        QCOMPARE(third.value(), true);
        QCOMPARE(fourth.value(), true);
        QCOMPARE(counter(p, ben, followers), 1);
        QCOMPARE(counter(p, ana, following), 1);
    }
};

QUILLMERE_TEST_GUILESS_MAIN(SocialRepositoryTest)
#include "SocialRepositoryTest.moc"
