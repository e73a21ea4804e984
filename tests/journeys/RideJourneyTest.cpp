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

#include <optional>

namespace {

QString rideSample(const char *name)
{
    return QStringLiteral(QUILLMERE_SAMPLES "/") + QString::fromLatin1(name);
}

const QString ridePageRideLine = QStringLiteral("Fahrt aktiv – Standort bleibt auf dem Gerät.");
const QString ridePageReportedLine = QStringLiteral("Letzter Sturz wurde erkannt und gemeldet.");
const QString ridePageSharingLine = QStringLiteral("Standortfreigabe aktiv");

// Where the item at `path` lies in the window; none when it is not shown.
std::optional<QPointF> placeOf(JourneyApp &app, const QString &path)
{
    QQuickItem *item = app.find(path);
    return item ? std::optional<QPointF>(item->mapToScene(QPointF(0, 0))) : std::nullopt;
}

bool rideControlEnabled(JourneyApp &app, const QString &path)
{
    QQuickItem *item = app.find(path);
    return item && item->isEnabled();
}

// On the ride page: the consent for this ride, if the server has none on record, until "Start ride"
// can be tapped.
bool consentToTheRide(JourneyApp &app)
{
    const auto startEnabled = [&app] { return rideControlEnabled(app, QStringLiteral("startRide")); };
    if (!app.waitUntil([&] { return startEnabled() || app.find(QStringLiteral("consentSwitch")); },
                       QStringLiteral("the ride can be started or asks for consent")))
        return false;
    if (!startEnabled() && !app.tap(QStringLiteral("consentSwitch")))
        return false;
    return app.waitUntil(startEnabled, QStringLiteral("the ride can be started"));
}

} // namespace

// Mara's ride page says only what is so: a ride's line and buttons follow the ride, a fall she
// called off is not reported, and her SOS outlives a sign-out and shares her position again once
// she is back. The phone lies still outside the ride, where the recording leaves it.
class RideJourneyTest : public JourneyTestCase
{
    Q_OBJECT

private Q_SLOTS:
    void theRidePageFollowsTheRide()
    {
        JourneyApp &app = this->app();
        setUpMarasPassWithBen(app, QStringLiteral("ben@example.com"));
        if (QTest::currentTestFailed())
            return;
        JOURNEY_STEP(app, app.tapRow(QStringLiteral("Fahrt & Sturzerkennung")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("finishRideButton")));
        QVERIFY2(!rideControlEnabled(app, QStringLiteral("finishRideButton")), "\"Finish ride\" is offered without a ride");
        QVERIFY(consentToTheRide(app));

        JOURNEY_STEP(app, app.tap(QStringLiteral("startRide")));
        JOURNEY_STEP(app, app.waitUntil([&] { return app.findText(ridePageRideLine); }, QStringLiteral("the page says the ride runs")));
        JOURNEY_STEP(app, app.waitUntil([&] { return rideControlEnabled(app, QStringLiteral("finishRideButton")); },
                                        QStringLiteral("\"Finish ride\" is offered during the ride")));
        QVERIFY2(!rideControlEnabled(app, QStringLiteral("startRide")), "\"Start ride\" is offered during the ride");

        JOURNEY_STEP(app, app.tap(QStringLiteral("finishRideButton")));
        JOURNEY_STEP(app, app.waitUntil([&] { return !app.findText(ridePageRideLine); },
                                        QStringLiteral("the ride's line goes with the ride")));
        JOURNEY_STEP(app, app.waitUntil([&] { return rideControlEnabled(app, QStringLiteral("startRide")); },
                                        QStringLiteral("\"Start ride\" is offered again")));
        QVERIFY2(!rideControlEnabled(app, QStringLiteral("finishRideButton")), "\"Finish ride\" is still offered");

        // Away and back: nothing of the finished ride comes back.
        JOURNEY_STEP(app, app.tap(QStringLiteral("backButton")));
        JOURNEY_STEP(app, app.tapRow(QStringLiteral("Fahrt & Sturzerkennung")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("finishRideButton")));
        app.advance(2'000);
        QVERIFY2(!app.findText(ridePageRideLine), "the finished ride's line is back on the page");
    }

    // Allowing fall detection records the consent on the server: the consent switch above "Start
    // ride" stays where it is, on, so that "Start ride" stays under the finger that aims at it.
    void startRideStaysPutWhenTheConsentIsRecorded()
    {
        JourneyApp &app = this->app();
        setUpMarasPassWithBen(app, QStringLiteral("ben@example.com"));
        if (QTest::currentTestFailed())
            return;
        JOURNEY_STEP(app, app.tapRow(QStringLiteral("Fahrt & Sturzerkennung")));
        QVERIFY(consentToTheRide(app));
        QVERIFY2(app.find(QStringLiteral("consentSwitch")), "the page asks for no consent before the server has one");
        const std::optional<QPointF> startBefore = placeOf(app, QStringLiteral("startRide"));
        QVERIFY(startBefore);

        JOURNEY_STEP(app, app.tap(QStringLiteral("fallDetectionSwitch")));
        JOURNEY_STEP(app, app.waitUntil(
                              [&] {
                                  QQuickItem *consent = app.find(QStringLiteral("consentSwitch"));
                                  return !consent || !consent->isEnabled();
                              },
                              QStringLiteral("the server has the consent")));
        QQuickItem *consent = app.find(QStringLiteral("consentSwitch"));
        QVERIFY2(consent, "the consent switch left its place");
        QVERIFY2(consent->property("checked").toBool(), "the consent on record shows as off");
        QCOMPARE(placeOf(app, QStringLiteral("startRide")), startBefore);

        JOURNEY_STEP(app, app.tap(QStringLiteral("startRide")));
        JOURNEY_STEP(app, app.waitUntil([&] { return app.findText(ridePageRideLine); }, QStringLiteral("the ride runs")));
    }

    // "Open active safety alert" leads to the alert and its "I am safe": no ride starts while it
    // runs, and once it has ended its word stays in place until the next ride starts.
    void theRidePageShowsTheRidersOwnAlert()
    {
        JourneyApp &app = this->app();
        letMarasSosReachBen(app, QStringLiteral("ben@example.com"));
        if (QTest::currentTestFailed())
            return;
        JOURNEY_STEP(app, app.tap(QStringLiteral("activeIncident")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("rideAlert/stopSharing")));
        QVERIFY2(!rideControlEnabled(app, QStringLiteral("startRide")), "\"Start ride\" is offered during the own alert");
        QVERIFY(app.findText(QStringLiteral("Während deiner Sicherheitsmeldung startet keine Fahrt. Beende sie zuerst mit "
                                            "„Mir geht’s gut“.")));
        const std::optional<QPointF> startBefore = placeOf(app, QStringLiteral("startRide"));

        JOURNEY_STEP(app, app.tap(QStringLiteral("rideAlert/stopSharing")));
        JOURNEY_STEP(app, app.waitUntil([&] { return app.find(QStringLiteral("rideAlert/alertStopLine")); },
                                        QStringLiteral("the page says the alert has ended")));
        QVERIFY2(!app.find(QStringLiteral("rideAlert/stopSharing")), "the ended alert still offers \"I am safe\"");
        QCOMPARE(placeOf(app, QStringLiteral("startRide")), startBefore);
        JOURNEY_STEP(app, app.waitUntil([&] { return rideControlEnabled(app, QStringLiteral("startRide")); },
                                        QStringLiteral("\"Start ride\" is offered once the alert has ended")));

        JOURNEY_STEP(app, app.tap(QStringLiteral("startRide")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("finishRide")));
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("rideAlert")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("backButton")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("sosCard/sosButton")));
        QVERIFY2(!app.find(QStringLiteral("sosCard/alertStopLine")), "the hub still says the last alert ended");
    }

    void aFallCalledOffOnItsCountdownIsNotReported()
    {
        JourneyApp &app = this->app();
        // The recorded fall holds raw accelerometer samples only.
        app.devices().motion->setDeviceMotionAvailable(false);
        setUpMarasPassWithBen(app, QStringLiteral("ben@example.com"));
        if (QTest::currentTestFailed())
            return;
        JOURNEY_STEP(app, app.tapRow(QStringLiteral("Fahrt & Sturzerkennung")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("fallDetectionSwitch")));
        QVERIFY(consentToTheRide(app));
        JOURNEY_STEP(app, app.tap(QStringLiteral("startRide")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("finishRide")));
        TestClock &clock = *app.devices().clock;
        app.devices().location->replay(LocationTrack::load(rideSample("fall-track.csv")));
        app.devices().motion->replay(MotionRecording::load(rideSample("fall-motion.csv"))
                                         .shiftedTo(double(clock.uptimeMs()) / 1000.0 + 0.001));
        app.setClockStep(1000);
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("countdownCover/secondsLeft"), 30'000));
        app.setClockStep(100);

        JOURNEY_STEP(app, app.tap(QStringLiteral("countdownCover/cancelButton")));
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("countdownCover/secondsLeft")));
        JOURNEY_STEP(app, app.waitUntil([&] { return app.findText(QStringLiteral("Sicherheitsmeldung beendet.")); },
                                        QStringLiteral("the page says the alert has ended")));
        // The ride goes on, and its check does not claim that the fall was reported.
        app.advance(3'000);
        QVERIFY2(app.find(QStringLiteral("finishRide")), "the ride ended with the alert");
        QVERIFY2(!app.findText(ridePageReportedLine), "the ride's check says the called-off fall was reported");
    }

    void anSosOutlivesASignOutAndSharesThePositionAgain()
    {
        JourneyApp &app = this->app();
        const QString ben = QStringLiteral("ben@example.com");
        // Mara's phone lies still where the recording begins, as the desktop's recorded sensors
        // leave it outside a ride.
        const LocationTrack track = LocationTrack::load(rideSample("fall-track.csv"));
        app.devices().location->answerRequestsWithCurrentPosition(track.points.first());
        letMarasSosReachBen(app, ben);
        if (QTest::currentTestFailed())
            return;

        // The sign-out says what becomes of the alert.
        JOURNEY_STEP(app, app.tap(QStringLiteral("tabButton5")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("menuButton")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("logoutRow")));
        JOURNEY_STEP(app, app.waitUntil(
                              [&] {
                                  return app.findTextContaining(QStringLiteral("Deine Sicherheitsmeldung läuft weiter."));
                              },
                              QStringLiteral("the sign-out says the alert keeps running")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("logoutConfirmation/confirm")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("signInButton")));

        // Back in, the phone shares her position again.
        JOURNEY_STEP(app, app.signIn(QStringLiteral("mara@example.com")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("tabButton3")));
        JOURNEY_STEP(app, app.tapRow(QStringLiteral("Fahrt & Sturzerkennung")));
        JOURNEY_STEP(app, app.waitUntil([&] { return app.findTextContaining(ridePageSharingLine); },
                                        QStringLiteral("the ride page says the location is shared again")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("backButton")));

        // Ben is shown where she is.
        JOURNEY_STEP(app, app.signOut());
        JOURNEY_STEP(app, app.signIn(ben));
        JOURNEY_STEP(app, app.waitUntil([&] { return app.findText(QStringLiteral("Mara Lindqvist")); },
                                        QStringLiteral("Ben's received-alert sheet shows Mara's alert")));
        JOURNEY_STEP(app, app.waitUntil([&] { return app.findText(QStringLiteral("Standort auf Karte öffnen")); },
                                        QStringLiteral("Ben's sheet links Mara's position")));
        QVERIFY2(!app.findText(QStringLiteral("Noch keine Position verfügbar.")), "Ben's sheet has no position");
    }
};

QUILLMERE_TEST_MAIN(RideJourneyTest)
#include "RideJourneyTest.moc"
