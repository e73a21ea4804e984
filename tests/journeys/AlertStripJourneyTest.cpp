#include "JourneyApp.h"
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
        JourneyApp::Options options;
        options.dataDir = m_dir->path();
        m_app = std::make_unique<JourneyApp>(options);
        letMarasSosReachBen(*m_app, benEmail);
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

private:
    // Mara's SOS reaches Ben; Ben signs in, is shown her alert and closes it without answering.
    void closeMarasAlertAsBen()
    {
        JourneyApp::Options options;
        options.dataDir = m_dir->path();
        m_app = std::make_unique<JourneyApp>(options);
        JourneyApp &app = *m_app;
        letMarasSosReachBen(app, benEmail);
        if (QTest::currentTestFailed())
            return;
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
