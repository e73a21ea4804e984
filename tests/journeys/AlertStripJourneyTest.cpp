#include "ConsoleCards.h"
#include "JourneyApp.h"
#include "QmlScreen.h"
#include "SafetyJourneySteps.h"
#include "TestRunner.h"

#include "engine/RideSafetyMonitor.h"

#include "testing/TestClock.h"

#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QString benEmail = QStringLiteral("ben@example.com");
const QString chiefEmail = QStringLiteral("chief@example.com");
const QString alertRow = QStringLiteral("QuillMere SOS");
// An alert runs two hours at most.
constexpr qint64 pastTheAlertsEndMs = 2 * 3'600'000 + 60'000;

bool marasAlertShown(const JourneyApp &app)
{
    return app.findText(QStringLiteral("Mara Lindqvist")) != nullptr;
}

} // namespace

// Ben, Mara's emergency contact, closes her running alert without answering. Its entry in his
// notification list at the top of the window is his way back to it, across a restart of the app and
// across signing out and in, while Mara, signed in on the same app in between, never sees it; an
// alert that ended while the app was closed leaves his list.
class AlertStripJourneyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_app.reset();
    }

    void cleanup()
    {
        endApp();
        m_dir.reset();
    }

    void benReopensTheClosedAlertAfterARestart()
    {
        closeMarasAlertAsBen();
        if (QTest::currentTestFailed())
            return;
        const qint64 closedAt = m_app->devices().clock->nowMs();
        restartAt(closedAt);
        if (QTest::currentTestFailed())
            return;

        JourneyApp &app = *m_app;
        const QQuickItem *count = app.waitFor(QStringLiteral("notificationBar/notificationCount"));
        JOURNEY_STEP(app, count);
        QCOMPARE(count->property("text").toString(), QStringLiteral("1"));
        for (int round = 0; round < 2; ++round) {
            JOURNEY_STEP(app, app.tap(QStringLiteral("notificationBar")));
            JOURNEY_STEP(app, app.tapRow(alertRow));
            closeMarasAlert(app, QStringLiteral("the kept entry opens Mara's alert"));
            if (QTest::currentTestFailed())
                return;
        }
    }

    void theEntryIsBensAloneAcrossSigningOutAndIn()
    {
        closeMarasAlertAsBen();
        if (QTest::currentTestFailed())
            return;
        JourneyApp &app = *m_app;
        JOURNEY_STEP(app, app.signOut());
        JOURNEY_STEP(app, app.signIn(QStringLiteral("mara@example.com")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("notificationBar")));
        JOURNEY_STEP(app, app.waitUntil(
                              [&app] {
                                  return app.find(QStringLiteral("notificationCentre/notification"))
                                      || app.find(QStringLiteral("notificationCentre/noNotifications"));
                              },
                              QStringLiteral("Mara's notification list is open")));
        QVERIFY2(!app.findTextContaining(QStringLiteral("Sicherheitsmeldung an dich")),
                 "Mara's notification list shows the alert delivered to Ben");
        JOURNEY_STEP(app, app.tap(QStringLiteral("notificationBar")));

        JOURNEY_STEP(app, app.signOut());
        JOURNEY_STEP(app, app.signIn(benEmail));
        JOURNEY_STEP(app, app.tap(QStringLiteral("notificationBar")));
        JOURNEY_STEP(app, app.tapRow(alertRow));
        JOURNEY_STEP(app, app.waitUntil([&app] { return marasAlertShown(app); },
                                        QStringLiteral("Ben's entry opens Mara's alert after signing in again")));
    }

    // The app closes while Mara's own alert runs and starts again with her signed in: her phone
    // takes the alert up again (the hub offers to end it, the position goes out), and "I am safe"
    // ends it and its notice.
    void marasAlertRunsOnAfterARestart()
    {
        startWithMarasSosReachingBen();
        if (QTest::currentTestFailed())
            return;
        restartAt(m_app->devices().clock->nowMs());
        if (QTest::currentTestFailed())
            return;

        JourneyApp &app = *m_app;
        const RideSafetyMonitor &monitor = RideSafetyMonitor::shared();
        JOURNEY_STEP(app, app.waitUntil([&monitor] { return monitor.delivery() == RideSafetyMonitor::deliveryConfirmed; },
                                        QStringLiteral("Mara's phone takes her running alert up again")));
        QVERIFY(monitor.hasAlert());
        QVERIFY(monitor.isTicking());
        const QQuickItem *count = app.waitFor(QStringLiteral("notificationBar/notificationCount"));
        JOURNEY_STEP(app, count);
        QCOMPARE(count->property("text").toString(), QStringLiteral("1"));
        endMarasAlertOnTheHub(app);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!monitor.hasAlert());
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("notificationBar/notificationCount")));
    }

    // Mara's alert ran out its two hours while the app was closed, and no call-off came: the backend
    // says it is over, and the entry leaves Ben's list.
    void anAlertThatEndedWhileTheAppWasClosedLeavesTheList()
    {
        closeMarasAlertAsBen();
        if (QTest::currentTestFailed())
            return;
        restartAt(m_app->devices().clock->nowMs() + pastTheAlertsEndMs);
        if (QTest::currentTestFailed())
            return;

        JourneyApp &app = *m_app;
        JOURNEY_STEP(app, app.tap(QStringLiteral("notificationBar")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("noNotifications")));
    }

    // The administrator bans Ben while Mara's alert runs. His refused sign-in takes nothing of the
    // alert; the administrator, signed in next on the same app, meets no sheet, entry or notice of
    // it; once Ben is let back in, his next sign-in gets her alert.
    void aBannedContactsAlertWaitsForHisNextSignInThatStands()
    {
        startWithMarasSosReachingBen({chiefEmail});
        if (QTest::currentTestFailed())
            return;
        JourneyApp &app = *m_app;
        JOURNEY_STEP(app, app.signOut());
        JOURNEY_STEP(app, app.signUp(chiefEmail, QStringLiteral("Chief")));
        toggleBensBan(app, true);
        if (QTest::currentTestFailed())
            return;
        JOURNEY_STEP(app, app.signOut());

        JOURNEY_STEP(app, app.type(QStringLiteral("emailField"), benEmail));
        JOURNEY_STEP(app, app.type(QStringLiteral("passwordField"), QString::fromLatin1(JourneyApp::password)));
        JOURNEY_STEP(app, app.tap(QStringLiteral("signInButton")));
        JOURNEY_STEP(app, app.waitUntil([&app] { return app.findText(QStringLiteral("Dieses Konto wurde gesperrt.")); },
                                        QStringLiteral("Ben's sign-in is refused")));

        // The refused address stays in the form: the administrator clears it as a rider would.
        for (const QString &field : {QStringLiteral("emailField"), QStringLiteral("passwordField")}) {
            JOURNEY_STEP(app, app.tap(field));
            QTest::keyClick(app.window(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(app.window(), Qt::Key_Backspace);
        }
        JOURNEY_STEP(app, app.signIn(chiefEmail));
        app.advance(10'000);
        QVERIFY2(!marasAlertShown(app) && !app.findText(alertRow), "the administrator is shown Mara's alert");
        QVERIFY2(!app.find(QStringLiteral("notificationBar/notificationCount")), "the administrator's strip counts a notice");
        JOURNEY_STEP(app, app.tap(QStringLiteral("notificationBar")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("notificationCentre/noNotifications")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("notificationBar")));
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("notificationCentre/noNotifications")));

        toggleBensBan(app, false);
        if (QTest::currentTestFailed())
            return;
        JOURNEY_STEP(app, app.signOut());
        JOURNEY_STEP(app, app.signIn(benEmail));
        JOURNEY_STEP(app, app.waitUntil([&app] { return marasAlertShown(app); },
                                        QStringLiteral("Ben's sign-in that stands opens Mara's alert")));
    }

private:
    // The administrator bans Ben (`banned`) or lets him back in on the moderation console.
    static void toggleBensBan(JourneyApp &app, bool banned)
    {
        JOURNEY_STEP(app, app.tap(QStringLiteral("tabButton5")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("menuButton")));
        JOURNEY_STEP(app, app.tapRow(QStringLiteral("Moderation")));
        JOURNEY_STEP(app, app.waitUntil([&app] { return consolecards::userCardOf(app, QStringLiteral("Ben")); },
                                        QStringLiteral("Ben is listed on the console")));
        QQuickItem *ban = qmlscreen::theVisible(consolecards::userCardOf(app, QStringLiteral("Ben")), QStringLiteral("banButton"));
        JOURNEY_STEP(app, app.tap(ban, QStringLiteral("Ben's ban button")));
        JOURNEY_STEP(app, app.waitUntil(
                              [&app, banned] {
                                  QQuickItem *card = consolecards::userCardOf(app, QStringLiteral("Ben"));
                                  return card
                                      && card->property("user").toMap().value(QStringLiteral("isBanned")).toBool()
                                             == banned;
                              },
                              banned ? QStringLiteral("Ben is banned") : QStringLiteral("Ben is let back in")));
    }

    // An app on the test's data folder, with `adminEmails` as its administrators' addresses, in
    // which Mara's SOS reaches Ben.
    void startWithMarasSosReachingBen(const QStringList &adminEmails = {})
    {
        JourneyApp::Options options;
        options.dataDir = m_dir->path();
        options.adminEmails = adminEmails;
        m_app = std::make_unique<JourneyApp>(options);
        letMarasSosReachBen(*m_app, benEmail);
    }

    // Mara's SOS reaches Ben; Ben signs in, is shown her alert and closes it without answering.
    void closeMarasAlertAsBen()
    {
        startWithMarasSosReachingBen();
        if (QTest::currentTestFailed())
            return;
        JourneyApp &app = *m_app;
        JOURNEY_STEP(app, app.signOut());
        JOURNEY_STEP(app, app.signIn(benEmail));
        closeMarasAlert(app, QStringLiteral("Ben's received-alert sheet shows Mara's alert"));
    }

    // Waits until Mara's alert is shown (`shown` says how it came) and closes it without answering.
    static void closeMarasAlert(JourneyApp &app, const QString &shown)
    {
        JOURNEY_STEP(app, app.waitUntil([&app] { return marasAlertShown(app); }, shown));
        JOURNEY_STEP(app, app.tapText(QStringLiteral("Schließen")));
        JOURNEY_STEP(app, app.waitUntil([&app] { return !marasAlertShown(app); },
                                        QStringLiteral("the closed sheet is gone")));
    }

    // Closes the app and starts it again on the same data folder with its clock at `wallMs`.
    void restartAt(qint64 wallMs)
    {
        JourneyApp::Options options;
        options.dataDir = m_dir->path();
        options.startWallMs = wallMs;
        restartJourneyApp(m_app, options);
    }

    // Ends the running app; a QML warning it printed fails the journey.
    void endApp() { endJourneyApp(m_app); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<JourneyApp> m_app;
};

QUILLMERE_TEST_MAIN(AlertStripJourneyTest)
#include "AlertStripJourneyTest.moc"
