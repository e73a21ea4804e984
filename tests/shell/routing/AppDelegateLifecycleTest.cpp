/*
 * Drives AppDelegate through launch, activation, push registration, messaging tokens and
 * background session events, with a fresh test platform for each case. Two recording fakes take
 * the places of the registrar and the uploader, so a test calls the delegate and then compares the
 * counter and the ordered call list that the fakes kept. Results that may arrive through the event
 * loop are read only after it has been pumped by hand.
 */
#include "push/PushDeviceRegistration.h"
#include "routing/AppDelegate.h"
#include "routing/DelegateNeighbours.h"
#include "TestRunner.h"

#include "session/FcmTokenNotices.h"

#include "Platform.h"
#include "backend/local/LocalMessaging.h"
#include "device/LocalNotificationCenter.h"
#include "testing/TaskProbe.h"
#include "testing/TestPlatform.h"

#include <QSignalSpy>
#include <QTest>

namespace {

struct RecordingRegistrar : RemoteNotificationRegistrar
{
    void registerForRemoteNotifications() override { ++requests; }
    int requests = 0;
};

// One list takes the names of all three calls, so a test can compare their order across methods
// and not just their number.
struct RecordingUploads : BackgroundUploads
{
    void touchSession() override { calls.append(QStringLiteral("touch")); }
    void restorePendingStatuses() override { calls.append(QStringLiteral("restore")); }
    void storeCompletionHandler(std::function<void()> handler) override
    {
        calls.append(QStringLiteral("store"));
        // Only the latest handler is kept: a second one replaces the first without running it.
        stored = std::move(handler);
    }

    QStringList calls;
    std::function<void()> stored;
};

// Handles what is pending in three passes, so that work posted while handling other work gets its
// turn too. It does not wait, so a timer that is not yet due stays pending.
void drainEvents()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace

class AppDelegateLifecycleTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_platform = TestPlatform::install();
        m_registrar = std::make_shared<RecordingRegistrar>();
        m_uploads = std::make_shared<RecordingUploads>();
        installRemoteNotificationRegistrar(m_registrar);
        installBackgroundUploads(m_uploads);
    }

    void cleanup()
    {
        // Events still queued run while the platform and both fakes are installed; left over, they
        // would run after the platform is gone or inside the next test.
        drainEvents();
        m_registrar.reset();
        m_uploads.reset();
        Platform::uninstall();
    }

    void launch_data()
    {
        QTest::addColumn<bool>("granted");

        QTest::newRow("permission granted") << true;
        QTest::newRow("permission refused") << false;
    }

    // Permission is asked for exactly once whatever the answer, while registration follows only a
    // granted one. The uploads are touched and restored in both cases.
    void launch()
    {
        QFETCH(bool, granted);
        m_platform.notifications->setGrantWhenAsked(granted);
        AppDelegate delegate;

        QVERIFY(delegate.didFinishLaunching());
        drainEvents();

        QCOMPARE(m_platform.notifications->authorizationRequests(), 1);
        QCOMPARE(m_registrar->requests, granted ? 1 : 0);
        // The session must exist again before its pending uploads are asked for.
        QCOMPARE(m_uploads->calls, (QStringList{QStringLiteral("touch"), QStringLiteral("restore")}));
    }

    void becomingActiveRegistersOnlyWhenAllowed_data()
    {
        QTest::addColumn<Notifications::Permission>("permission");
        QTest::addColumn<bool>("registers");

        QTest::newRow("authorised") << Notifications::Permission::Authorized << true;
        QTest::newRow("provisional") << Notifications::Permission::Provisional << true;
        QTest::newRow("denied") << Notifications::Permission::Denied << false;
        QTest::newRow("not determined") << Notifications::Permission::NotDetermined << false;
    }

    void becomingActiveRegistersOnlyWhenAllowed()
    {
        QFETCH(Notifications::Permission, permission);
        QFETCH(bool, registers);
        m_platform.notifications->presetPermission(permission);

        // The temporary delegate is destroyed at the end of this statement, before the events are
        // drained, so what it started has to finish without it.
        AppDelegate().didBecomeActive();
        drainEvents();

        QCOMPARE(m_registrar->requests, registers ? 1 : 0);
        // The push registration was resynchronised: it now knows the permission.
        QCOMPARE(PushDeviceRegistration::shared().notificationsEnabled(), registers);
    }

    // Failure, success and failure again: each outcome must overwrite both flags left by the one
    // before.
    void deviceTokenAndFailureSetTheRegistrationFlags()
    {
        AppDelegate delegate;
        PushDeviceRegistration &registration = PushDeviceRegistration::shared();

        delegate.didFailToRegisterForRemoteNotifications();
        QVERIFY(!registration.apnsReady());
        QVERIFY(registration.registrationFailed());

        const QByteArray token = QByteArray::fromHex("00a1b2c3");
        delegate.didRegisterForRemoteNotifications(token);
        QCOMPARE(m_platform.messaging->deviceToken(), token);
        QVERIFY(registration.apnsReady());
        QVERIFY(!registration.registrationFailed());

        delegate.didFailToRegisterForRemoteNotifications();
        QVERIFY(!registration.apnsReady());
        QVERIFY(registration.registrationFailed());
        drainEvents();
    }

    void messagingTokensBecomeNotices()
    {
        AppDelegate delegate;
        QVERIFY(delegate.didFinishLaunching());
        // The spy is attached after launch, so it counts only what the tokens below cause.
        QSignalSpy notices(&Platform::current().shared<FcmTokenNotices>(), &FcmTokenNotices::fcmTokenRefreshed);

        // The first notice comes from the messaging backend's own refresh, without a direct call
        // on the delegate. The missing token after it raises no notice, which leaves two in total.
        const QString token = m_platform.messaging->refreshToken();
        delegate.messagingDidReceiveRegistrationToken(std::nullopt);
        delegate.messagingDidReceiveRegistrationToken(QStringLiteral("direct"));

        QCOMPARE(notices.size(), 2);
        QCOMPARE(notices.at(0).at(0).toMap(), (QVariantMap{{QStringLiteral("token"), token}}));
        QCOMPARE(notices.at(1).at(0).toMap(), (QVariantMap{{QStringLiteral("token"), QStringLiteral("direct")}}));
        drainEvents();
    }

    void backgroundSessionEvents()
    {
        AppDelegate delegate;
        int unknownCompletions = 0;
        // An identifier that is not the uploader's is completed at once, and the uploads are left
        // alone.
        delegate.handleEventsForBackgroundSession(QStringLiteral("other.session"), [&] { ++unknownCompletions; });
        QCOMPARE(unknownCompletions, 1);
        QVERIFY(m_uploads->calls.isEmpty());

        int first = 0;
        int second = 0;
        // For each event the handler is stored before the session is touched, so it is already in
        // place should touching the session bring the events to an end.
        delegate.handleEventsForBackgroundSession(BackgroundUploads::sessionIdentifier(), [&] { ++first; });
        delegate.handleEventsForBackgroundSession(BackgroundUploads::sessionIdentifier(), [&] { ++second; });

        QCOMPARE(m_uploads->calls, (QStringList{QStringLiteral("store"), QStringLiteral("touch"), QStringLiteral("store"),
                                                QStringLiteral("touch")}));
        QVERIFY(m_uploads->stored);
        // The delegate ran neither handler itself. The fake kept the second one, so running it
        // leaves the counts at 0 and 1.
        m_uploads->stored();
        QCOMPARE(first, 0);
        QCOMPARE(second, 1);
    }

    void uploaderSessionIdentifierIsMatchedExactly()
    {
        const QString identifier = BackgroundUploads::sessionIdentifier();
        QVERIFY(identifier.endsWith(QStringLiteral(".bunny-upload")));
        int completions = 0;
        // Upper case changes at least the suffix checked above, so a match that ignored case would
        // store the handler and leave the count at 0.
        AppDelegate().handleEventsForBackgroundSession(identifier.toUpper(), [&] { ++completions; });
        QCOMPARE(completions, 1);
        QVERIFY(m_uploads->calls.isEmpty());
    }

    void withoutAnUploaderTheSystemIsNotKeptWaiting()
    {
        // The plain base class replaces the recording fake. Even for the right identifier the
        // handler must then run once, as nobody would call it later.
        installBackgroundUploads(std::make_shared<BackgroundUploads>());
        int completions = 0;
        AppDelegate().handleEventsForBackgroundSession(BackgroundUploads::sessionIdentifier(), [&] { ++completions; });
        QCOMPARE(completions, 1);
    }

private:
    TestPlatform m_platform;
    std::shared_ptr<RecordingRegistrar> m_registrar;
    std::shared_ptr<RecordingUploads> m_uploads;
};

QUILLMERE_TEST_GUILESS_MAIN(AppDelegateLifecycleTest)
#include "AppDelegateLifecycleTest.moc"
