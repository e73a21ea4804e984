/*
 * Drives the shared PushDeviceRegistration against a TestPlatform and checks the backend calls the
 * platform records, the token it holds and the countdown alarm. A typical test prepares the local
 * services (functions, account, token, permission), runs a coroutine to its end with awaitTask()
 * and then reads what was recorded. The preparation decides the outcome: a registration sends
 * nothing without an account, and a resync sends nothing without a held token. Where time matters,
 * the test starts the task in a TaskProbe and moves the test clock itself.
 */
#include "push/LocalPushFunctions.h"
#include "push/PushDeviceRegistration.h"
#include "push/PushSessionHooks.h"
#include "TestRunner.h"

#include "engine/CountdownAudio.h"

#include "backend/BackendError.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFunctions.h"
#include "backend/local/LocalMessaging.h"
#include "device/LocalNotificationCenter.h"
#include "testing/FakeDeviceLocale.h"
#include "testing/RecordingAlarmPlayer.h"
#include "testing/RecordingUrlOpener.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QTest>

namespace {

const QString registerName = QStringLiteral("registerPushDevice");
const QString unregisterName = QStringLiteral("unregisterPushDevice");

// A slow server: the answer is an empty map, but it comes only once `clock` has moved on by
// `delayMs`. The coroutine keeps the bare pointer while it sleeps, so the clock must outlive it.
QCoro::Task<QVariant> answerAfter(Clock *clock, qint64 delayMs)
{
    co_await clock->sleep(delayMs);
    co_return QVariant(QVariantMap());
}

} // namespace

// The push registration: the request it sends, when it sends none, and the order of the steps of
// an unregistration under the test clock.
class PushDeviceRegistrationTest : public QObject
{
    Q_OBJECT

    TestPlatform m_platform;

    // Creating the account also signs it in. unregisterInOrder() later signs in again with the
    // same credentials, so the two places must agree.
    void signIn()
    {
        awaitTask(m_platform.auth->createAccount(QStringLiteral("rider@example.com"), QStringLiteral("secret123")));
    }

    // Asking for the token is what makes the messaging service hold one; until then currentToken()
    // is empty and resync() has nothing to send.
    QString holdToken() { return awaitTask(m_platform.messaging->token()); }

    void deliverOne()
    {
        m_platform.notifications->presetPermission(Notifications::Permission::Authorized);
        awaitTask(m_platform.notifications->add({QStringLiteral("n1"), QStringLiteral("t"), QStringLiteral("b"), {}, true}));
        // A failed QCOMPARE in a helper is recorded but by default returns only from the helper,
        // so the calling test runs on.
        QCOMPARE(m_platform.notifications->delivered().size(), 1);
    }

    // Installs the local handlers for the push functions. They check their requests, as
    // localFunctionsCheckTheirRequests() shows, so a registration through them needs an account
    // and a token.
    void acceptAll()
    {
        registerLocalPushFunctions(*m_platform.functions);
    }

private Q_SLOTS:
    // Installed anew before every test and data row, and removed even after a failed one. The
    // tests depend on that fresh start: registerWithoutAccountDoesNothing() expects
    // notificationsEnabled() to be false although the last row before it ended with true.
    void init() { m_platform = TestPlatform::install(); }
    void cleanup() { Platform::uninstall(); }

    void flagsStartFalse()
    {
        const PushDeviceRegistration &push = PushDeviceRegistration::shared();
        QVERIFY(!push.apnsReady());
        QVERIFY(!push.registrationFailed());
        QVERIFY(!push.notificationsEnabled());
    }

    // The first three columns are the input, the last two what the request must carry. The
    // permission travels as an int and is cast back in registrationRequest().
    void registrationRequest_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("permission");
        QTest::addColumn<bool>("apnsReady");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("enabled");

        using P = Notifications::Permission;
        // The rows cover both separators, "de-AT" giving "de" and "en_GB" giving "en", and the
        // fallback for an empty locale. `apnsReady` varies separately from the permission: the
        // provisional row has it false and still expects enabled notifications.
        QTest::newRow("German, allowed") << "de-AT" << int(P::Authorized) << true << "de" << true;
        QTest::newRow("provisional counts as allowed") << "en_GB" << int(P::Provisional) << false << "en" << true;
        QTest::newRow("denied") << "fr" << int(P::Denied) << true << "fr" << false;
        QTest::newRow("not determined") << "de" << int(P::NotDetermined) << false << "de" << false;
        QTest::newRow("no locale sends en") << "" << int(P::Authorized) << false << "en" << true;
    }

    void registrationRequest()
    {
        QFETCH(QString, locale);
        QFETCH(int, permission);
        QFETCH(bool, apnsReady);
        QFETCH(QString, language);
        QFETCH(bool, enabled);

        acceptAll();
        signIn();
        m_platform.setLanguage(locale);
        m_platform.notifications->presetPermission(Notifications::Permission(permission));
        PushDeviceRegistration &push = PushDeviceRegistration::shared();
        push.setApnsReady(apnsReady);

        awaitTask(push.registerToken(QStringLiteral("tok-1")));
        QCOMPARE(push.notificationsEnabled(), enabled);
        const QList<RecordedCall> calls = m_platform.functions->callsTo(registerName);
        QCOMPARE(calls.size(), 1);
        // The whole map is compared, so an extra key fails the test just as a missing or wrong one
        // does.
        const QVariantMap expected{{QStringLiteral("token"), QStringLiteral("tok-1")},
                                   {QStringLiteral("platform"), QStringLiteral("ios")},
                                   {QStringLiteral("apnsReady"), apnsReady},
                                   {QStringLiteral("notificationsEnabled"), enabled},
                                   {QStringLiteral("appVersion"), QStringLiteral("1.0.0")},
                                   {QStringLiteral("language"), language}};
        QCOMPARE(calls.first().data, expected);
        QCOMPARE(calls.first().timeoutMs, Functions::defaultTimeoutMs);
    }

    void registerWithoutAccountDoesNothing()
    {
        // With the functions accepted and the permission granted, the missing account is the only
        // thing left that can keep the request from being sent.
        acceptAll();
        m_platform.notifications->presetPermission(Notifications::Permission::Authorized);
        PushDeviceRegistration &push = PushDeviceRegistration::shared();
        awaitTask(push.registerToken(QStringLiteral("tok-1")));
        QVERIFY(m_platform.functions->calls().isEmpty());
        // Not even the permission is read.
        QVERIFY(!push.notificationsEnabled());
    }

    void registerThrowsTheServerError()
    {
        signIn();
        // Makes the next call fail with this code, so no handler has to be registered for it.
        m_platform.functions->failNext(BackendCode::PermissionDenied);
        try {
            awaitTask(PushDeviceRegistration::shared().registerToken(QStringLiteral("tok-1")));
            // Reached only when the awaited task ends without throwing, which would mean that
            // registerToken() swallowed the error.
            QFAIL("the failure did not reach the caller");
        } catch (const BackendError &error) {
            QCOMPARE(error.code(), int(BackendCode::PermissionDenied));
        }
    }

    void resyncRegistersTheHeldTokenAndSwallowsFailures()
    {
        acceptAll();
        signIn();
        m_platform.notifications->presetPermission(Notifications::Permission::Authorized);
        PushDeviceRegistration &push = PushDeviceRegistration::shared();

        // Without a token only the permission is refreshed.
        awaitTask(push.resync());
        QVERIFY(push.notificationsEnabled());
        QVERIFY(m_platform.functions->calls().isEmpty());

        // A registration before the device token carries false; the resync after it carries true.
        const QString token = holdToken();
        awaitTask(push.resync());
        push.setApnsReady(true);
        awaitTask(push.resync());
        const QList<RecordedCall> calls = m_platform.functions->callsTo(registerName);
        // Three resyncs have run by now, but the first had no token and sent nothing, which leaves
        // two calls.
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls.at(0).data.value(QStringLiteral("token")).toString(), token);
        QCOMPARE(calls.at(0).data.value(QStringLiteral("apnsReady")).toBool(), false);
        QCOMPARE(calls.at(1).data.value(QStringLiteral("apnsReady")).toBool(), true);

        // The failed call is recorded too, hence three. That awaitTask() returns without throwing
        // is the proof that resync() keeps the error to itself, unlike registerToken().
        m_platform.functions->failNext(BackendCode::Unavailable);
        awaitTask(push.resync());
        QCOMPARE(m_platform.functions->callsTo(registerName).size(), 3);
    }

    void unregisterInOrder()
    {
        acceptAll();
        signIn();
        const QString token = holdToken();
        // The alarm has to be playing beforehand; otherwise finding it silent at the end would
        // prove nothing.
        CountdownAudio::shared().start(CountdownAudio::callerKey, 30);
        QVERIFY(CountdownAudio::shared().isPlaying(CountdownAudio::callerKey));
        deliverOne();

        // Each step records what the steps before it have done by then.
        QStringList steps;
        // Takes the place of the handler from acceptAll(), to look at the token and the alarm at
        // the moment the server is called. A PlainHandler returns its answer directly, where the
        // Handler in unregisterGivesUpAfterThreeSeconds() returns a task.
        m_platform.functions->setHandler(unregisterName, LocalFunctions::PlainHandler([&](const QVariantMap &, const CallContext &) {
                                             steps.append(QStringLiteral("server token=%1 alarm=%2")
                                                              .arg(!m_platform.messaging->currentToken().isEmpty())
                                                              .arg(CountdownAudio::shared().isPlaying(CountdownAudio::callerKey)));
                                             return QVariant(QVariantMap());
                                         }));
        // Adds an entry whenever the delivered notifications change, so an unregistration that
        // touched them would show up in `steps`.
        connect(m_platform.notifications, &Notifications::deliveredChanged, this, [&] {
            steps.append(QStringLiteral("notifications token=%1 alarm=%2")
                             .arg(!m_platform.messaging->currentToken().isEmpty())
                             .arg(CountdownAudio::shared().isPlaying(CountdownAudio::callerKey)));
        });

        // The single expected entry proves several things: the server was called once, the token
        // was still held and the alarm still playing at that time, and the delivered notifications
        // did not change. It has to be compared before signOut() below, which empties them and
        // could add an entry.
        awaitTask(PushDeviceRegistration::shared().unregister());
        // The delivered notifications stay the rider's: signing out puts them away, signing in
        // again brings them back.
        QCOMPARE(steps, QStringList{QStringLiteral("server token=1 alarm=1")});
        QVERIFY(m_platform.messaging->currentToken().isEmpty());
        QVERIFY(!CountdownAudio::shared().isPlaying(CountdownAudio::callerKey));
        const QList<RecordedCall> calls = m_platform.functions->callsTo(unregisterName);
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().data, (QVariantMap{{QStringLiteral("token"), token}}));
        // An unregistration has its own time limit, not the default one a registration is sent
        // with.
        QCOMPARE(calls.first().timeoutMs, PushDeviceRegistration::unregisterTimeoutMs);
        QCOMPARE(m_platform.notifications->delivered().size(), 1);
        m_platform.auth->signOut();
        QVERIFY(m_platform.notifications->delivered().isEmpty());
        awaitTask(m_platform.auth->signInWithPassword(QStringLiteral("rider@example.com"), QStringLiteral("secret123")));
        QCOMPARE(m_platform.notifications->delivered().size(), 1);
    }

    // Neither an account nor a token exists here, so there is nothing to tell the server, but the
    // alarm must stop all the same.
    void unregisterWithoutTokenStillCleansUp()
    {
        CountdownAudio::shared().start(CountdownAudio::callerKey, 30);
        awaitTask(PushDeviceRegistration::shared().unregister());
        QVERIFY(m_platform.functions->calls().isEmpty());
        QVERIFY(!CountdownAudio::shared().isPlaying(CountdownAudio::callerKey));
    }

    void unregisterGivesUpAfterThreeSeconds()
    {
        // The held token is enough for unregister() to call the server; no account is signed in.
        holdToken();
        Clock *clock = m_platform.clock;
        m_platform.functions->setHandler(unregisterName, LocalFunctions::Handler([clock](QVariantMap, CallContext) {
                                             return answerAfter(clock, 60'000);
                                         }));
        // The probe starts the task without waiting for its end. awaitTask() would not do here,
        // since the test clock moves only when the test advances it.
        TaskProbe<void> probe(PushDeviceRegistration::shared().unregister());
        // One millisecond short of the limit the task must still be waiting and the token still be
        // held; the single millisecond added below reaches the limit exactly.
        m_platform.clock->advance(PushDeviceRegistration::unregisterTimeoutMs - 1);
        QVERIFY(!probe.isDone());
        QVERIFY(!m_platform.messaging->currentToken().isEmpty());
        m_platform.clock->advance(1);
        QVERIFY(probe.waitDone());
        // Running out of time is no error for the caller: the task ends normally and the token is
        // dropped without the server's answer.
        QVERIFY(!probe.failed());
        QVERIFY(m_platform.messaging->currentToken().isEmpty());
        // Lets the late answer arrive while the platform is still installed, so that no coroutine
        // is left sleeping on the clock when cleanup() removes it.
        m_platform.clock->advance(60'000);
    }

    void sessionHooksReachTheRegistration()
    {
        acceptAll();
        signIn();
        holdToken();
        // The calls below go through the installed hooks and not to PushDeviceRegistration
        // directly, so the recorded requests show that the hooks pass them on.
        installSessionHooks(std::make_shared<PushSessionHooks>());
        awaitTask(sessionHooks()->registerPushToken(QStringLiteral("tok-9")));
        QCOMPARE(m_platform.functions->callsTo(registerName).size(), 1);
        awaitTask(sessionHooks()->unregisterPushDevice());
        QCOMPARE(m_platform.functions->callsTo(unregisterName).size(), 1);
        QVERIFY(m_platform.messaging->currentToken().isEmpty());
    }

    void localFunctionsCheckTheirRequests()
    {
        acceptAll();
        // Calls the functions directly, without the registration. This request has a token but no
        // account, the next refused one an account but no token, so each refusal has a single
        // cause; with both present, the last two calls must pass.
        QVERIFY_THROWS_EXCEPTION(BackendError, awaitTask(m_platform.functions->call(registerName, {{QStringLiteral("token"), QStringLiteral("t")}})));
        signIn();
        QVERIFY_THROWS_EXCEPTION(BackendError, awaitTask(m_platform.functions->call(registerName, {})));
        awaitTask(m_platform.functions->call(registerName, {{QStringLiteral("token"), QStringLiteral("t")}}));
        awaitTask(m_platform.functions->call(unregisterName, {{QStringLiteral("token"), QStringLiteral("t")}}));
    }

    void settingsButtonOpensTheAppSettings()
    {
        PushDeviceRegistration::shared().openNotificationSettings();
        // The opener records addresses, and comparing the whole list also rules out a second one
        // being opened.
        QCOMPARE(m_platform.urlOpener->opened(), QList<QUrl>{QUrl(PushDeviceRegistration::settingsAddress)});
    }
};

// The moc include below has to stay, because the Q_OBJECT class is defined in this source file and
// not in a header.
QUILLMERE_TEST_GUILESS_MAIN(PushDeviceRegistrationTest)
#include "PushDeviceRegistrationTest.moc"
