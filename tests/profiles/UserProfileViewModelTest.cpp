/*
 * Exercises the view model of a rider's profile against a local backend: loading, following,
 * blocking, friendship, reporting and what a viewer may see. A case opens a profile, awaits its
 * load and then calls an action, checking the shown state, the toast and often the stored
 * documents or recorded function calls. Signals are logged as short texts so that their order can
 * be compared. The signed-in rider decides much of the outcome, so several cases switch accounts
 * before they open the profile. Friend functions run for real on the local backend unless a case
 * replaces them with a fixed answer.
 */
#include "ProfilesFixtures.h"
#include "TestRunner.h"

#include "grid/ProfileMediaGridModel.h"
#include "model/UserProfileViewModel.h"

#include "localserver/LocalFriendFunctions.h"

#include "state/FeedViewModel.h"

#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFunctions.h"
#include "reports/ReportVisibility.h"
#include "session/AuthViewModel.h"
#include "session/User.h"
#include "testing/TestClock.h"

#include <QSignalSpy>
#include <QTest>

using namespace profilesfixtures;

namespace {

// The like count feeds the profile's total, and the creation time is a parameter so that cases can
// give posts different ages.
void storePost(TestPlatform &p, const QString &id, const QString &author, qint64 likes, qint64 createdAt)
{
    awaitTask(p.database->set(DocumentPath("posts", id), {{"authorUid", author},
                                                           {"authorUsername", "x"},
                                                           {"type", "TEXT"},
                                                           {"text", "Hallo " + id},
                                                           {"likeCount", likes},
                                                           {"createdAtEpochMillis", createdAt}}));
}

// Stored without a moderator's hidden flag; the visibility case adds that flag afterwards with an
// update.
void storeVideo(TestPlatform &p, const QString &id, const QString &author, qint64 likes)
{
    awaitTask(p.database->set(DocumentPath("shorts", id), {{"authorUid", author},
                                                            {"caption", "Fahrt"},
                                                            {"likeCount", likes},
                                                            {"processingStatus", "ready"},
                                                            {"createdAtEpochMillis", qint64(5)}}));
}

// Answers a friend function with a fixed status and records the request.
void answerFriend(TestPlatform &p, const QString &name, const QString &status)
{
    // The status is captured by value because the handler outlives this call. It replaces the
    // handler of that name, including the one init registered, and gives the same answer whatever
    // the request holds.
    p.functions->setHandler(name, LocalFunctions::PlainHandler([status](const QVariantMap &, const CallContext &) {
                                return QVariant(QVariantMap{{"status", status}});
                            }));
}

} // namespace

class UserProfileViewModelTest : public QObject
{
    Q_OBJECT

    TestPlatform p;
    QString ana;
    QString ben;
    std::unique_ptr<UserProfileViewModel> model;
    // Signal log of the current model, in the order of arrival; open clears it.
    QStringList events;

    // Each entry describes the model's state at the moment of the signal. A step that changes two
    // things but signals once therefore shows up as one entry.
    void watch()
    {
        UserProfileViewModel *m = model.get();
        connect(m, &UserProfileViewModel::loadingChanged, this, [this, m] {
            // One signal serves start and end of a load, so the end is split by whether an error
            // is set at that moment.
            events.append(m->isLoading() ? "loading" : (m->loadErrorValue() ? "failed" : "loaded"));
        });
        connect(m, &UserProfileViewModel::userChanged, this, [this, m] { events.append(m->hasUser() ? "user" : "no user"); });
        connect(m, &UserProfileViewModel::contentChanged, this, [this, m] {
            events.append(QStringLiteral("content %1/%2").arg(m->shorts().size()).arg(m->posts().size()));
        });
        connect(m, &UserProfileViewModel::relationChanged, this, [this, m] {
            // A dash stands for not following or not blocked: "relation - blocked NONE" is a
            // blocked rider who is not followed and has no friendship.
            events.append(QStringLiteral("relation %1 %2 %3")
                              .arg(m->isFollowing() ? "following" : "-", m->isBlocked() ? "blocked" : "-", m->friendStateText()));
        });
    }

    // Replaces the previous model, whose connections go with it. The watch starts after the uid is
    // set, so signals from setting it are not logged. Loading is left to the caller.
    void open(const QString &uid)
    {
        model = std::make_unique<UserProfileViewModel>();
        model->setUid(uid);
        events.clear();
        watch();
    }

private Q_SLOTS:
    // German is set because the toasts are compared with their German texts. Both riders must
    // exist before the content, which names ben as its author, and ana is added last so that she
    // is the signed-in viewer.
    void init()
    {
        p = TestPlatform::install();
        p.setLanguage("de");
        registerLocalFriendFunctions(*p.functions, *p.database, *p.clock);
        ben = addRider(p, "ben", {{"bio", "Fährt Roller"}});
        ana = addRider(p, "ana");
        storePost(p, "p1", ben, 3, 10);
        storeVideo(p, "v1", ben, 4);
    }

    // The model goes first because it works on the platform that is uninstalled next.
    void cleanup()
    {
        model.reset();
        Platform::uninstall();
    }

    void aLoadReadsTheRecordThenContentThenEachRelationInTurn()
    {
        awaitTask(p.database->set(DocumentPath("blockedUsers", ana + "_" + ben),
                                  {{"currentUserId", ana}, {"blockedUserId", ben}, {"createdAtEpochMillis", qint64(1)}}));
        answerFriend(p, "getFriendStatus", "FRIENDS");
        open(ben);
        // A model with a uid already counts as loading before load is called. That is why the log
        // below has no "loading" entry at its start.
        QVERIFY(model->isLoading());
        awaitTask(model->load());
        // The block is known before the friend status has answered, so the first relation entry
        // still says NONE and the second says FRIENDS. No entry comes from the follow, since ana
        // does not follow ben.
        QCOMPARE(events, (QStringList{"user", "loaded", "content 1/1", "relation - blocked NONE",
                                      "relation - blocked FRIENDS"}));
        // The post's 3 likes and the short's 4 make 7.
        QCOMPARE(model->likeTotal(), 7);
        QCOMPARE(model->bio(), QStringLiteral("Fährt Roller"));
        QCOMPARE(p.functions->callsTo("getFriendStatus").size(), 1);
        QCOMPARE(p.functions->callsTo("getFriendStatus").first().data, (QVariantMap{{"uid", ben}}));
    }

    void aFailedRecordReadStillReadsEverythingElseAndARetryClearsTheError()
    {
        // The injected failure hits the first load's read of the record and is used up by it, so
        // the second load succeeds.
        p.database->injectFailure(DatabaseOperation::Read, "users/" + ben, BackendCode::Unavailable);
        open(ben);
        awaitTask(model->load());
        // The error has to be set before loading ends, otherwise this entry would read "loaded".
        QCOMPARE(events.first(), QStringLiteral("failed"));
        QVERIFY(!model->hasUser());
        QVERIFY(!model->isLoading());
        QVERIFY(!model->loadError().isEmpty());
        QCOMPARE(model->posts().size(), 1);
        QCOMPARE(p.functions->callsTo("getFriendStatus").size(), 1);

        events.clear();
        awaitTask(model->load());
        // Here "loading" does appear, because the first load had ended. Only the first three
        // entries are compared; what content and relations signal on a retry is left open.
        QCOMPARE(events.mid(0, 3), (QStringList{"loading", "user", "loaded"}));
        QVERIFY(model->loadError().isEmpty());
    }

    // A missing document is not a failed read: loading ends without an error, and the friend
    // status is still asked for once.
    void aRiderWithoutDocumentEndsLoadingWithoutErrorOrRecord()
    {
        open("gone");
        awaitTask(model->load());
        QVERIFY(!model->hasUser());
        QVERIFY(model->loadError().isEmpty());
        QVERIFY(!model->isLoading());
        QCOMPARE(p.functions->callsTo("getFriendStatus").size(), 1);
    }

    void anIdNoRiderCanHaveReadsNothing()
    {
        // The slashes would make the id reach beyond one document name, so loading has to end
        // without a record and without a function call.
        open("../users/" + ben);
        awaitTask(model->load());
        QVERIFY(!model->hasUser());
        QVERIFY(!model->isLoading());
        QVERIFY(p.functions->callsTo("getFriendStatus").isEmpty());
    }

    // Only the shorts fail here; the post still arrives, and the failure is kept from the rider.
    void failedContentReadsLeaveTheirListEmptyWithoutMessage()
    {
        p.database->injectFailure(DatabaseOperation::Read, "shorts", BackendCode::Unavailable);
        open(ben);
        awaitTask(model->load());
        QVERIFY(model->shorts().isEmpty());
        QCOMPARE(model->posts().size(), 1);
        QVERIFY(model->toast().isEmpty());
    }

    // A moderator hid one of ben's shorts and one of his posts: the grid lists them to ben and to
    // staff alone, as the feed does, and another rider's grid neither shows nor counts them.
    void itemsAModeratorHidAreListedOnlyForTheirAuthorAndStaff_data()
    {
        // The number shown applies to shorts and posts alike: 1 leaves out the hidden item of each
        // kind, 2 includes it.
        QTest::addColumn<QString>("viewer");
        QTest::addColumn<QString>("role");
        QTest::addColumn<int>("shown");
        QTest::newRow("another rider") << "cleo" << "MEMBER" << 1;
        QTest::newRow("the author") << "ben" << "MEMBER" << 2;
        QTest::newRow("a moderator") << "mo" << "MODERATOR" << 2;
    }

    void itemsAModeratorHidAreListedOnlyForTheirAuthorAndStaff()
    {
        QFETCH(QString, viewer);
        QFETCH(QString, role);
        QFETCH(int, shown);
        storeVideo(p, "v2", ben, 50);
        storePost(p, "p2", ben, 60, 20);
        for (const QString path : {"shorts/v2", "posts/p2"})
            awaitTask(p.database->update(DocumentPath::parse(path), {{"isHiddenByModerator", true}}));
        // The author exists from init and only has to be signed in. The other viewers are created
        // with their role, and creating them signs them in.
        const QString uid = viewer == "ben" ? ben : addRider(p, viewer, {{"role", role}});
        if (viewer == "ben")
            signInAs(p, "ben");
        p.auth->markEmailVerified(uid);
        awaitTask(p.auth->reload());
        AuthViewModel &session = Platform::current().shared<AuthViewModel>();
        // The session takes over the account and its role in its own time, so the event loop runs
        // until both match. Loading earlier could judge the hidden items for a different viewer.
        QTRY_VERIFY(session.hasCurrentUser() && session.currentUser()->uid == uid
                    && session.currentUser()->role == userRoleFromRawValue(role));

        open(ben);
        awaitTask(model->load());
        QCOMPARE(model->shorts().size(), shown);
        QCOMPARE(model->posts().size(), shown);
        QCOMPARE(model->media()->rowCount(), 2 * shown);
        // With the hidden items the total is 3 + 4 + 50 + 60 = 117; without them it is 3 + 4 = 7.
        QCOMPARE(model->likeTotal(), qint64(shown == 2 ? 117 : 7));
    }

    void aFollowShowsAtOnceAndTheCounterOnlyAfterTheBackend()
    {
        open(ben);
        awaitTask(model->load());
        // The probe starts the toggle without waiting for it, so the next check sees the follow
        // state while the write may still be under way.
        TaskProbe<void> follow(model->toggleFollow());
        QVERIFY(model->isFollowing());
        QVERIFY(follow.waitDone());
        QCOMPARE(model->followerCount(), 1);
        QCOMPARE(counter(p, ben, "followerCount"), 1);
        // This is ben's own following count. The follow raises ana's, so the number on ben's
        // profile stays 0.
        QCOMPARE(model->followingCount(), 0);

        awaitTask(model->toggleFollow());
        QVERIFY(!model->isFollowing());
        QCOMPARE(model->followerCount(), 0);
    }

    void aFailedFollowTurnsBackWithItsMessage()
    {
        open(ben);
        awaitTask(model->load());
        // The pattern matches the follower side of the edge, so the follow's batch fails as a
        // whole and the state shown in advance has to be taken back.
        p.database->injectFailure(DatabaseOperation::Write, "users/*/followers/*", BackendCode::Unavailable);
        awaitTask(model->toggleFollow());
        QVERIFY(!model->isFollowing());
        QCOMPARE(model->followerCount(), 0);
        QCOMPARE(model->toast(), QStringLiteral("Folgen konnte nicht gespeichert werden."));
    }

    // The shown count moves only with an edge that really came or went, and never below 0.
    void theShownCounterFollowsOnlyCommittedEdges()
    {
        // Followed elsewhere after this screen loaded: the follow writes nothing, the count stays.
        open(ben);
        awaitTask(model->load());
        // This second model is not loaded, so it starts as not following and its toggle is a
        // follow. The first model still believes the same, although the edge now exists.
        UserProfileViewModel elsewhere;
        elsewhere.setUid(ben);
        awaitTask(elsewhere.toggleFollow());
        awaitTask(model->toggleFollow());
        QVERIFY(model->isFollowing());
        // The stored counter is 1 by now, but this model loaded 0 and its own follow created no
        // edge, so it adds nothing.
        QCOMPARE(model->followerCount(), 0);

        // An edge whose rider's counter says 0: unfollowing shows 0, not -1.
        awaitTask(p.database->update(DocumentPath("users", ben), {{"followerCount", qint64(0)}}));
        open(ben);
        awaitTask(model->load());
        QVERIFY(model->isFollowing());
        awaitTask(model->toggleFollow());
        QCOMPARE(model->followerCount(), 0);
    }

    // Both refusals come back as toasts, and the state shown must end as it began. The signed-out
    // half opens a new model after signing out, so its load runs without a session.
    void theOwnProfileAndASignedOutRiderCannotFollowOrBlock()
    {
        open(ana);
        awaitTask(model->load());
        QVERIFY(model->isOwnProfile());
        awaitTask(model->toggleFollow());
        QVERIFY(!model->isFollowing());
        QCOMPARE(model->toast(), QStringLiteral("Folgen konnte nicht gespeichert werden."));
        awaitTask(model->toggleBlock());
        QVERIFY(!model->isBlocked());
        QVERIFY(model->toast().startsWith(QStringLiteral("Aktion fehlgeschlagen: ")));
        QCOMPARE(counter(p, ana, "followerCount"), 0);

        p.auth->signOut();
        open(ben);
        awaitTask(model->load());
        QVERIFY(!model->signedIn());
        awaitTask(model->toggleBlock());
        QVERIFY(!model->isBlocked());
        QVERIFY(model->toast().startsWith(QStringLiteral("Aktion fehlgeschlagen: ")));
    }

    void blockingKeepsTheFollowAndSaysSoOnlyOnceWritten()
    {
        open(ben);
        awaitTask(model->load());
        awaitTask(model->toggleFollow());
        TaskProbe<void> block(model->toggleBlock());
        // The block shows before its write is confirmed; the toast is checked only after the task
        // has ended.
        QVERIFY(model->isBlocked());
        QVERIFY(block.waitDone());
        QCOMPARE(model->toast(), QStringLiteral("Nutzer blockiert."));
        QVERIFY(model->isFollowing());
        QVERIFY(exists(p, "blockedUsers/" + ana + "_" + ben));

        awaitTask(model->toggleBlock());
        QCOMPARE(model->toast(), QStringLiteral("Blockierung aufgehoben."));

        // The rider is unblocked at this point, so the next toggle tries to block again. The
        // failed write must return the state to not blocked and replace the earlier toast with the
        // error.
        p.database->injectFailure(DatabaseOperation::Write, "blockedUsers/*", BackendCode::PermissionDenied);
        awaitTask(model->toggleBlock());
        QVERIFY(!model->isBlocked());
        QVERIFY(model->toast().startsWith(QStringLiteral("Aktion fehlgeschlagen: ")));
    }

    // A blocked rider is not followed anew; a follow kept from before the block can still end.
    void aBlockedRiderIsNotFollowedButCanBeUnfollowed()
    {
        open(ben);
        awaitTask(model->load());
        awaitTask(model->toggleFollow());
        awaitTask(model->toggleBlock());
        QVERIFY(model->isBlocked());

        // The first toggle ends the follow from before the block, taking the counter from 1 to 0.
        // The second would be a new follow of a blocked rider and must change nothing.
        awaitTask(model->toggleFollow());
        QVERIFY(!model->isFollowing());
        QCOMPARE(counter(p, ben, "followerCount"), 0);
        awaitTask(model->toggleFollow());
        QVERIFY(!model->isFollowing());
        QCOMPARE(counter(p, ben, "followerCount"), 0);
    }

    void theFriendButtonCallsTheFunctionItsStateNames_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("function");
        QTest::addColumn<QVariantMap>("request"); // without "uid"
        // The uid is added in the test itself, because the data rows are built before init has
        // created ben.
        QTest::newRow("none sends a request") << "NONE" << "sendFriendRequest" << QVariantMap{};
        QTest::newRow("incoming accepts") << "INCOMING" << "respondFriendRequest" << QVariantMap{{"accept", true}};
        QTest::newRow("requested withdraws") << "REQUESTED" << "removeFriend" << QVariantMap{};
        QTest::newRow("friends ends the friendship") << "FRIENDS" << "removeFriend" << QVariantMap{};
    }

    void theFriendButtonCallsTheFunctionItsStateNames()
    {
        QFETCH(QString, state);
        QFETCH(QString, function);
        QFETCH(QVariantMap, request);
        answerFriend(p, "getFriendStatus", state);
        // The three functions share one answer, so the state after the action must come from the
        // reply and cannot be a guess from the button pressed.
        for (const QString name : {"sendFriendRequest", "respondFriendRequest", "removeFriend"})
            answerFriend(p, name, "REQUESTED");
        open(ben);
        awaitTask(model->load());
        QCOMPARE(model->friendStateText(), state);
        // Drops the calls made by the load, such as the status request, so that the action's call
        // is the only one counted below.
        p.functions->clearCalls();

        awaitTask(model->friendAction());
        QCOMPARE(p.functions->calls().size(), 1);
        QCOMPARE(p.functions->calls().first().name, function);
        request.insert("uid", ben);
        QCOMPARE(p.functions->calls().first().data, request);
        QCOMPARE(model->friendStateText(), QStringLiteral("REQUESTED"));
    }

    void declineAndFailuresOfTheFriendFunctions()
    {
        answerFriend(p, "getFriendStatus", "INCOMING");
        answerFriend(p, "respondFriendRequest", "NONE");
        open(ben);
        awaitTask(model->load());
        // Declining uses the same function as accepting, with accept set to false. The new state
        // is the NONE that the function answers.
        awaitTask(model->declineFriendRequest());
        QCOMPARE(p.functions->callsTo("respondFriendRequest").first().data.value("accept"), QVariant(false));
        QCOMPARE(model->friendState(), FriendState::none);

        // From the state none the button would send a request. When that call fails, the state
        // stays none and a toast tells the rider.
        p.functions->failNext(BackendCode::PermissionDenied);
        awaitTask(model->friendAction());
        QCOMPARE(model->friendState(), FriendState::none);
        QVERIFY(!model->toast().isEmpty());
    }

    void aReportCollapsesTheProfileBeforeItsToastOrNotAtAll()
    {
        bool markedFirst = false;
        p.functions->setHandler("submitContentReport", LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) {
                                    return QVariant(QVariantMap{});
                                }));
        open(ben);
        // The check runs inside the toast's signal, so it captures whether the profile was already
        // marked as reported when the toast appeared. The connection writes to a local variable
        // and ends when the next open destroys this model.
        connect(model.get(), &UserProfileViewModel::toastChanged, this,
                [&] { markedFirst = ReportVisibility::shared().contains("users/" + ben); });
        awaitTask(model->reportProfile());
        QVERIFY(markedFirst);
        QCOMPARE(p.functions->callsTo("submitContentReport").first().data.value("targetType").toString(), "profile");
        QVERIFY(!model->toast().isEmpty());

        open(ana);
        // The next function call fails, so the report did not arrive and the profile must stay
        // unmarked, though a toast still appears.
        p.functions->failNext(BackendCode::Unavailable);
        awaitTask(model->reportProfile());
        QVERIFY(!ReportVisibility::shared().contains("users/" + ana));
        QVERIFY(!model->toast().isEmpty());
    }

    // Two riders on one local backend: follows count, friendship needs both, a block takes the
    // blocked rider's posts out of the blocker's feed.
    void twoRidersFollowBefriendAndBlock()
    {
        open(ben);
        awaitTask(model->load());
        awaitTask(model->toggleFollow());
        // A separate model reads the counter from the backend, which proves that the count was
        // stored and not merely shown by the model that followed.
        UserProfileViewModel fresh;
        fresh.setUid(ben);
        awaitTask(fresh.load());
        QCOMPARE(fresh.followerCount(), 1);
        awaitTask(model->toggleFollow());
        awaitTask(fresh.load());
        QCOMPARE(fresh.followerCount(), 0);

        awaitTask(model->friendAction());
        QCOMPARE(model->friendState(), FriendState::requested);
        // Accepting must be done by the other rider, so the session changes to ben. The same
        // friendship that ana sees as requested reads as incoming on his side.
        signInAs(p, "ben");
        UserProfileViewModel benSeesAna;
        benSeesAna.setUid(ana);
        awaitTask(benSeesAna.load());
        QCOMPARE(benSeesAna.friendState(), FriendState::incoming);
        awaitTask(benSeesAna.friendAction());
        QCOMPARE(benSeesAna.friendState(), FriendState::friends);

        signInAs(p, "ana");
        // Opened anew after the switch back to ana, since the earlier model still holds the state
        // from before ben accepted.
        open(ben);
        awaitTask(model->load());
        QCOMPARE(model->friendState(), FriendState::friends);
        FeedViewModel feed;
        User me;
        me.uid = ana;
        awaitTask(feed.load(me));
        // The one post is ben's p1 from init. It has to be in the feed before the block, or the
        // empty feed afterwards would prove nothing.
        QCOMPARE(feed.posts().size(), 1);
        awaitTask(model->toggleBlock());
        QVERIFY(model->isBlocked());
        awaitTask(feed.load(me));
        QVERIFY(feed.posts().isEmpty());
        // The block empties ana's feed, but ben's profile keeps the post it had loaded.
        QCOMPARE(model->posts().size(), 1);
    }
};

QUILLMERE_TEST_MAIN(UserProfileViewModelTest)
#include "UserProfileViewModelTest.moc"
