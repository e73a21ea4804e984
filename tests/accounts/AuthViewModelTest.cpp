/*
 * Drives AuthViewModel through start-up, sign-in, registration, logout, account deletion and
 * profile edits against a test platform with local backends. A test first arranges accounts,
 * failures and function handlers, then calls session(), because start-up acts on whatever account
 * and data it finds. The hooks, the auth sign-out and the changes of the current user all append
 * to one log, so a test can compare the order of steps across these parts as a plain list. Delays
 * run on the platform's test clock, which tests advance by hand, while QTRY macros and
 * settleViewModel() let queued work run.
 */
#include "AccountFixtures.h"
#include "session/AccountDeletionRefusal.h"
#include "session/AuthViewModel.h"
#include "session/FcmTokenNotices.h"
#include "session/SessionHooks.h"
#include "TestRunner.h"

#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFunctions.h"
#include "backend/local/LocalFileStorage.h"
#include "backend/local/LocalGoogleSignIn.h"
#include "backend/local/LocalMessaging.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"

#include <QDate>
#include <QDateTime>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

namespace {

// Shared by account creation and the later logins, so that a login in a test meets the account
// signedInRider() made.
const QString viewModelRiderEmail = QStringLiteral("rider@example.com");

// Records what the session asks of its neighbours, in one log with the account's sign-out.
class RecordingHooks : public SessionHooks
{
public:
    // The log is borrowed, not owned. It belongs to the test object, which declares it before its
    // hooks pointer and so destroys it after that pointer.
    explicit RecordingHooks(QStringList *log) : m_log(log) {}

    QCoro::Task<> unregisterPushDevice() override
    {
        // Logged before the delay, so the entry marks the start of the call. logoutOrder() needs
        // this to see the unregistration under way while the account is still signed in.
        m_log->append(QStringLiteral("unregister"));
        if (unregisterDelayMs > 0)
            co_await Platform::current().clock().sleep(unregisterDelayMs);
    }
    QCoro::Task<> registerPushToken(QString token) override
    {
        m_log->append(QStringLiteral("register"));
        // The token is kept out of the log entry, so tests can look for a fixed "register" and
        // compare the value apart from it.
        lastToken = token;
        co_return;
    }
    void stopAllAlarms() override { m_log->append(QStringLiteral("stopAlarms")); }
    QCoro::Task<> clearComposerDrafts(QString uid) override
    {
        // Two entries frame the delay: "clearDrafts" when the work starts, "draftsGone" when it
        // ends. Whatever the session does without waiting for the drafts lands between them.
        m_log->append(QStringLiteral("clearDrafts:") + uid);
        if (clearDelayMs > 0)
            co_await Platform::current().clock().sleep(clearDelayMs);
        m_log->append(QStringLiteral("draftsGone:") + uid);
    }
    void forgetRiderData(QString uid) override { m_log->append(QStringLiteral("forget:") + uid); }
    void dropAccountDeletionNote(QString uid) override { m_log->append(QStringLiteral("dropNote:") + uid); }

    // Milliseconds on the test clock. Zero skips the sleep, so the hook finishes without waiting;
    // a positive value leaves it suspended until the test advances the clock that far.
    qint64 unregisterDelayMs = 0;
    qint64 clearDelayMs = 0;
    QString lastToken;

private:
    QStringList *m_log;
};

// Gives a birth date as days since 1970-01-01, counted back from the test clock in UTC, so the age
// does not depend on the day the test runs. With the clock on 2025-01-01 the birth date is
// 1995-01-01 and the result 9131. Started from 29 February, addYears() lands on the 28th, as a
// year 30 years before a leap year is not one.
qint64 birthDayThirtyYearsAgo(TestPlatform &platform)
{
    const QDate today = QDateTime::fromMSecsSinceEpoch(platform.clock->nowMs(), QTimeZone::utc()).date();
    return QDate(1970, 1, 1).daysTo(today.addYears(-30));
}

// Gives queued work a chance to run, mostly before a check that something did not happen, for
// which a QTRY macro has nothing to wait. It does not move the test clock, so sleeping tasks stay
// asleep.
void settleViewModel()
{
    // Several rounds, because handling one event can queue the next.
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
}

} // namespace

class AuthViewModelTest : public QObject
{
    Q_OBJECT

private:
    TestPlatform m_platform;
    // The hooks hold a pointer to this very list, so between steps it is emptied in place.
    QStringList m_log;
    std::shared_ptr<RecordingHooks> m_hooks;

    // Fetches the platform's shared view model and, on the first call in a test, starts logging
    // its changes of user. Call it after the accounts and failures that start-up should meet are
    // in place. Changes made before the connection stands are not logged.
    AuthViewModel &session()
    {
        AuthViewModel &session = Platform::current().shared<AuthViewModel>();
        // Without this guard a second call in one test would connect again and log each change
        // twice.
        if (!m_watched) {
            m_watched = true;
            // The reference captured here is used just from the object's own signal, so the object
            // is alive whenever the lambda runs. A missing rider is logged as "none", which makes
            // the end of a session visible in the list.
            connect(&session, &AuthViewModel::currentUserChanged, this, [this, &session] {
                m_log.append(QStringLiteral("currentUser:") +
                             (session.currentUser() ? session.currentUser()->uid : QStringLiteral("none")));
            });
        }
        return session;
    }

    // A verified e-mail rider with a profile, signed in before the session starts.
    QString signedInRider(QVariantMap fields = {})
    {
        // The account comes first because the profile is stored under its uid. Creating it also
        // leaves it signed in, which the start-up tests build on.
        const QString uid = fixtures::createPasswordAccount(m_platform, viewModelRiderEmail, true);
        fixtures::storeProfile(m_platform, uid, fields);
        return uid;
    }

    // Makes a server function give the same answer whatever it is asked. The lambda holds its own
    // copy of the answer, so it outlives this call. Tests pass an empty QVariant where success
    // carries no result.
    void handleWith(const QString &name, QVariant answer)
    {
        m_platform.functions->setHandler(name, LocalFunctions::PlainHandler([answer](const QVariantMap &, const CallContext &) {
                                             return answer;
                                         }));
    }

    // Reset for each test, since every test installs a new platform and needs its own connection
    // to the view model.
    bool m_watched = false;

private Q_SLOTS:
    // Runs before every test, and before every row of a data-driven one, so no account, handler or
    // log entry carries over.
    void init()
    {
        // Comes first: the connection further down needs the auth object of the new platform, not
        // that of the last test.
        m_platform = TestPlatform::install();
        m_log.clear();
        m_watched = false;
        m_hooks = std::make_shared<RecordingHooks>(&m_log);
        // Installed before a test calls session(), so that start-up already reaches the recording
        // hooks.
        installSessionHooks(m_hooks);
        // Connected before session() is called. Qt runs directly connected slots in the order of
        // connection, so "auth:out" is logged ahead of what a later slot on the same signal adds.
        connect(m_platform.auth, &Auth::accountChanged, this, [this] {
            // The signal also comes with sign-ins; those leave an account in place and are not
            // logged.
            if (!m_platform.auth->currentAccount())
                m_log.append(QStringLiteral("auth:out"));
        });
    }

    // Qt Test calls this after a failed test as well, so the next one does not start on a platform
    // left behind.
    void cleanup() { Platform::uninstall(); }

    void startupWithNobodySignedIn()
    {
        AuthViewModel &vm = session();
        // The flag has to fall even without an account. The checks after it are all negative and
        // would prove little while start-up was still running.
        QTRY_VERIFY(!vm.isCheckingSession());
        QVERIFY(!vm.currentUser());
        QVERIFY(!vm.isListening());
        QVERIFY(!m_log.contains(QStringLiteral("register")));
    }

    // Follows the whole start-up of a known rider: the profile is published, the listener runs and
    // the push token is registered. Later changes to the stored profile then have to arrive
    // through the listener.
    void startupWithASignedInRiderPublishesAndListens()
    {
        const QString uid = signedInRider();
        AuthViewModel &vm = session();
        QTRY_VERIFY(!vm.isCheckingSession());
        QCOMPARE(vm.currentUser()->uid, uid);
        QVERIFY(vm.isListening());
        // Waited for separately, as the registration may come after the session check has ended.
        QTRY_VERIFY(m_log.contains(QStringLiteral("register")));
        QCOMPARE(m_hooks->lastToken, m_platform.messaging->currentToken());

        // Written straight to the database, past the view model, so the new bio can reach it just
        // by way of the listener.
        fixtures::storeProfile(m_platform, uid, {{QStringLiteral("bio"), QStringLiteral("new")}});
        QTRY_COMPARE(vm.currentUser()->bio, QStringLiteral("new"));
        // A deleted document leaves the last record.
        awaitTask(m_platform.database->deleteDocument(DocumentPath(QStringLiteral("users"), uid)));
        // The expected outcome is no change, so there is nothing to wait for; the deletion is
        // given time to arrive before the old bio is checked.
        settleViewModel();
        QCOMPARE(vm.currentUser()->bio, QStringLiteral("new"));
    }

    // Signed out, and the sign-in screen says why, as the sign-in of a banned account does.
    void startupWithABannedAccountSignsItOut_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("said");
        QTest::newRow("de") << QStringLiteral("de") << QStringLiteral("Dieses Konto wurde gesperrt.");
        QTest::newRow("en") << QStringLiteral("en") << QStringLiteral("This account has been banned.");
    }

    void startupWithABannedAccountSignsItOut()
    {
        QFETCH(QString, language);
        QFETCH(QString, said);
        // Set before session(), because the message is made during start-up.
        m_platform.setLanguage(language);
        signedInRider({{QStringLiteral("isBanned"), true}});
        AuthViewModel &vm = session();
        // The sign-out is part of the session check: once the flag falls, the account must already
        // be gone and the message set.
        QTRY_VERIFY(!vm.isCheckingSession());
        QVERIFY(!vm.currentUser());
        QVERIFY(!m_platform.auth->currentAccount());
        QVERIFY(!vm.isListening());
        QCOMPARE(vm.errorMessage(), said);
    }

    // A rider who is not banned finds no message at start.
    void startupOfARiderSaysNothing()
    {
        signedInRider();
        AuthViewModel &vm = session();
        QTRY_VERIFY(vm.currentUser());
        QVERIFY(vm.errorMessage().isEmpty());
    }

    void startupWithAnUnverifiedAccountOpensTheGate()
    {
        // The last argument leaves the e-mail address unconfirmed. The profile exists all the
        // same, so it is the address alone that keeps the rider at the gate.
        const QString uid = fixtures::createPasswordAccount(m_platform, viewModelRiderEmail, false);
        fixtures::storeProfile(m_platform, uid);
        AuthViewModel &vm = session();
        QTRY_VERIFY(!vm.isCheckingSession());
        QVERIFY(vm.needsEmailVerification());
        QVERIFY(!vm.currentUser());
        QVERIFY(!vm.isListening());
        QVERIFY(!m_log.contains(QStringLiteral("register")));

        // Confirmed meanwhile: the gate lets the rider in.
        awaitTask(vm.checkEmailVerifiedAndContinue());
        // The first check runs while the address is still unconfirmed: it sets this message and
        // leaves the gate up. The text is German because no language was set in this test.
        QCOMPARE(vm.verificationMessage(), QStringLiteral("Noch nicht bestätigt. Bitte öffne den Link in der E-Mail und versuche es dann erneut."));
        // Changes the account behind the view model's back, as a click on the mailed link would;
        // the next check has to find it out for itself.
        m_platform.auth->markEmailVerified(uid);
        awaitTask(vm.checkEmailVerifiedAndContinue());
        QVERIFY(!vm.needsEmailVerification());
        QCOMPARE(vm.currentUser()->uid, uid);
        QVERIFY(vm.isListening());
    }

    void startupWithAGoogleAccountWithoutProfile()
    {
        // Signed in through Google, but nothing is stored under the uid. Start-up must neither
        // publish a rider nor mistake the missing profile for an unconfirmed address.
        fixtures::signInWithGoogle(m_platform);
        AuthViewModel &vm = session();
        QTRY_VERIFY(!vm.isCheckingSession());
        QVERIFY(!vm.needsEmailVerification());
        QVERIFY(!vm.currentUser());
        QVERIFY(!m_log.contains(QStringLiteral("register")));
    }

    // Goes through both halves of a first Google sign-in: the sign-in stops and asks for a
    // profile, and completing the profile publishes the rider, starts the listener and registers
    // the token.
    void firstGoogleSignInAsksForTheProfileThenCompletes()
    {
        handleWith(QStringLiteral("checkUsernameAvailability"), QVariantMap{{QStringLiteral("available"), true}});
        handleWith(QStringLiteral("createUserProfile"), QVariant());
        AuthViewModel &vm = session();
        QTRY_VERIFY(!vm.isCheckingSession());
        // Not awaited: the call returns while the sign-in may still run, which is what gives the
        // second call something to run into.
        vm.signInWithGoogle();
        vm.signInWithGoogle(); // ignored while the first runs
        QTRY_VERIFY(vm.needsGoogleProfileCompletion());
        QVERIFY(!vm.isLoading());
        QCOMPARE(vm.googleProfileName(), QStringLiteral("Google Rider"));
        // Signed in with Google is not yet in the app: no rider is published until the profile is
        // completed.
        QVERIFY(!vm.currentUser());

        awaitTask(vm.completeGoogleProfile(QStringLiteral("rider"), birthDayThirtyYearsAgo(m_platform), {VehicleCategory::eScooter}));
        QVERIFY(!vm.needsGoogleProfileCompletion());
        QCOMPARE(vm.currentUser()->email, QStringLiteral("google.rider@example.com"));
        QVERIFY(vm.isListening());
        QVERIFY(m_log.contains(QStringLiteral("register")));
    }

    void googleSignInFailures()
    {
        AuthViewModel &vm = session();
        QTRY_VERIFY(!vm.isCheckingSession());
        // Covers a sign-in the user cancels. It is checked just for leaving some message, while
        // the missing token further down has an exact text.
        m_platform.googleSignIn->cancelNext();
        vm.signInWithGoogle();
        QTRY_VERIFY(!vm.isLoading());
        QVERIFY(!vm.errorMessage().isEmpty());

        m_platform.googleSignIn->setWithholdsIdToken(true);
        vm.signInWithGoogle();
        QTRY_VERIFY(!vm.isLoading());
        QCOMPARE(vm.errorMessage(), QStringLiteral("Google hat kein Anmeldetoken geliefert. Bitte versuche es erneut."));
    }

    // A failed first read leaves the record to the listener; a banned rider still never gets in.
    void aBannedRecordArrivingThroughTheListenerSignsOut()
    {
        signedInRider({{QStringLiteral("isBanned"), true}});
        // Injected before session(), so that it hits the read made at start-up.
        m_platform.database->injectFailure(DatabaseOperation::Read, QStringLiteral("users/*"), BackendCode::Unavailable);
        AuthViewModel &vm = session();
        // Two waits, because the session check may end with the failed read while the ban, and the
        // sign-out with it, comes later with the listener's first record.
        QTRY_VERIFY(!vm.isCheckingSession());
        QTRY_VERIFY(!m_platform.auth->currentAccount());
        settleViewModel();
        QVERIFY(!vm.currentUser());
        QVERIFY(!vm.isListening());
        // Never published, not even for a moment; the sign-in screen says why.
        QVERIFY(m_log.filter(QStringLiteral("currentUser:")).isEmpty());
        QCOMPARE(vm.errorMessage(), QStringLiteral("Dieses Konto wurde gesperrt."));
    }

    // With the first read failing, the ADMIN role arrives through the listener. It must be lowered
    // in the published record and in the stored document alike, or the next read would bring it
    // back.
    void aStaleAdminArrivingThroughTheListenerIsDemoted()
    {
        const QString uid = signedInRider({{QStringLiteral("role"), QStringLiteral("ADMIN")}});
        m_platform.database->injectFailure(DatabaseOperation::Read, QStringLiteral("users/*"), BackendCode::Unavailable);
        AuthViewModel &vm = session();
        QTRY_VERIFY(vm.currentUser());
        QCOMPARE(vm.currentUser()->role, UserRole::member);
        QCOMPARE(fixtures::storedProfile(m_platform, uid).value(QStringLiteral("role")).toString(), QStringLiteral("MEMBER"));
    }

    // Pins the order of a logout: the listener stops, the device is unregistered while the account
    // is still signed in, then the account goes, and the published rider last.
    void logoutOrder()
    {
        signedInRider();
        AuthViewModel &vm = session();
        QTRY_VERIFY(vm.isListening());
        vm.setToastMessage(QStringLiteral("kept"));
        fixtures::signInWithGoogle(m_platform); // the Google client keeps its session through logout
        // Signs out of the account but not of the Google client. After the password sign-in that
        // follows, the rider is back while Google still holds its own session, which the last
        // check needs.
        m_platform.auth->signOut();
        awaitTask(m_platform.auth->signInWithPassword(viewModelRiderEmail, fixtures::password));
        // The preparation has signed out once itself, so its entries must go before the order is
        // compared.
        m_log.clear();
        m_hooks->unregisterDelayMs = 3000;

        QSignalSpy signedOut(&vm, &AuthViewModel::signedOut);
        // Returns at its first wait. The 3000 ms of the unregistration have not passed, so the
        // state in the middle of a logout can be looked at.
        vm.logout();
        // The listener went first; the account waits for the unregistration.
        QCOMPARE(m_log, QStringList{QStringLiteral("unregister")});
        QVERIFY(!vm.isListening());
        QVERIFY(m_platform.auth->currentAccount());
        // Exactly the delay set on the hook; this is what lets the logout go on to the sign-out.
        m_platform.clock->advance(3000);
        QTRY_COMPARE(signedOut.size(), 1);
        QCOMPARE(m_log, (QStringList{QStringLiteral("unregister"), QStringLiteral("auth:out"), QStringLiteral("currentUser:none")}));
        QVERIFY(vm.errorMessage().isEmpty());
        QCOMPARE(vm.toastMessage(), QStringLiteral("kept"));
        QVERIFY(m_platform.googleSignIn->isSignedIn());
    }

    void logoutClearsTheSessionEvenWhenSignOutFails()
    {
        signedInRider();
        AuthViewModel &vm = session();
        QTRY_VERIFY(vm.currentUser());
        // Armed right before the logout so that its sign-out meets the error. The rider must
        // disappear and the listener stop all the same.
        m_platform.auth->failNext(AuthErrorCode::NetworkError);
        vm.logout();
        QTRY_VERIFY(!vm.currentUser());
        QVERIFY(!vm.isListening());
    }

    // Leaving the gate also unregisters before it signs out. No rider was published there, so the
    // log holds no "currentUser" entry, unlike that of a normal logout.
    void leavingTheVerificationGateOrder()
    {
        fixtures::createPasswordAccount(m_platform, viewModelRiderEmail, false);
        AuthViewModel &vm = session();
        QTRY_VERIFY(vm.needsEmailVerification());
        awaitTask(vm.resendVerificationEmail()); // no handler: its failure shows
        QVERIFY(!vm.verificationMessage().isEmpty());
        m_log.clear();
        QSignalSpy signedOut(&vm, &AuthViewModel::signedOut);
        vm.logoutFromVerificationGate();
        QTRY_COMPARE(signedOut.size(), 1);
        QCOMPARE(m_log, (QStringList{QStringLiteral("unregister"), QStringLiteral("auth:out")}));
        QVERIFY(!vm.needsEmailVerification());
        QVERIFY(vm.verificationMessage().isEmpty());
    }

    // Cancelling ends the Google session too, which a normal logout leaves alone. The account is
    // signed out first and the Google client after it.
    void cancellingTheGoogleCompletionOrder()
    {
        AuthViewModel &vm = session();
        QTRY_VERIFY(!vm.isCheckingSession());
        vm.signInWithGoogle();
        QTRY_VERIFY(vm.needsGoogleProfileCompletion());
        m_log.clear();
        bool googleSignedInAtAuthSignOut = false;
        // Samples the Google client at the moment the account changes. Looking after the fact
        // would show both signed out and say nothing of which came first.
        connect(m_platform.auth, &Auth::accountChanged, this,
                [&] { googleSignedInAtAuthSignOut = m_platform.googleSignIn->isSignedIn(); });
        QSignalSpy signedOut(&vm, &AuthViewModel::signedOut);
        vm.cancelGoogleProfileCompletion();
        QTRY_COMPARE(signedOut.size(), 1);
        QCOMPARE(m_log, (QStringList{QStringLiteral("unregister"), QStringLiteral("auth:out")}));
        QVERIFY(googleSignedInAtAuthSignOut);
        QVERIFY(!m_platform.googleSignIn->isSignedIn());
        QVERIFY(!vm.needsGoogleProfileCompletion());
        QVERIFY(vm.googleProfileName().isEmpty());
    }

    // Shows that a check waits 350 ms before it asks the server: at 349 ms no call has been made,
    // and one more millisecond sends it. The spaces around the name are gone from the request.
    void usernameCheckWaitsBeforeAsking()
    {
        handleWith(QStringLiteral("checkUsernameAvailability"), QVariantMap{{QStringLiteral("available"), false}});
        AuthViewModel &vm = session();
        vm.startUsernameCheck(QStringLiteral("  rider  "));
        // "Checking" shows from the first moment, not just once the request is sent.
        QCOMPARE(vm.usernameAvailability(), UsernameAvailability::Checking);
        m_platform.clock->advance(349);
        settleViewModel();
        QVERIFY(m_platform.functions->calls().isEmpty());
        m_platform.clock->advance(1);
        QTRY_COMPARE(vm.usernameAvailability(), UsernameAvailability::Taken);
        QCOMPARE(m_platform.functions->calls().value(0).data.value(QStringLiteral("username")), QVariant(QStringLiteral("rider")));
    }

    void usernameCheckWithoutServerCall_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<UsernameAvailability>("expected");
        // Blank input counts as nothing typed and gives Idle, also when it is made of spaces; text
        // that breaks the rules for a name gives Invalid.
        QTest::newRow("empty") << QString() << UsernameAvailability::Idle;
        QTest::newRow("spaces") << QStringLiteral("   ") << UsernameAvailability::Idle;
        QTest::newRow("two letters") << QStringLiteral("ab") << UsernameAvailability::Invalid;
        QTest::newRow("hyphen") << QStringLiteral("ab-cd") << UsernameAvailability::Invalid;
    }

    void usernameCheckWithoutServerCall()
    {
        QFETCH(QString, typed);
        QFETCH(UsernameAvailability, expected);
        AuthViewModel &vm = session();
        vm.startUsernameCheck(typed);
        QCOMPARE(vm.usernameAvailability(), expected);
        // Well past the 350 ms wait, so a check that had been scheduled after all would have asked
        // the server by now.
        m_platform.clock->advance(1000);
        settleViewModel();
        QVERIFY(m_platform.functions->calls().isEmpty());
    }

    // "alpha" is typed at 0 ms and "bravo" at 100 ms, which starts the wait anew. At 450 ms
    // "bravo" is due; "alpha" would have been due at 350 ms, so a second call would show that its
    // wait was not cancelled.
    void aNewTextCancelsTheWaitingCheck()
    {
        handleWith(QStringLiteral("checkUsernameAvailability"), QVariantMap{{QStringLiteral("available"), true}});
        AuthViewModel &vm = session();
        vm.startUsernameCheck(QStringLiteral("alpha"));
        m_platform.clock->advance(100);
        vm.startUsernameCheck(QStringLiteral("bravo"));
        settleViewModel();
        m_platform.clock->advance(350);
        QTRY_COMPARE(vm.usernameAvailability(), UsernameAvailability::Available);
        settleViewModel();
        QCOMPARE(m_platform.functions->calls().size(), 1);
        QCOMPARE(m_platform.functions->calls().first().data.value(QStringLiteral("username")), QVariant(QStringLiteral("bravo")));
    }

    void theLastCheckWinsOverALateAnswer_data()
    {
        QTest::addColumn<bool>("lateFails");
        QTest::newRow("late answer") << false;
        QTest::newRow("late failure") << true;
    }

    // Here the first check is already with the server when the second begins, so its wait can no
    // longer be cancelled and its result has to be ignored. "alpha" is asked at 350 ms and
    // answered at 1350 ms; "bravo" is typed at 350 ms, asked at 700 ms and answered at 800 ms.
    void theLastCheckWinsOverALateAnswer()
    {
        QFETCH(bool, lateFails);
        Clock *clock = m_platform.clock;
        m_platform.functions->setHandler(
            QStringLiteral("checkUsernameAvailability"),
            LocalFunctions::Handler([clock, lateFails](QVariantMap request, CallContext) -> QCoro::Task<QVariant> {
                const bool first = request.value(QStringLiteral("username")) == QStringLiteral("alpha");
                // The slower first answer makes the two results arrive in the reverse order of
                // their requests.
                const int answerAfterMs = first ? 1000 : 100;
                co_await clock->sleep(answerAfterMs);
                if (first && lateFails)
                    throw BackendError(ErrorDomain::functions, BackendCode::Unavailable, QStringLiteral("down"));
                // The answers differ on purpose: "alpha" is taken and "bravo" free. If the late
                // result counted, the final state would be Taken, or Unavailable in the failing
                // row.
                co_return QVariantMap{{QStringLiteral("available"), !first}};
            }));
        AuthViewModel &vm = session();
        vm.startUsernameCheck(QStringLiteral("alpha"));
        m_platform.clock->advance(350); // alpha's call is on its way
        settleViewModel();
        vm.startUsernameCheck(QStringLiteral("bravo"));
        // Moves 1500 ms on, past the late answer. The small steps let a sleep that begins on the
        // way, such as the one in the handler, start near its proper time instead of after one big
        // jump.
        for (int step = 0; step < 30; ++step) {
            m_platform.clock->advance(50);
            settleViewModel();
        }
        QCOMPARE(m_platform.functions->calls().size(), 2);
        QCOMPARE(vm.usernameAvailability(), UsernameAvailability::Available);
    }

    // No handler is set, so the call fails. That has to read as Unavailable and not as a name that
    // is taken.
    void usernameCheckFailureIsUnavailable()
    {
        AuthViewModel &vm = session();
        vm.startUsernameCheck(QStringLiteral("rider"));
        m_platform.clock->advance(350);
        QTRY_COMPARE(vm.usernameAvailability(), UsernameAvailability::Unavailable);
    }

    // The registration succeeds, yet the new rider waits at the gate: no record is published and
    // no listener runs until the address is confirmed.
    void registrationOfAnUnconfirmedAddressOpensTheGate()
    {
        handleWith(QStringLiteral("checkUsernameAvailability"), QVariantMap{{QStringLiteral("available"), true}});
        handleWith(QStringLiteral("createUserProfile"), QVariant());
        AuthViewModel &vm = session();
        QTRY_VERIFY(!vm.isCheckingSession());
        awaitTask(vm.registerAccount(viewModelRiderEmail, fixtures::password, QStringLiteral("rider"), birthDayThirtyYearsAgo(m_platform), {}));
        QVERIFY(vm.needsEmailVerification());
        QVERIFY(!vm.currentUser());
        QVERIFY(!vm.isLoading());
        QVERIFY(!vm.isListening());
    }

    void registrationFailureRollsBackAndShowsTheError()
    {
        handleWith(QStringLiteral("checkUsernameAvailability"), QVariantMap{{QStringLiteral("available"), true}});
        AuthViewModel &vm = session();
        QTRY_VERIFY(!vm.isCheckingSession());
        m_platform.functions->setHandler(QStringLiteral("createUserProfile"),
                                         LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) -> QVariant {
                                             // The login exists by the time this call fails, which
                                             // is why there is something to take back.
                                             throw BackendError(ErrorDomain::functions, BackendCode::Internal,
                                                                QStringLiteral("INTERNAL"));
                                         }));
        // The server's deletion takes the new login back, with a profile the failed call may have stored.
        LocalAuth *auth = m_platform.auth;
        m_platform.functions->setHandler(QStringLiteral("deleteAccount"),
                                         LocalFunctions::PlainHandler([auth](const QVariantMap &, const CallContext &caller) {
                                             // Removes the login of the caller, so the function
                                             // has to be called while the new account is still
                                             // signed in.
                                             auth->removeAccount(caller.uid);
                                             return QVariant();
                                         }));
        awaitTask(vm.registerAccount(viewModelRiderEmail, fixtures::password, QStringLiteral("rider"), birthDayThirtyYearsAgo(m_platform), {}));
        // The text of the failed creation has to survive the rollback, which must not replace it
        // with a message of its own.
        QCOMPARE(vm.errorMessage(), QStringLiteral("INTERNAL"));
        QVERIFY(!vm.isLoading());
        // An empty uid means that the address is free again, so the rider can register with it
        // once more.
        QVERIFY(m_platform.auth->uidForEmail(viewModelRiderEmail).isEmpty());
    }

    void signInOfABannedAccount()
    {
        signedInRider({{QStringLiteral("isBanned"), true}});
        // Signed out before session(), so start-up finds nobody and the ban has to be caught by
        // the login itself.
        m_platform.auth->signOut();
        AuthViewModel &vm = session();
        QTRY_VERIFY(!vm.isCheckingSession());
        awaitTask(vm.login(viewModelRiderEmail, fixtures::password));
        QCOMPARE(vm.errorMessage(), QStringLiteral("Dieses Konto wurde gesperrt."));
        QVERIFY(!m_platform.auth->currentAccount());
        QVERIFY(!vm.currentUser());
    }

    // The first request fails, having no handler, and the second succeeds. Both must show the same
    // text, so it does not tell whether an address has an account.
    void passwordResetAlwaysShowsTheSameText()
    {
        AuthViewModel &vm = session();
        awaitTask(vm.sendPasswordReset(QStringLiteral("nobody@example.com")));
        const QString failed = vm.passwordResetMessage();
        handleWith(QStringLiteral("sendPasswordResetEmail"), QVariant());
        awaitTask(vm.sendPasswordReset(viewModelRiderEmail));
        QCOMPARE(vm.passwordResetMessage(), failed);
        QVERIFY(failed.startsWith(QStringLiteral("Falls für diese Adresse")));
    }

    // The deletion says it is done only once the drafts are off the device: until then the rider
    // still shows as being deleted, so an app ended then is not told the deletion was complete.
    void deletionIsDoneOnlyOnceTheDraftsAreGone()
    {
        const QString uid = signedInRider();
        handleWith(QStringLiteral("deleteAccount"), QVariant());
        AuthViewModel &vm = session();
        QTRY_VERIFY(vm.isListening());
        // 270 seconds after the sign-in is still inside the window for a deletion;
        // deletionOutsideTheWindowKeepsTheRider() shows that 271 seconds is not.
        m_platform.clock->advance(270'000);
        m_log.clear();
        m_hooks->clearDelayMs = 500;
        // The probe starts the deletion without blocking on it, so the test can look at the state
        // while the drafts are still being cleared.
        TaskProbe<void> deletion(vm.deleteAccount());
        QTRY_VERIFY(m_log.contains(QStringLiteral("stopAlarms")));
        QVERIFY(!deletion.isDone());
        QVERIFY(vm.isDeletingAccount());
        QVERIFY(vm.currentUser());
        m_platform.clock->advance(500);
        QVERIFY(deletion.waitDone());
        // With the 500 ms delay, "forget" and "stopAlarms" fall between the start and the end of
        // the draft clearing: the session goes on with them meanwhile and waits for the drafts
        // just before it lets the rider go.
        QCOMPARE(m_log, (QStringList{QStringLiteral("auth:out"), QStringLiteral("clearDrafts:") + uid,
                                     QStringLiteral("forget:") + uid, QStringLiteral("stopAlarms"),
                                     QStringLiteral("draftsGone:") + uid, QStringLiteral("currentUser:none")}));
        QVERIFY(!vm.isDeletingAccount());
    }

    void deletionInsideTheWindowEndsTheSession()
    {
        const QString uid = signedInRider();
        handleWith(QStringLiteral("deleteAccount"), QVariant());
        AuthViewModel &vm = session();
        QTRY_VERIFY(vm.isListening());
        m_log.clear();
        m_platform.clock->advance(270'000);
        QSignalSpy deleting(&vm, &AuthViewModel::isDeletingAccountChanged);
        awaitTask(vm.deleteAccount());
        // Without a delay "draftsGone" directly follows "clearDrafts". In either case
        // "currentUser:none" has to stay last.
        QCOMPARE(m_log, (QStringList{QStringLiteral("auth:out"), QStringLiteral("clearDrafts:") + uid,
                                     QStringLiteral("draftsGone:") + uid, QStringLiteral("forget:") + uid,
                                     QStringLiteral("stopAlarms"), QStringLiteral("currentUser:none")}));
        QVERIFY(!vm.isListening());
        QVERIFY(!vm.isDeletingAccount());
        // Two changes: to true when the deletion starts and back to false when it ends.
        QCOMPARE(deleting.size(), 2);
        QVERIFY(vm.toastMessage().isEmpty());
        // The farewell goes into its own notice, and the toast stays empty.
        QCOMPARE(vm.signedOutNotice(), QStringLiteral("Dein Konto wurde gelöscht."));
    }

    void deletionOutsideTheWindowKeepsTheRider()
    {
        const QString uid = signedInRider();
        handleWith(QStringLiteral("deleteAccount"), QVariant());
        AuthViewModel &vm = session();
        QTRY_VERIFY(vm.isListening());
        // One second past the 270 that are still accepted.
        m_platform.clock->advance(271'000);
        awaitTask(vm.deleteAccount());
        QVERIFY(vm.toastMessage().startsWith(QStringLiteral("Aus Sicherheitsgründen")));
        QCOMPARE(vm.currentUser()->uid, uid);
        QVERIFY(!vm.isDeletingAccount());
        // The refusal is decided on the device: the server is not asked at all, so nothing can
        // have been deleted.
        QVERIFY(m_platform.functions->callsTo(QStringLiteral("deleteAccount")).isEmpty());
    }

    void deletionSucceedsWhenTheFinalSignOutFails()
    {
        signedInRider();
        LocalAuth *auth = m_platform.auth;
        m_platform.functions->setHandler(QStringLiteral("deleteAccount"),
                                         LocalFunctions::PlainHandler([auth](const QVariantMap &, const CallContext &) {
                                             // Armed inside the handler, when the server has
                                             // already answered the deletion. Armed earlier, the
                                             // failure could be used up by an auth call made
                                             // before that.
                                             auth->failNext(AuthErrorCode::NetworkError);
                                             return QVariant();
                                         }));
        AuthViewModel &vm = session();
        QTRY_VERIFY(vm.currentUser());
        awaitTask(vm.deleteAccount());
        // The account is gone on the server, so a failed sign-out must not keep the rider on
        // screen or show as a failed deletion.
        QVERIFY(!vm.currentUser());
        QVERIFY(vm.toastMessage().isEmpty());
        QVERIFY(m_log.contains(QStringLiteral("stopAlarms")));
    }

    // The server keeps the account while her alert runs, or while the alert she has just ended is
    // being closed: the toast says which, in her language, and she stays signed in.
    void aDeletionHeldByAnAlertSaysWhy_data()
    {
        QTest::addColumn<bool>("closing");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("said");
        QTest::newRow("running, de") << false << QStringLiteral("de") << QStringLiteral("Beende den Alarm zuerst");
        QTest::newRow("being closed, de") << true << QStringLiteral("de")
                                          << QStringLiteral("Dein SOS-Alarm wird gerade beendet. Versuche in einer Minute");
        QTest::newRow("being closed, en") << true << QStringLiteral("en")
                                          << QStringLiteral("Your SOS alert is being closed. Please try deleting your "
                                                            "account again in a minute.");
    }

    void aDeletionHeldByAnAlertSaysWhy()
    {
        QFETCH(bool, closing);
        QFETCH(QString, language);
        QFETCH(QString, said);
        m_platform.setLanguage(language);
        const QString uid = signedInRider();
        // The reason is present in all rows; the additional key alone turns "end the alert first"
        // into "it is being closed".
        QVariantMap details{{accountDeletion::reasonKey, accountDeletion::alertRunning}};
        if (closing)
            details.insert(accountDeletion::alertClosingKey, true);
        AuthViewModel &vm = session();
        QTRY_VERIFY(vm.currentUser());
        // Armed once the rider is shown, so that the failure meets the deletion and not a call
        // made during start-up.
        m_platform.functions->failNext(BackendCode::Aborted, 1, details);
        awaitTask(vm.deleteAccount());
        // Compares by contents because some rows give just a part of the text; on failure the
        // whole toast is printed.
        QVERIFY2(vm.toastMessage().contains(said), qPrintable(vm.toastMessage()));
        QCOMPARE(vm.currentUser()->uid, uid);
        QVERIFY(m_platform.auth->currentAccount());
        QVERIFY(vm.signedOutNotice().isEmpty());
    }

    // The deletion's answer is lost: the account itself says whether the server deleted it. Gone, the
    // deletion ends as a deletion does; still there, the rider is told in her language and the note
    // of the deletion goes; when that cannot be asked either, the note stays for the next start,
    // which settles it by the account signed in then. A server's own words never reach the toast.
    void aDeletionWhoseAnswerIsLostEndsAsTheServerDid_data()
    {
        // The code travels through the table as an int and is cast back to BackendCode where the
        // handler throws it.
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("deletedOnTheServer");
        QTest::addColumn<bool>("askable");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("noteDropped");
        const QString failed = QStringLiteral("Dein Konto konnte nicht gelöscht werden. Bitte versuche es erneut.");
        const QString unknown = QStringLiteral("Wir konnten nicht klären, ob dein Konto gelöscht wurde. Prüfe deine "
                                               "Verbindung und öffne die App dann erneut.");
        QTest::newRow("unavailable after the deletion") << int(BackendCode::Unavailable) << true << true << QString() << false;
        QTest::newRow("timed out after the deletion") << int(BackendCode::DeadlineExceeded) << true << true << QString() << false;
        QTest::newRow("unavailable, the account still there") << int(BackendCode::Unavailable) << false << true << failed << true;
        // The server did delete the account, but the app cannot find out. It must claim neither
        // success nor failure, and the note has to stay.
        QTest::newRow("unavailable, the account cannot be asked") << int(BackendCode::Unavailable) << true << false << unknown
                                                                  << false;
        QTest::newRow("timed out, the account cannot be asked") << int(BackendCode::DeadlineExceeded) << false << false
                                                                << unknown << false;
        // A refusal is checked against the same general text, so the words of the server would
        // make the comparison fail.
        QTest::newRow("refused in the server's words") << int(BackendCode::PermissionDenied) << false << true << failed << true;
    }
    void aDeletionWhoseAnswerIsLostEndsAsTheServerDid()
    {
        QFETCH(int, code);
        QFETCH(bool, deletedOnTheServer);
        QFETCH(bool, askable);
        QFETCH(QString, toast);
        QFETCH(bool, noteDropped);
        const QString uid = signedInRider();
        LocalAuth *auth = m_platform.auth;
        m_platform.functions->setHandler(
            QStringLiteral("deleteAccount"),
            LocalFunctions::PlainHandler([=](const QVariantMap &, const CallContext &caller) -> QVariant {
                // The account is removed before the error is thrown, which is how a deletion looks
                // when it worked and its answer was lost.
                if (deletedOnTheServer)
                    auth->removeAccount(caller.uid);
                // Makes the next auth call fail, which is the question whether the account still
                // exists. Set here, it cannot hit an earlier call.
                if (!askable)
                    auth->failNext(AuthErrorCode::NetworkError);
                throw BackendError(ErrorDomain::functions, BackendCode(code), QStringLiteral("UNAVAILABLE: upstream reset"));
            }));
        AuthViewModel &vm = session();
        QTRY_VERIFY(vm.currentUser());
        m_log.clear();
        awaitTask(vm.deleteAccount());
        QVERIFY(!vm.isDeletingAccount());
        QCOMPARE(vm.toastMessage(), toast);
        QCOMPARE(m_log.contains(QStringLiteral("dropNote:") + uid), noteDropped);
        // The app may act on a deletion just when it happened and can be confirmed. In the row
        // where the account is gone but cannot be asked, true && false gives false: the drafts
        // stay and the rider is still shown.
        const bool deleted = deletedOnTheServer && askable;
        QCOMPARE(m_log.contains(QStringLiteral("clearDrafts:") + uid), deleted);
        QCOMPARE(vm.currentUser().has_value(), !deleted);
        if (deleted)
            QCOMPARE(vm.signedOutNotice(), QStringLiteral("Dein Konto wurde gelöscht."));
    }

    void aSecondDeletionWhileOneRunsDoesNothing()
    {
        signedInRider();
        // The answer takes 1000 ms on the test clock, which keeps the first deletion running while
        // the second is tried.
        fixtures::answerLater(m_platform, QStringLiteral("deleteAccount"), 1000, QVariant());
        AuthViewModel &vm = session();
        QTRY_VERIFY(vm.currentUser());
        TaskProbe<void> first(vm.deleteAccount());
        TaskProbe<void> second(vm.deleteAccount());
        // The second call ends at once. It does not wait for the first, and the server sees a
        // single request.
        QVERIFY(second.isDone());
        m_platform.clock->advance(1000);
        QVERIFY(first.waitDone());
        QCOMPARE(m_platform.functions->callsTo(QStringLiteral("deleteAccount")).size(), 1);
    }

    void profileUpdates()
    {
        signedInRider();
        AuthViewModel &vm = session();
        QTRY_VERIFY(vm.currentUser());
        awaitTask(vm.updateVehicleCategories({VehicleCategory::simson}));
        QCOMPARE(vm.toastMessage(), QStringLiteral("Gespeichert."));
        // The published record already holds the new value when the task is done.
        QCOMPARE(vm.currentUser()->vehicleCategories, QList<VehicleCategory>{VehicleCategory::simson});
        // The bio is stored without the spaces around it: "  hi  " becomes "hi".
        awaitTask(vm.updateBio(QStringLiteral("  hi  ")));
        QCOMPARE(vm.currentUser()->bio, QStringLiteral("hi"));
        m_platform.database->injectFailure(DatabaseOperation::Write, QStringLiteral("users/*"), BackendCode::Unavailable);
        awaitTask(vm.updateVehicleCategories({}));
        // Only the start of the text is compared, as the cause of the failure follows it.
        QVERIFY(vm.toastMessage().startsWith(QStringLiteral("Speichern fehlgeschlagen: ")));
        // Switched while the session runs: the next toast must use the new language without a
        // restart.
        m_platform.setLanguage(QStringLiteral("en"));
        m_platform.storage->failNext(BackendCode::Unavailable);
        awaitTask(vm.updateBanner(QByteArray("jpeg")));
        QVERIFY(vm.toastMessage().startsWith(QStringLiteral("Could not upload banner: ")));
    }

    void profileUpdatesWithoutRiderDoNothing()
    {
        AuthViewModel &vm = session();
        QTRY_VERIFY(!vm.isCheckingSession());
        // Counts signals instead of reading the text, so a toast that was set and cleared again
        // would be noticed too.
        QSignalSpy toasts(&vm, &AuthViewModel::toastMessageChanged);
        awaitTask(vm.updateBio(QStringLiteral("x")));
        awaitTask(vm.updateVehicleCategories({}));
        awaitTask(vm.removeBanner());
        awaitTask(vm.deleteAccount());
        QCOMPARE(toasts.size(), 0);
    }

    void tokenNotices()
    {
        signedInRider();
        AuthViewModel &vm = session();
        QTRY_VERIFY(m_log.contains(QStringLiteral("register")));
        // Start-up has registered a token already; without clearing, the check for an empty log
        // would fail.
        m_log.clear();
        FcmTokenNotices &notices = Platform::current().shared<FcmTokenNotices>();
        // A token that is not a string, or is missing altogether, must not lead to a registration.
        notices.post({{QStringLiteral("token"), 5}});
        notices.post({});
        settleViewModel();
        QVERIFY(m_log.isEmpty());
        // A proper token after the two bad ones shows that they did not stop the session from
        // listening to notices.
        notices.post({{QStringLiteral("token"), QStringLiteral("fresh")}});
        QTRY_COMPARE(m_hooks->lastToken, QStringLiteral("fresh"));
        // The view model is needed here just to have a running session that receives the notices.
        Q_UNUSED(vm);
    }
};

// The .moc include after this line is needed because the Q_OBJECT class is defined in a source
// file; without it the class's meta-object code would be missing at link time.
QUILLMERE_TEST_GUILESS_MAIN(AuthViewModelTest)
#include "AuthViewModelTest.moc"
