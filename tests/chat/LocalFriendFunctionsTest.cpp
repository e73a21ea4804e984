/*
 * Plays a friendship from request to answer, removal and refusal against the local backend, with
 * one repository object serving both riders. The signed-in account decides who is asking, so a
 * test changes sides by signing out and in again. init installs the platform, registers the friend
 * functions on it and creates ben before ana, and the tests then start as ana. Refusals are
 * compared by their backend code, successes by the state that the call returns.
 */
#include "ChatFixtures.h"
#include "TestRunner.h"

#include "friends/FriendRepository.h"
#include "localserver/LocalFriendFunctions.h"

#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFunctions.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QTest>

namespace {

// Gives the new account a users document with its name as well, since the overview is later
// expected to show "ana" and not a uid.
QString rider(TestPlatform &p, const QString &name)
{
    const QString uid = awaitTask(p.auth->createAccount(name + "@example.com", "secret-123")).uid;
    awaitTask(p.database->set(DocumentPath("users", uid), {{"username", name}}));
    return uid;
}

void signIn(TestPlatform &p, const QString &name)
{
    p.auth->signOut();
    awaitTask(p.auth->signInWithPassword(name + "@example.com", "secret-123"));
}

} // namespace

class LocalFriendFunctionsTest : public QObject
{
    Q_OBJECT

    TestPlatform p;
    QString ana;
    QString ben;
    FriendRepository friends;

private Q_SLOTS:
    void init()
    {
        p = TestPlatform::install();
        registerLocalFriendFunctions(*p.functions, *p.database, *p.clock);
        ben = rider(p, "ben");
        // ana comes last because the tests start in her account: they ask ben without signing in
        // first, and asking ana counts as asking oneself.
        ana = rider(p, "ana");
    }

    void cleanup() { Platform::uninstall(); }

    void aRequestIsAnsweredByTheAddresseeAlone()
    {
        QCOMPARE(awaitTask(friends.request(ben)), FriendState::requested);
        QCOMPARE(awaitTask(friends.status(ben)), FriendState::requested);
        // The rider who asked cannot accept the request in the other's place.
        QCOMPARE(chatfixtures::refusalCode(friends.respond(ben, true)), int(BackendCode::FailedPrecondition));

        signIn(p, "ben");
        QCOMPARE(awaitTask(friends.status(ana)), FriendState::incoming);
        const FriendOverview overview = awaitTask(friends.overview());
        QCOMPARE(overview.incoming.size(), 1);
        QCOMPARE(overview.incoming.first().username, QStringLiteral("ana"));
        // While ana's request is open, ben cannot use remove on it; he declines with respond(ana,
        // false).
        QCOMPARE(chatfixtures::refusalCode(friends.remove(ana)), int(BackendCode::FailedPrecondition));
        QCOMPARE(awaitTask(friends.respond(ana, true)), FriendState::friends);

        signIn(p, "ana");
        QCOMPARE(awaitTask(friends.status(ben)), FriendState::friends);
        QCOMPARE(awaitTask(friends.overview()).friends.first().uid, ben);
        QCOMPARE(awaitTask(friends.remove(ben)), FriendState::none);
        signIn(p, "ben");
        // ana ended the friendship, yet it is gone for ben too: both sides read one relation.
        QCOMPARE(awaitTask(friends.status(ana)), FriendState::none);
    }

    void declineAndWithdrawEndTheRequest()
    {
        awaitTask(friends.request(ben));
        QCOMPARE(awaitTask(friends.remove(ben)), FriendState::none);
        awaitTask(friends.request(ben));
        signIn(p, "ben");
        QCOMPARE(awaitTask(friends.respond(ana, false)), FriendState::none);
        // A declined request bars nobody, so ben can now ask ana himself.
        QCOMPARE(awaitTask(friends.request(ana)), FriendState::requested);
        signIn(p, "ana");
        // Asking someone who asked first is saying yes.
        QCOMPARE(awaitTask(friends.request(ben)), FriendState::friends);
    }

    void requestsThatCannotBeAreRefused()
    {
        QCOMPARE(chatfixtures::refusalCode(friends.request(ana)), int(BackendCode::InvalidArgument));
        QCOMPARE(chatfixtures::refusalCode(friends.request("ghost")), int(BackendCode::NotFound));
        QCOMPARE(chatfixtures::refusalCode(friends.status("a/b")), int(BackendCode::InvalidArgument));
        // The id is the blocker's uid, "_" and the blocked rider's uid: here ben blocks ana, and
        // it is ana's request that gets refused.
        awaitTask(p.database->set(DocumentPath("blockedUsers", ben + "_" + ana),
                                  {{"currentUserId", ben}, {"blockedUserId", ana}, {"createdAtEpochMillis", qint64(1)}}));
        QCOMPARE(chatfixtures::refusalCode(friends.request(ben)), int(BackendCode::PermissionDenied));
        p.auth->signOut();
        QCOMPARE(chatfixtures::refusalCode(friends.status(ben)), int(BackendCode::Unauthenticated));
    }
};

QUILLMERE_TEST_GUILESS_MAIN(LocalFriendFunctionsTest)
#include "LocalFriendFunctionsTest.moc"
