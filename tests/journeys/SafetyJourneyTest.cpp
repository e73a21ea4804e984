#include "JourneyTestCase.h"
#include "SafetyJourneySteps.h"
#include "TestRunner.h"

#include "sensors/LocationTrack.h"
#include "sensors/MotionRecording.h"
#include "testing/FakeLocationService.h"
#include "testing/FakeMotionService.h"
#include "testing/TestClock.h"

#include <QQuickItem>
#include <QTest>

namespace {

QString safetySample(const char *name)
{
    return QStringLiteral(QUILLMERE_SAMPLES "/") + QString::fromLatin1(name);
}

} // namespace

// Mara sets up her safety pass with Ben as the contact, who confirms by the mail's link. On a ride
// she falls (a recorded fall), nobody cancels the countdown, she is told the mail to Ben went out, and Ben,
// signing in on the same app afterwards, sees the alert. And an SOS cancelled on its countdown.
class SafetyJourneyTest : public JourneyTestCase
{
    Q_OBJECT

private Q_SLOTS:
    void aFallAlertsTheConfirmedContact()
    {
        JourneyApp &app = this->app();
        const QString ben = QStringLiteral("ben@example.com");
        // The recorded fall holds raw accelerometer samples only.
        app.devices().motion->setDeviceMotionAvailable(false);
        setUpMarasPassWithBen(app, ben);
        if (QTest::currentTestFailed())
            return;

        // A ride with fall detection, and the recorded fall.
        JOURNEY_STEP(app, app.tapRow(QStringLiteral("Fahrt & Sturzerkennung")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("fallDetectionSwitch")));
        const auto startEnabled = [&app] {
            QQuickItem *start = app.find(QStringLiteral("startRide"));
            return start && start->isEnabled();
        };
        // The ride's own consent is asked for only while the fall detection's consent does not cover it.
        JOURNEY_STEP(app, app.waitUntil([&] { return startEnabled() || app.find(QStringLiteral("consentSwitch")); },
                                        QStringLiteral("the ride can be started or asks for consent")));
        if (!startEnabled())
            JOURNEY_STEP(app, app.tap(QStringLiteral("consentSwitch")));
        JOURNEY_STEP(app, app.waitUntil(startEnabled, QStringLiteral("the ride can be started")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("startRide")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("finishRide")));
        TestClock &clock = *app.devices().clock;
        app.devices().location->replay(LocationTrack::load(safetySample("fall-track.csv")));
        app.devices().motion->replay(MotionRecording::load(safetySample("fall-motion.csv"))
                                         .shiftedTo(double(clock.uptimeMs()) / 1000.0 + 0.001));
        app.setClockStep(1000);
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("countdownCover/secondsLeft"), 30'000));

        // Nobody cancels: the countdown runs out. The ride screen says the location is shared and
        // sends the rider to the hub, whose SOS card tells what became of the mail to the contacts.
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("countdownCover/secondsLeft"), 30'000));
        app.setClockStep(100);
        JOURNEY_STEP(app, app.waitUntil(
                              [&app] { return app.findTextContaining(QStringLiteral("Standortfreigabe aktiv")); },
                              QStringLiteral("the ride screen says the location is shared with the contacts")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("backButton")));
        JOURNEY_STEP(app, app.waitUntil(
                              [&app] {
                                  QQuickItem *line = app.find(QStringLiteral("incidentStatus"));
                                  return line
                                      && line->property("text").toString().contains(
                                          QStringLiteral("vom Versanddienst angenommen"));
                              },
                              QStringLiteral("the SOS card says the mail to the contacts went out")));

        // Ben signs in on the same app and is shown the alert.
        JOURNEY_STEP(app, app.signOut());
        JOURNEY_STEP(app, app.signIn(ben));
        JOURNEY_STEP(app, app.waitUntil([&app] { return app.findText(QStringLiteral("Mara Lindqvist")); },
                                        QStringLiteral("Ben's received-alert sheet shows Mara's alert")));
    }

    // Mara triggers an SOS by hand and cancels its countdown once the server has taken it: the hub
    // behind the countdown shows the ready SOS button at once, with no running incident, and keeps
    // showing it after the server has ended the alert.
    // Fall detection chosen on a phone with a motion sensor shows off, and takes no tap, where no
    // sensor could detect a fall.
    void fallDetectionShowsOffWithoutAMotionSensor()
    {
        JourneyApp &app = this->app();
        setUpMarasPassWithBen(app, QStringLiteral("ben@example.com"));
        if (QTest::currentTestFailed())
            return;
        const auto switchShows = [&app](bool on) {
            QQuickItem *fall = app.find(QStringLiteral("fallDetectionSwitch"));
            return fall && fall->property("checked").toBool() == on;
        };
        JOURNEY_STEP(app, app.tapRow(QStringLiteral("Fahrt & Sturzerkennung")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("fallDetectionSwitch")));
        JOURNEY_STEP(app, app.waitUntil([&] { return switchShows(true); }, QStringLiteral("fall detection is on")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("backButton")));

        app.devices().motion->setDeviceMotionAvailable(false);
        app.devices().motion->setAccelerometerAvailable(false);
        JOURNEY_STEP(app, app.tapRow(QStringLiteral("Fahrt & Sturzerkennung")));
        JOURNEY_STEP(app, app.waitUntil([&] { return app.findTextContaining(QStringLiteral("kein geeigneter Bewegungssensor")); },
                                        QStringLiteral("the page says that the device has no motion sensor")));
        QVERIFY(switchShows(false));
        QVERIFY(!app.find(QStringLiteral("fallDetectionSwitch"))->isEnabled());
    }

    void aCancelledCountdownLeavesTheHubAtOnce()
    {
        JourneyApp &app = this->app();
        setUpMarasPassWithBen(app, QStringLiteral("ben@example.com"));
        if (QTest::currentTestFailed())
            return;

        JOURNEY_STEP(app, app.startManualSos());
        // Behind the countdown the hub has fetched the status that lists the incident.
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("activeIncident")));

        JOURNEY_STEP(app, app.tap(QStringLiteral("countdownCover/cancelButton")));
        const auto readyAtOnce = [&app] {
            return !app.find(QStringLiteral("countdownCover/secondsLeft")) && !app.find(QStringLiteral("activeIncident"))
                && !app.find(QStringLiteral("sosCard/incidentStatus")) && !app.find(QStringLiteral("sosCard/stopSharing"))
                && app.find(QStringLiteral("sosCard/sosButton"));
        };
        // The same second: the test clock stands still while the hub is read.
        app.setClockStep(0);
        JOURNEY_STEP(app, app.waitUntil(readyAtOnce, QStringLiteral("the hub shows the SOS button and no incident in the second of the cancel"), 2'000));

        // The server's stop lands and the hub reloads; nothing of the alert comes back.
        app.setClockStep(100);
        JOURNEY_STEP(app, app.waitUntil(
                              [&app] { return app.findText(QStringLiteral("Sicherheitsmeldung beendet.")); },
                              QStringLiteral("the hub says the safety alert has ended")));
        // Past the hub's next status round.
        app.advance(6'000);
        JOURNEY_STEP(app, app.waitUntil(readyAtOnce, QStringLiteral("the hub still shows no incident after the reload")));
    }

    // Ben, Mara's contact, is shown her alert when he signs in and closes it without answering.
    // The hub has nothing of it; the way back is the alert's entry in the notification list at the
    // top of the window, which opens it again, as often as he needs.
    void aContactReopensAClosedAlertFromTheNotificationList()
    {
        JourneyApp &app = this->app();
        const QString ben = QStringLiteral("ben@example.com");
        letMarasSosReachBen(app, ben);
        if (QTest::currentTestFailed())
            return;

        JOURNEY_STEP(app, app.signOut());
        JOURNEY_STEP(app, app.signIn(ben));
        const auto alertShown = [&app] { return app.findText(QStringLiteral("Mara Lindqvist")) != nullptr; };
        JOURNEY_STEP(app, app.waitUntil(alertShown, QStringLiteral("Ben's received-alert sheet shows Mara's alert")));
        for (int round = 0; round < 2; ++round) {
            JOURNEY_STEP(app, app.tapText(QStringLiteral("Schließen")));
            JOURNEY_STEP(app, app.waitUntil([&] { return !alertShown(); }, QStringLiteral("the closed sheet is gone")));
            JOURNEY_STEP(app, app.tap(QStringLiteral("notificationBar")));
            JOURNEY_STEP(app, app.tapRow(QStringLiteral("QuillMere SOS")));
            JOURNEY_STEP(app, app.waitUntil(alertShown, QStringLiteral("the alert's notification opens Mara's alert again")));
            JOURNEY_STEP(app, app.waitGone(QStringLiteral("notificationCentre/notification")));
        }
    }

    // Mara ends her running alert with "I am safe · Stop sharing" on the hub and taps the same place
    // once more, as a double tap or an impatient finger does. The hub keeps its layout while it stays
    // on screen: the SOS button comes up below that place, not under the finger, and the second tap
    // asks for no new SOS. Once she has left the tab, the hub lays itself out anew.
    void aSecondTapWhereIAmSafeWasFindsNoSosButton()
    {
        JourneyApp &app = this->app();
        letMarasSosReachBen(app, QStringLiteral("ben@example.com"));
        if (QTest::currentTestFailed())
            return;
        JOURNEY_STEP(app, app.tap(QStringLiteral("tabButton3")));
        QQuickItem *stop = app.waitFor(QStringLiteral("sosCard/stopSharing"));
        QVERIFY(stop);
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("activeIncident")));
        const QPointF tapped = stop->mapToScene(QPointF(stop->width() / 2, stop->height() / 2));
        const QRectF stopArea = stop->mapRectToScene(QRectF(0, 0, stop->width(), stop->height()));
        QQuickItem *card = app.find(QStringLiteral("sosCard"));
        QVERIFY(card);
        const QPointF cardBefore = card->mapToScene(QPointF(0, 0));

        JOURNEY_STEP(app, app.tap(stop, QStringLiteral("I am safe · Stop sharing")));
        QQuickItem *disc = app.waitFor(QStringLiteral("sosCard/sosCircle"));
        QVERIFY(disc);
        QVERIFY2(!app.find(QStringLiteral("activeIncident")), "the hub still offers the ended alert");
        QCOMPARE(card->mapToScene(QPointF(0, 0)), cardBefore);
        const QRectF discArea = disc->mapRectToScene(QRectF(0, 0, disc->width(), disc->height()));
        QVERIFY2(discArea.top() > stopArea.bottom(),
                 qPrintable(QStringLiteral("the SOS button (from %1) comes up under \"I am safe\" (down to %2)")
                                .arg(discArea.top())
                                .arg(stopArea.bottom())));

        app.tapAt(tapped.toPoint());
        app.advance(1'000);
        QVERIFY2(!app.findText(QStringLiteral("SOS jetzt auslösen?")), "the second tap asks for a new SOS");
        QVERIFY2(!app.find(QStringLiteral("countdownCover/secondsLeft")), "the second tap starts a new SOS");

        JOURNEY_STEP(app, app.tap(QStringLiteral("tabButton0")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("tabButton3")));
        disc = app.waitFor(QStringLiteral("sosCard/sosCircle"));
        QVERIFY(disc);
        JOURNEY_STEP(app, app.waitUntil([&] { return disc->mapToScene(QPointF(0, 0)).y() < discArea.top(); },
                                        QStringLiteral("the hub lays itself out anew once it was left")));
    }

    // Mara's SOS runs; she signs out and in again, and ends it with "I am safe" on the hub. No line
    // says her location is shared any more, the hub says the alert has ended, and Ben, signing in
    // next on the same phone, reads nothing of her alert on his ride page.
    void noLineAboutAnAlertOutlivesItOrItsAccount()
    {
        JourneyApp &app = this->app();
        const QString ben = QStringLiteral("ben@example.com");
        letMarasSosReachBen(app, ben);
        if (QTest::currentTestFailed())
            return;
        const QString sharing = QStringLiteral("Standortfreigabe aktiv");
        JOURNEY_STEP(app, app.tapRow(QStringLiteral("Fahrt & Sturzerkennung")));
        JOURNEY_STEP(app, app.waitUntil([&] { return app.findTextContaining(sharing); },
                                        QStringLiteral("the ride page says the location is shared")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("backButton")));

        JOURNEY_STEP(app, app.signOut());
        JOURNEY_STEP(app, app.signIn(QStringLiteral("mara@example.com")));
        endMarasAlertOnTheHub(app);
        if (QTest::currentTestFailed())
            return;
        JOURNEY_STEP(app, app.tapRow(QStringLiteral("Fahrt & Sturzerkennung")));
        JOURNEY_STEP(app, app.waitUntil([&] { return app.findText(QStringLiteral("Sicherheitsmeldung beendet.")); },
                                        QStringLiteral("the ride page says the alert has ended")));
        QVERIFY2(!app.findTextContaining(sharing), "the ride page still says the location is shared");
        JOURNEY_STEP(app, app.tap(QStringLiteral("backButton")));

        JOURNEY_STEP(app, app.signOut());
        JOURNEY_STEP(app, app.signIn(ben));
        JOURNEY_STEP(app, app.tap(QStringLiteral("tabButton3")));
        JOURNEY_STEP(app, app.tapRow(QStringLiteral("Fahrt & Sturzerkennung")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("backButton")));
        app.advance(2'000);
        QVERIFY2(!app.findTextContaining(sharing), "Ben's ride page says Mara's location is shared");
        QVERIFY2(!app.findText(QStringLiteral("Sicherheitsmeldung beendet.")), "Ben's ride page speaks of Mara's alert");
    }
};

QUILLMERE_TEST_MAIN(SafetyJourneyTest)
#include "SafetyJourneyTest.moc"
