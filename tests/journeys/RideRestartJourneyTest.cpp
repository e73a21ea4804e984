#include "JourneyApp.h"
#include "SafetyJourneySteps.h"
#include "TestRunner.h"

#include "sensors/LocationTrack.h"
#include "sensors/MotionRecording.h"
#include "testing/FakeLocationService.h"
#include "testing/FakeMotionService.h"
#include "testing/RecordingUrlOpener.h"
#include "testing/TestClock.h"

#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QString restartedBen = QStringLiteral("ben@example.com");

LocationTrack restartTrack()
{
    return LocationTrack::load(QStringLiteral(QUILLMERE_SAMPLES "/fall-track.csv"));
}

} // namespace

// Mara falls during a ride and the app ends while her alert runs. Her phone, started again, reports
// where she lies, as a phone does after a restart: the recorded device rests where it was, kept in
// the data folder. Ben is shown the fall's place, and Mara's ride is said to have ended.
class RideRestartJourneyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        endApp();
        m_dir.reset();
    }

    void aRestartDuringAFallsAlertKeepsSharingTheFallsPlace()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_app = std::make_unique<JourneyApp>(options(0));
        JourneyApp &app = *m_app;
        // The recorded fall holds raw accelerometer samples only.
        app.devices().motion->setDeviceMotionAvailable(false);
        setUpMarasPassWithBen(app, restartedBen);
        if (QTest::currentTestFailed())
            return;
        JOURNEY_STEP(app, app.tapRow(QStringLiteral("Fahrt & Sturzerkennung")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("fallDetectionSwitch")));
        JOURNEY_STEP(app, app.waitUntil(
                              [&] {
                                  QQuickItem *start = app.find(QStringLiteral("startRide"));
                                  return start && start->isEnabled();
                              },
                              QStringLiteral("the ride can be started")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("startRide")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("finishRide")));
        TestClock &clock = *app.devices().clock;
        app.devices().location->replay(restartTrack());
        app.devices().motion->replay(MotionRecording::load(QStringLiteral(QUILLMERE_SAMPLES "/fall-motion.csv"))
                                         .shiftedTo(double(clock.uptimeMs()) / 1000.0 + 0.001));
        app.setClockStep(1000);
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("countdownCover/secondsLeft"), 90'000));
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("countdownCover/secondsLeft"), 60'000));
        // Mara lies where the recording ends.
        JOURNEY_STEP(app, app.waitUntil([&] { return !app.devices().location->isReplaying(); },
                                        QStringLiteral("the recorded ride reaches its end"), 60'000));
        app.setClockStep(100);

        restartJourneyApp(m_app, options(clock.nowMs() + 5'000));
        if (QTest::currentTestFailed())
            return;
        JourneyApp &again = *m_app;
        JOURNEY_STEP(again, again.tap(QStringLiteral("tabButton3")));
        JOURNEY_STEP(again, again.waitFor(QStringLiteral("interruptedRide")));
        JOURNEY_STEP(again, again.waitFor(QStringLiteral("sosCard/stopSharing")));
        // The alert shares the position again at once, and every 15 s.
        again.setClockStep(1000);
        again.advance(20'000);
        again.setClockStep(100);

        JOURNEY_STEP(again, again.signOut());
        JOURNEY_STEP(again, again.signIn(restartedBen));
        JOURNEY_STEP(again, again.waitUntil([&] { return again.findText(QStringLiteral("Mara Lindqvist")); },
                                            QStringLiteral("Ben's received-alert sheet shows Mara's alert")));
        JOURNEY_STEP(again, again.waitUntil([&] { return again.findText(QStringLiteral("Standort auf Karte öffnen")); },
                                            QStringLiteral("Ben's sheet links Mara's position")));
        JOURNEY_STEP(again, again.tapText(QStringLiteral("Standort auf Karte öffnen")));
        const QList<QUrl> opened = again.devices().urlOpener->opened();
        QVERIFY(!opened.isEmpty());
        // The fall's place, where the recording ends; its first point lies 150 m back along the road.
        QVERIFY2(opened.last().toString().endsWith(QStringLiteral("ll=48.209607,16.3738")),
                 qPrintable(opened.last().toString()));
    }

private:
    // The app on the test's data folder with its clock at `wallMs` (0: the tests' usual start), its
    // device resting where it was when the app on that folder last ended.
    JourneyApp::Options options(qint64 wallMs) const
    {
        JourneyApp::Options options;
        options.dataDir = m_dir->path();
        options.startWallMs = wallMs;
        options.restsAt = restartTrack().points.first();
        return options;
    }

    void endApp() { endJourneyApp(m_app); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<JourneyApp> m_app;
};

QUILLMERE_TEST_MAIN(RideRestartJourneyTest)
#include "RideRestartJourneyTest.moc"
