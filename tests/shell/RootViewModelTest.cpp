/*
 * Drives the root view's model through the real session and routers on a test platform, with only
 * the offline relay replaced by a recorder. root() prepares the account, builds the model and the
 * relay and waits until the session check has ended, so a test begins from a settled state. From
 * there the tests sign in or out, raise router requests or open links, and read the model's gate,
 * tab, uid and update notice. The relay log is the witness for the order of asynchronous steps.
 * Model, relay and platform have to be taken down in that order.
 */
#include "root/RootViewModel.h"
#include "TestRunner.h"

#include "AccountFixtures.h"

#include "core/FirstFrameGate.h"
#include "engine/OfflineRelay.h"
#include "engine/ReceivedSafetyRouter.h"
#include "engine/SafetyNotificationRouter.h"
#include "links/ContentLinkRouter.h"
#include "session/AuthViewModel.h"

#include "backend/database/LocalDocumentDatabase.h"
#include "testing/InMemorySettings.h"
#include "testing/TaskProbe.h"
#include "testing/FakeVideoPlayback.h"
#include "testing/TestPlatform.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Records each relay refresh together with whether a mandatory update was known at that moment,
// which tells the order of the two steps of the start and activation work.
QCoro::Task<> recordRelay(QStringList *log, RootViewModel *root)
{
    // A QCoro task starts running when it is called, not when it is awaited, so the entry shows
    // the notice as it was at the moment of refresh().
    log->append(root->updateNotice()->mustUpdate() ? QStringLiteral("relay:locked") : QStringLiteral("relay:open"));
    co_return;
}

// A relay that only records its refreshes.
class RefreshRecordingRelay final : public OfflineRelay
{
public:
    // Both pointers are borrowed. The log belongs to the test object; the model must be alive
    // whenever refresh() runs, because the entry reads its update notice.
    RefreshRecordingRelay(QStringList *log, RootViewModel *root) : m_log(log), m_root(root) {}

    void updateAlert(bool, bool, std::optional<RelayLocation>, bool) override {}
    void cancelOwnAlert() override {}
    void withdrawOwnPacket() override {}
    bool broadcasting() const override { return false; }
    bool canStartOffline() const override { return false; }
    void rememberEligibility(const QVariantMap &) override {}
    QCoro::Task<> refresh() override { return recordRelay(m_log, m_root); }

private:
    QStringList *m_log;
    RootViewModel *m_root;
};

// The document is always marked mandatory, so the build number alone decides: the tests use 999 to
// raise the lock and 0 to lift it. The write is awaited, so a check started afterwards finds the
// new value.
void announceUpdate(TestPlatform &platform, qint64 build)
{
    awaitTask(platform.database->set(DocumentPath(QStringLiteral("appConfig"), QStringLiteral("ios")),
                                     {{QStringLiteral("latestBuild"), build}, {QStringLiteral("mandatory"), true}}));
}

} // namespace

// The root view's model against the real session, routers and the local backend.
class RootViewModelTest : public QObject
{
    Q_OBJECT

    TestPlatform m_platform;
    QStringList m_relayLog;
    std::unique_ptr<RootViewModel> m_root;
    std::unique_ptr<RefreshRecordingRelay> m_relay;

    // With false no account is made, but nobody is signed out either: a rider already signed in on
    // this platform stays so. The account and profile are stored before the model exists, so that
    // the session check finds them.
    RootViewModel &root(bool signedIn)
    {
        if (signedIn) {
            const QString uid = fixtures::createPasswordAccount(m_platform, QStringLiteral("rider@example.com"), true);
            fixtures::storeProfile(m_platform, uid);
        }
        m_root = std::make_unique<RootViewModel>();
        m_relay = std::make_unique<RefreshRecordingRelay>(&m_relayLog, m_root.get());
        // The relay needs the model's pointer, so it comes second; it has to be installed before a
        // test calls start(), or the start work would miss the recorder.
        OfflineRelay::install(m_relay.get());
        AuthViewModel &session = Platform::current().shared<AuthViewModel>();
        // QVERIFY and its relatives return without a value and do not compile in a function that
        // returns a reference, hence the wait with qFatal.
        if (!QTest::qWaitFor([&] { return !session.isCheckingSession(); }))
            qFatal("the session check did not end");
        // The end of the check and the published rider are awaited separately, as the first does
        // not promise the second.
        if (signedIn && !QTest::qWaitFor([&] { return session.hasCurrentUser(); }))
            qFatal("the rider was not published");
        return *m_root;
    }

private Q_SLOTS:
    void init()
    {
        m_platform = TestPlatform::install();
        m_relayLog.clear();
    }

    void cleanup()
    {
        // The model goes first, so it can no longer call the relay; the platform goes last,
        // because both were built while it was installed.
        m_root.reset();
        m_relay.reset();
        Platform::uninstall();
    }

    void gatesFollowTheSession()
    {
        RootViewModel &vm = root(true);
        // The session check has already ended with a rider signed in, so only the unfinished
        // animation holds the gate here.
        QCOMPARE(vm.gate(), int(RootGate::Splash));
        vm.setSplashFinished(true);
        QCOMPARE(vm.gate(), int(RootGate::Tabs));
        QVERIFY(!vm.uid().isEmpty());

        // The spy starts after the sign-in, so the single change counted below is the logout
        // alone.
        QSignalSpy uidChanges(&vm, &RootViewModel::uidChanged);
        Platform::current().shared<AuthViewModel>().logout();
        QTRY_COMPARE(vm.gate(), int(RootGate::Login));
        QCOMPARE(vm.uid(), QString());
        QCOMPARE(uidChanges.count(), 1);
        // The animation plays once per root view.
        vm.setSplashFinished(false);
        QCOMPARE(vm.gate(), int(RootGate::Login));
    }

    void requestsSelectTabs()
    {
        RootViewModel &vm = root(false);
        QCOMPARE(vm.selectedTab(), int(AppTab::Feed));

        SafetyNotificationRouter::shared().notificationTapped();
        QCOMPARE(vm.selectedTab(), int(AppTab::Safety));
        ContentLinkRouter::shared().open(QStringLiteral("post"), QStringLiteral("abc"));
        QCOMPARE(vm.selectedTab(), int(AppTab::Feed));

        // A refused link raises no request and leaves the tab alone.
        vm.setSelectedTab(int(AppTab::Garage));
        ContentLinkRouter::shared().open(QStringLiteral("story"), QStringLiteral("abc"));
        QCOMPARE(vm.selectedTab(), int(AppTab::Garage));
    }

    void tabContentAfterAnAlertTapShowsSafety()
    {
        RootViewModel &vm = root(false);
        vm.setSelectedTab(int(AppTab::Profile));
        // Without an alert tap before it, the appearance of the tabs leaves the chosen tab alone.
        vm.tabContentShown();
        QCOMPARE(vm.selectedTab(), int(AppTab::Profile));

        SafetyNotificationRouter::shared().notificationTapped();
        vm.setSelectedTab(int(AppTab::Profile));
        // Every later appearance of the tabs in this process opens on safety again.
        vm.tabContentShown();
        QCOMPARE(vm.selectedTab(), int(AppTab::Safety));
    }

    void sharedLinks()
    {
        // The host is stored before root() builds the model, so the model can find it whenever it
        // reads the setting.
        m_platform.settings->setValue(RootViewModel::shareHostKey, QStringLiteral("share.example"));
        RootViewModel &vm = root(false);
        ContentLinkRouter &router = ContentLinkRouter::shared();

        vm.setSelectedTab(int(AppTab::Profile));
        // A link of ours with one component too many: it selects the feed, but the router's
        // request counter stays at 0.
        vm.openUrl(QUrl(QStringLiteral("https://share.example/quillmere/share/video/abc/extra")));
        QCOMPARE(vm.selectedTab(), int(AppTab::Feed));
        QCOMPARE(router.request(), 0);

        vm.setSelectedTab(int(AppTab::Profile));
        vm.openUrl(QUrl(QStringLiteral("https://share.example/quillmere/share/chat/u_42")));
        QCOMPARE(vm.selectedTab(), int(AppTab::Feed));
        QCOMPARE(router.request(), 1);
        QCOMPARE(router.kind(), QStringLiteral("chat"));
        QCOMPARE(router.id(), QStringLiteral("u_42"));

        // The router refuses a malformed id; the link still selects the feed.
        vm.setSelectedTab(int(AppTab::Profile));
        // %20 stands for a space, so the id is "a b". The counter stays at 1 from the chat link
        // before.
        vm.openUrl(QUrl(QStringLiteral("https://share.example/quillmere/share/post/a%20b")));
        QCOMPARE(vm.selectedTab(), int(AppTab::Feed));
        QCOMPARE(router.request(), 1);

        vm.setSelectedTab(int(AppTab::Profile));
        // A foreign host changes neither the tab nor the counter, unlike the malformed links of
        // our own host above.
        vm.openUrl(QUrl(QStringLiteral("https://other.example/quillmere/share/post/abc")));
        QCOMPARE(vm.selectedTab(), int(AppTab::Profile));
        QCOMPARE(router.request(), 1);
    }

    void startWorkRefreshesTheRelayThenChecks()
    {
        announceUpdate(m_platform, 999);
        RootViewModel &vm = root(true);
        vm.start();
        QTRY_VERIFY(vm.updateNotice()->mustUpdate());
        // Build 999 was announced before the start, so an open entry proves that the relay was
        // refreshed before the check found the update.
        QCOMPARE(m_relayLog, QStringList{QStringLiteral("relay:open")});
        QVERIFY(vm.showsUpdateRequired());

        // Activation checks first: the lock is lifted before the relay refresh runs.
        announceUpdate(m_platform, 0);
        // The notice is still locked from the start. Were the relay refreshed first, the second
        // entry would read relay:locked; it reads relay:open because the check has seen build 0 by
        // then.
        vm.sceneBecameActive();
        QTRY_COMPARE(m_relayLog.size(), 2);
        QCOMPARE(m_relayLog.last(), QStringLiteral("relay:open"));
        QVERIFY(!vm.showsUpdateRequired());
    }

    void signedOutStartOnlyRefreshesTheRelay()
    {
        announceUpdate(m_platform, 999);
        RootViewModel &vm = root(false);
        vm.start();
        QTRY_COMPARE(m_relayLog.size(), 1);
        vm.sceneBecameActive();
        // There is no event to wait for when nothing should happen; the pause gives queued work
        // time to run, and the log must still hold one entry.
        QTest::qWait(50);
        QCOMPARE(m_relayLog.size(), 1);
        // Build 999 lies in the database, so an unlocked notice shows that nobody has looked it
        // up.
        QVERIFY(!vm.updateNotice()->mustUpdate());
        QVERIFY(!vm.showsUpdateRequired());
    }

    void signInRestartsTheStartWork()
    {
        announceUpdate(m_platform, 999);
        RootViewModel &vm = root(false);
        vm.start();
        QTRY_COMPARE(m_relayLog.size(), 1);

        const QString uid = fixtures::createPasswordAccount(m_platform, QStringLiteral("late@example.com"), true);
        fixtures::storeProfile(m_platform, uid);
        awaitTask(Platform::current().shared<AuthViewModel>().login(QStringLiteral("late@example.com"), fixtures::password));
        QTRY_COMPARE(vm.uid(), uid);
        QTRY_VERIFY(vm.updateNotice()->mustUpdate());
        // No further wait is needed: the start work refreshes the relay before it checks, so a
        // known update means that the second entry is already written.
        QCOMPARE(m_relayLog.size(), 2);
    }

    // Videos are prepared for once the first frame is up and a rider is signed in: the sign-in
    // screens show none.
    void videosArePreparedForASignedInRider()
    {
        RootViewModel &vm = root(false);
        vm.start();
        FirstFrameGate::app().open();
        // The first frame alone must prepare nothing; the pause lets a wrong preparation show
        // itself.
        QTest::qWait(20);
        QCOMPARE(m_platform.videoPlayers->prepared(), 0);

        const QString uid = fixtures::createPasswordAccount(m_platform, QStringLiteral("late@example.com"), true);
        fixtures::storeProfile(m_platform, uid);
        awaitTask(Platform::current().shared<AuthViewModel>().login(QStringLiteral("late@example.com"), fixtures::password));
        QTRY_COMPARE(vm.uid(), uid);
        QCOMPARE(m_platform.videoPlayers->prepared(), 1);

        // A root view made for a rider who is signed in already prepares at its start.
        m_root.reset();
        m_relay.reset();
        // No new account is made here: the rider from the login above is still signed in, and the
        // start raises the count from 1 to 2.
        root(false).start();
        QTRY_COMPARE(m_platform.videoPlayers->prepared(), 2);
    }

    void receivedAlertShowsOnlyWhileSignedIn()
    {
        const QString incident = QStringLiteral("Inc7Qm2Lx9Pa4Rt");
        RootViewModel &vm = root(false);
        ReceivedSafetyRouter &router = Platform::current().shared<ReceivedSafetyRouter>();
        // The id is kept while nobody is signed in and only its display waits, so the alert
        // appears after the sign-in without being opened again.
        router.open(incident);
        QCOMPARE(vm.receivedIncidentId(), incident);
        QVERIFY(!vm.showsReceivedAlert());

        const QString uid = fixtures::createPasswordAccount(m_platform, QStringLiteral("late@example.com"), true);
        fixtures::storeProfile(m_platform, uid);
        awaitTask(Platform::current().shared<AuthViewModel>().login(QStringLiteral("late@example.com"), fixtures::password));
        QTRY_VERIFY(vm.showsReceivedAlert());

        // Closing goes through to the router. Its id has to become empty too, or the alert would
        // still be pending there.
        vm.closeReceivedAlert();
        QCOMPARE(router.incidentId(), QString());
        QVERIFY(!vm.showsReceivedAlert());
    }
};

QUILLMERE_TEST_GUILESS_MAIN(RootViewModelTest)
#include "RootViewModelTest.moc"
