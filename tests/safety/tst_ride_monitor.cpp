/*
 * Drives RideSafetyMonitor through whole rides with simulated location, motion sensors, backend
 * functions and clock. begin() asks the backend for the safety status, checks the location
 * permission, has the ride started there and then runs the sensors. Pushed fixes and the monitor's
 * own tick, moved on by advancing the clock, shape the ride until finish() logs and reports it or
 * stopLocal() drops it. Backend answers, permissions and sensors are preset before begin(), and
 * the tests then read the recorded calls and requests, the status line and the stored log.
 */
#include "MonitorFixture.h"
#include "TestRunner.h"

#include "RideLog.h"
#include "RunningRide.h"
#include "SafetyRiderData.h"

#include "device/Settings.h"

#include <QSignalSpy>

namespace {

using Mode = RideSafetyMonitor::Mode;
using Authorization = LocationService::Authorization;

const QString monitorStatusFunction = QStringLiteral("getSafetyStatus");
const QString startRide = QStringLiteral("startSafetyRide");
const QString finishRide = QStringLiteral("finishSafetyRide");

// Degrees of latitude per metre on the mean Earth sphere.
constexpr double degreesPerMetre = 1 / 111'194.93;

} // namespace

class RideMonitorTest : public QObject
{
    Q_OBJECT

private:
    MonitorFixture f;

    RideSafetyMonitor &monitor() { return f.monitor(); }

    QList<RideRecord> loggedRides() const
    {
        // A log that was never written reads as empty text and decodes to no rides.
        return RideLog::decode(f.p.settings->value(RideLog::keyFor(f.uid)).toString());
    }

    QVariantMap finishSummary() const
    {
        const QList<RecordedCall> calls = f.callsTo(finishRide);
        // Takes the summary of the latest finish call. Without such a call the map is empty and
        // numbers read from it are 0.
        return calls.isEmpty() ? QVariantMap() : calls.last().data.value(QStringLiteral("summary")).toMap();
    }

    // A fix `metresNorth` of the start, measured `ageMs` ago.
    void pushFixAt(double metresNorth, double accuracy, double speed, qint64 ageMs = 0)
    {
        // Only the latitude changes, so the distance between two fixes is the difference of their
        // metresNorth. The speed is handed in separately and need not fit that distance.
        LocationFix fix = f.p.location->fixNow(52.5 + metresNorth * degreesPerMetre, 13.4, accuracy, speed);
        // A negative age puts the fix ahead of the clock.
        fix.timestampMs -= ageMs;
        f.p.location->pushFix(fix);
    }

    void finish()
    {
        TaskProbe<void> finished(monitor().finish());
        // Advancing by nothing lets work that is already due run, without any ride time passing.
        f.p.clock->advance(0);
        // A failing QVERIFY returns from this helper only; the calling test goes on but is marked
        // as failed.
        QVERIFY(finished.isDone());
    }

    // Learned rides as automatic recognition needs them, with the always permission.
    void allowAutomaticRides(double learnedRides = 3)
    {
        // Presets that have to be in place before begin(). Tests that want a weaker permission set
        // it after calling this, or it would be overwritten here.
        f.p.location->presetAuthorization(Authorization::AuthorizedAlways);
        f.status.insert(QStringLiteral("autoOptIn"), true);
        f.status.insert(QStringLiteral("autoDetectionEnabled"), true);
        f.status.insert(QStringLiteral("learningKey"), QStringLiteral("key1"));
        // The average of 8 m/s is the speed that rideLikeTheLearnedRides() rides at.
        f.status.insert(QStringLiteral("learning"), QVariantMap{{QStringLiteral("averageSpeedMps"), 8.0},
                                                                {QStringLiteral("count"), learnedRides}});
    }

    // Riding like the learned rides: a fix at 8 m/s every second, a vibrating phone in between.
    void rideLikeTheLearnedRides(int seconds)
    {
        // Two steps make a second. Each pushes a motion sample, with the vertical acceleration
        // switching between 0 and -0.2, and the second one of the pair adds a fix. The fixes stay
        // in one place, so the riding shows in their speed value and not in the distance.
        for (int half = 0; half < 2 * seconds; ++half) {
            f.p.clock->advance(500);
            DeviceMotionSample sample;
            sample.uptimeSeconds = f.p.clock->uptimeMs() / 1000.0;
            sample.gravity = {0, 0, -1};
            sample.userAcceleration = {0, 0, half % 2 == 0 ? 0.0 : -0.2};
            f.p.motion->push(sample);
            if (half % 2 == 1)
                pushFixAt(0, 5, 8);
        }
    }

private Q_SLOTS:
    // QtTest runs init() and cleanup() around every test function and every row of data, so each
    // has to make its own presets before it calls begin().
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    void rideStartsWithTheBackendAndRunsTheSensors()
    {
        QSignalSpy rideActive(&monitor(), &RideSafetyMonitor::rideActiveChanged);
        f.begin(Mode::ride);
        QVERIFY(monitor().rideActive());
        QCOMPARE(rideActive.size(), 1);
        // A ride started by hand sends no learning key, unlike the automatic one further down.
        QCOMPARE(f.callsTo(startRide).first().data, (QVariantMap{{QStringLiteral("automatic"), false}}));
        QCOMPARE(monitor().status(), QStringLiteral("Ride active – location stays on this device."));
        QCOMPARE(f.p.location->requests(), QStringList{QStringLiteral("start:tenMeters:background")});
        // One sample every 20 ms is 50 a second.
        QCOMPARE(f.p.motion->requests(), QStringList{QStringLiteral("deviceMotion:start:20ms")});
        QVERIFY(monitor().fallDetectionEnabled());
        QVERIFY(!monitor().rideCheck()); // until the first tick
        // The ride check is made by the tick, one second after the start.
        f.p.clock->advance(1'000);
        QVERIFY(monitor().rideCheck());
        QVERIFY(monitor().rideCheck()->fallActive);
    }

    void refusedStartsShowWhyAndStartNothing_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("disabledKey");
        QTest::addColumn<QString>("expected");
        // A failing status call and a failing ride start read the same to the rider. The rows
        // after them get an answer, but one that does not allow a ride.
        QTest::newRow("status fails") << monitorStatusFunction << QString() << QStringLiteral("The safety feature could not start.");
        QTest::newRow("ride start fails") << startRide << QString() << QStringLiteral("The safety feature could not start.");
        QTest::newRow("pass not enabled") << QString() << QStringLiteral("enabled") << QStringLiteral("Safety pass is not enabled yet.");
        QTest::newRow("profile not ready") << QString() << QStringLiteral("profileReady") << QStringLiteral("Safety pass is not enabled yet.");
    }

    void refusedStartsShowWhyAndStartNothing()
    {
        QFETCH(QString, failing);
        QFETCH(QString, disabledKey);
        QFETCH(QString, expected);
        // Each row fills either the failing function or the disabled key, so one cause is tested
        // at a time.
        if (!failing.isEmpty())
            f.refuse(failing, BackendCode::Unavailable);
        if (!disabledKey.isEmpty())
            f.status.insert(disabledKey, QStringLiteral("true")); // text is not the flag true
        f.begin(Mode::ride);
        QCOMPARE(monitor().status(), expected);
        QVERIFY(!monitor().rideActive());
        QVERIFY(f.p.location->requests().isEmpty());
        QVERIFY(f.p.motion->requests().isEmpty());
        // No timer may be left waiting after a refused start, or a tick would go on without a
        // ride.
        QCOMPARE(f.p.clock->pendingCount(), 0);
    }

    void secondBeginWhileStartingIsDropped()
    {
        // Holding the answer back for 500 ms keeps the first begin() in the middle of its start
        // when the second one comes.
        f.p.functions->setHandler(monitorStatusFunction, LocalFunctions::Handler([](QVariantMap, CallContext) {
                                      return answerAfter(500, QVariantMap{{QStringLiteral("enabled"), true},
                                                                          {QStringLiteral("profileReady"), true}});
                                  }));
        TaskProbe<void> first(monitor().begin(Mode::ride));
        TaskProbe<void> second(monitor().begin(Mode::ride));
        // The second call ends at once instead of queueing, so it cannot start another ride when
        // the first has finished its work.
        QVERIFY(second.isDone());
        f.p.clock->advance(500);
        QVERIFY(first.isDone());
        QCOMPARE(f.callsTo(monitorStatusFunction).size(), 1);
        QCOMPARE(f.callsTo(startRide).size(), 1);
    }

    void undecidedPermissionAsksAndStartsAgainOnceGranted()
    {
        f.p.location->presetAuthorization(Authorization::NotDetermined);
        // The simulated prompt is set to be answered with a grant, so no further step is needed
        // here to answer it.
        f.p.location->setPromptAnswer(Authorization::AuthorizedWhenInUse);
        TaskProbe<void> started(monitor().begin(Mode::ride));
        // This begin() is over once it has asked. The grant leads to a new one, which runs when
        // the clock is next advanced.
        QVERIFY(started.isDone());
        QCOMPARE(f.p.location->requests(), QStringList{QStringLiteral("whenInUse")});
        QVERIFY(!monitor().rideActive());
        f.p.clock->advance(0);
        QVERIFY(monitor().rideActive());
        // Both attempts ask for the status, but only the second gets as far as starting the ride,
        // so the backend hears of one ride.
        QCOMPARE(f.callsTo(monitorStatusFunction).size(), 2);
        QCOMPARE(f.callsTo(startRide).size(), 1);
    }

    // A ride without a position does not start, and the rider reads why: a refused permission, or a
    // device with no location source at all, where no permission could help.
    void aRideWithoutPositionSaysWhy_data()
    {
        QTest::addColumn<bool>("hasSource");
        QTest::addColumn<QString>("status");
        QTest::newRow("permission denied") << true << QStringLiteral("Location permission is required for a ride.");
        QTest::newRow("no location source") << false << QStringLiteral("This device has no location source.");
    }

    void aRideWithoutPositionSaysWhy()
    {
        QFETCH(bool, hasSource);
        QFETCH(QString, status);
        if (hasSource)
            f.p.location->presetAuthorization(Authorization::Denied);
        else
            f.p.location->removeSource();
        f.begin(Mode::ride);
        QVERIFY(!monitor().rideActive());
        QCOMPARE(monitor().status(), status);
        // Position is settled before the backend is told, so no ride is opened there that could
        // not be recorded.
        QVERIFY(f.callsTo(startRide).isEmpty());
    }

    void automaticModeAsksForTheAlwaysPermission()
    {
        allowAutomaticRides();
        // Has to come after allowAutomaticRides(), which grants the always permission.
        f.p.location->presetAuthorization(Authorization::AuthorizedWhenInUse);
        // No preset answer: the prompt stays open until answerOpenPrompt() is called, so the
        // status shown meanwhile can be read.
        f.p.location->setPromptAnswer(std::nullopt);
        f.begin(Mode::automatic);
        QCOMPARE(f.p.location->requests(), QStringList{QStringLiteral("always")});
        QCOMPARE(monitor().status(), QStringLiteral("Automatic ride detection requires explicit background permission."));
        // The permission while in use is enough for a manual ride but not for the watch, which
        // stays off.
        f.p.location->answerOpenPrompt(Authorization::AuthorizedWhenInUse);
        QVERIFY(!monitor().watching());
        // The always permission given later is noticed without another begin() from the test, and
        // the watch starts on the next turn of the clock.
        f.p.location->presetAuthorization(Authorization::AuthorizedAlways);
        f.p.clock->advance(0);
        QVERIFY(monitor().watching());
    }

    // Three learned rides are the least that will do. With two the switches are on as well, so the
    // count alone keeps the watch from starting.
    void automaticModeNeedsThreeLearningRides_data()
    {
        QTest::addColumn<double>("learnedRides");
        QTest::addColumn<bool>("watching");
        QTest::newRow("2") << 2.0 << false;
        QTest::newRow("3") << 3.0 << true;
    }

    void automaticModeNeedsThreeLearningRides()
    {
        QFETCH(double, learnedRides);
        QFETCH(bool, watching);
        allowAutomaticRides(learnedRides);
        f.begin(Mode::automatic);
        QCOMPARE(monitor().watching(), watching);
        if (!watching)
            QCOMPARE(monitor().status(), QStringLiteral("Learning rides or separate enablement are missing."));
    }

    void automaticRideStartsWhenRecognisedAndEndsAfterTenIdleMinutes()
    {
        allowAutomaticRides();
        f.begin(Mode::automatic);
        // Three minutes and one second of steady riding are enough to be recognised, and the
        // monitor then starts the ride itself.
        rideLikeTheLearnedRides(181);
        QVERIFY(monitor().rideActive());
        // The learning key from the status answer goes back to the backend together with the
        // automatic start.
        QCOMPARE(f.callsTo(startRide).first().data,
                 (QVariantMap{{QStringLiteral("automatic"), true}, {QStringLiteral("learningKey"), QStringLiteral("key1")}}));

        // A fix at standstill, after which no riding follows. The ride is still on after 600 s and
        // over one second later.
        pushFixAt(0, 5, 0);
        f.p.clock->advance(600'000);
        QVERIFY(monitor().rideActive());
        f.p.clock->advance(1'000);
        QVERIFY(!monitor().rideActive());
        QCOMPARE(f.callsTo(finishRide).size(), 1);
        // The end by idling also ends the watch, so no new automatic ride can begin unasked.
        QVERIFY(!monitor().watching());
    }

    void manualRideIsNeverFinishedByTheTick()
    {
        f.begin(Mode::ride);
        // A full hour without any fix: the idle limit of ten minutes holds for automatic rides,
        // while this one waits for the rider.
        f.p.clock->advance(3'600'000);
        QVERIFY(monitor().rideActive());
        QVERIFY(f.callsTo(finishRide).isEmpty());
    }

    void fixesOutsideAccuracyOrAgeAreIgnored_data()
    {
        QTest::addColumn<double>("accuracy");
        QTest::addColumn<qint64>("ageMs");
        QTest::addColumn<bool>("accepted");
        // A negative accuracy marks a position that is not valid. 200 m is still accepted and
        // 200.5 m is not.
        QTest::newRow("accuracy -1") << -1.0 << qint64(0) << false;
        QTest::newRow("accuracy 200") << 200.0 << qint64(0) << true;
        QTest::newRow("accuracy 200.5") << 200.5 << qint64(0) << false;
        QTest::newRow("119 s old") << 10.0 << qint64(119'000) << true;
        // The limit of 120 s is itself too old, and it counts in both directions, so a fix from
        // the future is refused as well.
        QTest::newRow("120 s old") << 10.0 << qint64(120'000) << false;
        QTest::newRow("120 s ahead") << 10.0 << qint64(-120'000) << false;
    }

    void fixesOutsideAccuracyOrAgeAreIgnored()
    {
        QFETCH(double, accuracy);
        QFETCH(qint64, ageMs);
        QFETCH(bool, accepted);
        f.begin(Mode::ride);
        pushFixAt(0, accuracy, 5, ageMs);
        // Age is judged when the fix arrives. By this tick the one that was 119 s old has reached
        // 120 s, and it still counts.
        f.p.clock->advance(1'000);
        QCOMPARE(monitor().rideCheck()->accuracyMeters.has_value(), accepted);
    }

    void rideCheckTellsSpeedOnlyFromAFreshFix()
    {
        f.begin(Mode::ride);
        pushFixAt(0, 8, 5);
        f.p.clock->advance(10'000);
        // 5 m/s are 18 km/h. A fix counts as fresh up to and including 10 s, and one second later
        // the speed is withheld while the accuracy stays.
        QCOMPARE(monitor().rideCheck()->speedKmh, std::optional<double>(18.0));
        f.p.clock->advance(1'000);
        QVERIFY(!monitor().rideCheck()->speedKmh);
        QCOMPARE(monitor().rideCheck()->accuracyMeters, std::optional<double>(8.0));
        // Stopping takes the check away at once, without waiting for a tick, and the data handed
        // out for display is then empty.
        monitor().stopLocal();
        QVERIFY(!monitor().rideCheck());
        QVERIFY(monitor().rideCheckData().isEmpty());
    }

    void rideCheckSaysWhyFallDetectionIsOff_data()
    {
        QTest::addColumn<bool>("deviceMotion");
        QTest::addColumn<bool>("accelerometer");
        QTest::addColumn<bool>("optIn");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("sensorStart");
        QTest::newRow("runs") << true << true << true << true << QString() << QStringLiteral("deviceMotion:start:20ms");
        // The plain accelerometer steps in when device motion is missing, at the same rate and
        // with fall detection still on.
        QTest::newRow("accelerometer only") << false << true << true << true << QString() << QStringLiteral("accelerometer:start:20ms");
        QTest::newRow("no sensor") << false << false << true << true << QStringLiteral("noSensor") << QString();
        // The motion sensor starts although fall detection is off; just the missing sensor leaves
        // the list of requests empty.
        QTest::newRow("opt-in off") << true << true << false << true << QStringLiteral("optInOff") << QStringLiteral("deviceMotion:start:20ms");
        QTest::newRow("globally off") << true << true << true << false << QStringLiteral("globallyOff") << QStringLiteral("deviceMotion:start:20ms");
    }

    void rideCheckSaysWhyFallDetectionIsOff()
    {
        QFETCH(bool, deviceMotion);
        QFETCH(bool, accelerometer);
        QFETCH(bool, optIn);
        QFETCH(bool, enabled);
        QFETCH(QString, reason);
        QFETCH(QString, sensorStart);
        // Sensors and switches are set before begin(), since the start decides from them which
        // sensor to run.
        f.p.motion->setDeviceMotionAvailable(deviceMotion);
        f.p.motion->setAccelerometerAvailable(accelerometer);
        f.status.insert(QStringLiteral("fallDetectionOptIn"), optIn);
        f.status.insert(QStringLiteral("fallDetectionEnabled"), enabled);
        f.begin(Mode::ride);
        QCOMPARE(f.p.motion->requests(), sensorStart.isEmpty() ? QStringList() : QStringList{sensorStart});
        f.p.clock->advance(1'000);
        // Fall detection that runs has no reason in the data, which reads as an empty text here.
        QCOMPARE(monitor().rideCheckData().value(QStringLiteral("reason")).toString(), reason);
        QCOMPARE(monitor().rideCheck()->fallActive, enabled && optIn && (deviceMotion || accelerometer));
    }

    void finishLogsAndReportsTheMeasuredRide()
    {
        f.begin(Mode::ride);
        // The two fixes are 100 m and 10 s apart, which gives 100 m, 10 moving seconds and an
        // average of 10 m/s. The top speed is the larger of the two speeds in the fixes, 9 and 10.
        pushFixAt(0, 20, 9);
        f.p.clock->advance(10'000);
        pushFixAt(100, 20, 10);
        finish();

        QVERIFY(!monitor().rideActive());
        const QList<RideRecord> rides = loggedRides();
        QCOMPARE(rides.size(), 1);
        // The distance is worked out from coordinates, so it is compared with a margin and not for
        // equality.
        QVERIFY(qAbs(rides.first().distanceMeters - 100) < 0.01);
        QCOMPARE(rides.first().durationSeconds, 10.0);
        QCOMPARE(rides.first().maxSpeedMps, 10.0);
        // The first moment of 2026 in UTC. The ride keeps the time it began, not the time it was
        // finished.
        QCOMPARE(rides.first().startedAt, QDateTime::fromMSecsSinceEpoch(1767225600000, Qt::UTC));
        const QVariantMap summary = finishSummary();
        QCOMPARE(summary.value(QStringLiteral("movingSeconds")).toDouble(), 10.0);
        QVERIFY(qAbs(summary.value(QStringLiteral("averageSpeedMps")).toDouble() - 10) < 0.01);
        QVERIFY(f.callsTo(finishRide).first().data.value(QStringLiteral("rideId")).isNull());
        QVERIFY(f.p.location->requests().endsWith(QStringLiteral("stop")));
    }

    void implausibleStepsAddNothing_data()
    {
        QTest::addColumn<qint64>("stepMs");
        QTest::addColumn<double>("metres");
        QTest::addColumn<double>("accuracy");
        // Each row breaks one limit and keeps to the others. Here 10 m in 0.9 s are about 11 m/s,
        // a likely speed, so it is the short interval that rules the step out.
        QTest::newRow("0.9 s") << qint64(900) << 10.0 << 10.0;
        QTest::newRow("31 s") << qint64(31'000) << 300.0 << 10.0;
        // 560 m in 10 s are 56 m/s, too fast, and 9 m in 10 s are 0.9 m/s, too slow to count as
        // riding.
        QTest::newRow("56 m/s") << qint64(10'000) << 560.0 << 10.0;
        QTest::newRow("0.9 m/s") << qint64(10'000) << 9.0 << 10.0;
        QTest::newRow("31 m accuracy") << qint64(10'000) << 100.0 << 31.0;
    }

    void implausibleStepsAddNothing()
    {
        QFETCH(qint64, stepMs);
        QFETCH(double, metres);
        QFETCH(double, accuracy);
        f.begin(Mode::ride);
        pushFixAt(0, accuracy, 5);
        f.p.clock->advance(stepMs);
        pushFixAt(metres, accuracy, 56);
        finish();
        QCOMPARE(finishSummary().value(QStringLiteral("distanceMeters")).toDouble(), 0.0);
        QCOMPARE(finishSummary().value(QStringLiteral("averageSpeedMps")).toDouble(), 0.0);
        // 56 m/s is no plausible top speed either.
        QCOMPARE(loggedRides().size(), 0);
    }

    void topSpeedCountsOnlyPlausibleAccurateFixes()
    {
        f.begin(Mode::ride);
        // 56 m/s is too fast to believe, and the 40 m/s after it come with an accuracy of 31 m.
        // The third fix is just inside both limits with 55 m/s at 30 m, and it has to win.
        pushFixAt(0, 10, 56);
        pushFixAt(0, 31, 40);
        pushFixAt(0, 30, 55);
        f.p.clock->advance(1'000);
        pushFixAt(0, 30, 1);
        // Switching fall detection off in the middle of a ride does not stop the recording: the
        // distance that follows still counts.
        monitor().setFallDetectionEnabled(false);
        f.p.clock->advance(10'000);
        // 150 m in 10 s are 15 m/s, a believable step, and they take the ride over the 100 m it
        // needs to be logged.
        pushFixAt(150, 10, 10);
        finish();
        QCOMPARE(loggedRides().first().maxSpeedMps, 55.0);
    }

    // "Ride active" speaks of the ride or the watch for one: it goes with them, while what an
    // alert's ending said stays for the rider to read.
    void theRideLineGoesWithTheRide_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QString>("status");
        QTest::newRow("finished ride") << QStringLiteral("finish") << QString();
        QTest::newRow("ride stopped on the device") << QStringLiteral("stopLocal") << QString();
        QTest::newRow("learning rides switched off") << QStringLiteral("stopWatching") << QString();
        QTest::newRow("an ended alert's word stays") << QStringLiteral("alertThenFinish")
                                                     << QStringLiteral("Safety alert ended.");
    }

    void theRideLineGoesWithTheRide()
    {
        QFETCH(QString, ending);
        QFETCH(QString, status);
        const bool watch = ending == QStringLiteral("stopWatching");
        if (watch)
            allowAutomaticRides();
        // Made before begin(), so that it sees the watch start as well as end.
        QSignalSpy watching(&monitor(), &RideSafetyMonitor::watchingChanged);
        f.begin(watch ? Mode::automatic : Mode::ride);
        // Ride and watch show the same line, so both have to take it away when they end.
        QCOMPARE(monitor().status(), QStringLiteral("Ride active – location stays on this device."));
        QCOMPARE(monitor().watching(), watch);
        QCOMPARE(watching.size(), watch ? 1 : 0);
        if (ending == QStringLiteral("finish")) {
            finish();
        } else if (ending == QStringLiteral("stopLocal")) {
            monitor().stopLocal();
        } else if (watch) {
            monitor().stopWatching();
            // One signal for the start of the watch and one for its end.
            QCOMPARE(watching.size(), 2);
        } else {
            // The backend needs to name an incident, so that cancelAlert() has something to end
            // there.
            f.answer(QStringLiteral("triggerSafetyAlert"), [](const QVariantMap &) {
                return QVariant(QVariantMap{{QStringLiteral("incidentId"), QStringLiteral("inc1")}});
            });
            f.begin(Mode::alert);
            // The alert ends first and leaves its own line, and the finish after it must not wipe
            // that line.
            awaitTask(monitor().cancelAlert());
            finish();
        }
        QVERIFY(!monitor().sensorsRunning());
        QCOMPARE(monitor().status(), status);
    }

    // The rider's own alert holds a ride back, by hand or recognised, until it has ended.
    void noRideStartsDuringTheRidersOwnAlert()
    {
        // The backend refuses the alert, yet the alert stands on the device and still holds rides
        // back.
        f.refuse(QStringLiteral("triggerSafetyAlert"), BackendCode::Unavailable);
        allowAutomaticRides();
        f.begin(Mode::alert);
        f.begin(Mode::ride);
        QVERIFY(!monitor().rideActive());
        QVERIFY(f.callsTo(startRide).isEmpty());
        f.begin(Mode::automatic);
        // Longer than the 181 seconds that are enough elsewhere, so it is the alert that keeps the
        // ride from starting.
        rideLikeTheLearnedRides(200);
        QVERIFY(!monitor().rideActive());
        QVERIFY(f.callsTo(startRide).isEmpty());

        awaitTask(monitor().cancelAlert());
        // Once the alert is cancelled the same call goes through, and the single call counted here
        // shows that neither held-back ride was started later.
        f.begin(Mode::ride);
        QVERIFY(monitor().rideActive());
        QCOMPARE(f.callsTo(startRide).size(), 1);
    }

    // "Safety alert ended." is the word on the last alert until the next ride starts; a stop that
    // did not go through keeps saying so.
    void anEndedAlertsWordGoesWhenTheNextRideStarts_data()
    {
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<QString>("alertStopDuringTheRide");
        QTest::newRow("the server ended it") << true << QString();
        QTest::newRow("the server refused to end it") << false << QStringLiteral("NOT_ENDED");
    }

    void anEndedAlertsWordGoesWhenTheNextRideStarts()
    {
        QFETCH(bool, stopped);
        QFETCH(QString, alertStopDuringTheRide);
        f.answer(QStringLiteral("triggerSafetyAlert"), [](const QVariantMap &) {
            return QVariant(QVariantMap{{QStringLiteral("incidentId"), QStringLiteral("inc1")}});
        });
        // Refusing the stop leaves the alert running on the server, which the rider has to go on
        // seeing.
        if (!stopped)
            f.refuse(QStringLiteral("stopSafetyAlert"), BackendCode::PermissionDenied);
        f.begin(Mode::alert);
        awaitTask(monitor().cancelAlert());
        QCOMPARE(monitor().alertStop(), stopped ? QStringLiteral("ENDED") : QStringLiteral("NOT_ENDED"));

        f.begin(Mode::ride);
        QVERIFY(monitor().rideActive());
        // The start of a ride clears ENDED but keeps NOT_ENDED, while the status line changes to
        // the ride in both cases.
        QCOMPARE(monitor().alertStop(), alertStopDuringTheRide);
        QCOMPARE(monitor().status(), QStringLiteral("Ride active – location stays on this device."));
    }

    // The app ends during a ride: started again, it tells that rider (and nobody else) that the
    // ride has ended, until their next ride starts. A ride that ended before the app did, or the
    // deletion of the account, leaves nothing to tell.
    void aRideThatRanWhenTheAppEndedIsSaidToHaveEnded()
    {
        f.begin(Mode::ride);
        // The running ride is stored together with its rider. An empty RunningRide stands in if
        // none is stored, so the comparison fails without reading an empty optional.
        QCOMPARE(RunningRide::load().value_or(RunningRide{}).uid, f.uid);
        // What an app that ends during the ride leaves behind.
        monitor().stopLocal();
        // A regular stop deletes the stored ride, so the next line has to put it back to look like
        // an app that ended in mid-ride.
        QVERIFY(!RunningRide::load());
        RunningRide{f.uid}.store();

        // Another monitor, made while the stored ride exists, plays the app after its restart.
        auto restarted = std::make_unique<RideSafetyMonitor>();
        QSignalSpy interrupted(restarted.get(), &RideSafetyMonitor::rideInterruptedChanged);
        QVERIFY(restarted->rideInterrupted());
        f.p.auth->signOut();
        // The notice belongs to the rider it was stored for. Nobody signed in and another account
        // both hide it, but neither deletes it.
        QVERIFY(!restarted->rideInterrupted());
        f.signIn(QStringLiteral("other@example.com"));
        QVERIFY(!restarted->rideInterrupted());
        f.p.auth->signOut();
        awaitTask(f.p.auth->signInWithPassword(QStringLiteral("rider@example.com"), QStringLiteral("secret-123")));
        QVERIFY(restarted->rideInterrupted());
        // One change when the rider signs out and one when they return. The other account coming
        // and going changes nothing, so it sends no signal.
        QCOMPARE(interrupted.size(), 2);

        // Started on the new monitor directly, since f.begin() would not reach it.
        TaskProbe<void> started(restarted->begin(Mode::ride));
        f.p.clock->advance(0);
        QVERIFY(started.isDone());
        QVERIFY(restarted->rideActive());
        QVERIFY(!restarted->rideInterrupted());
        TaskProbe<void> finished(restarted->finish());
        f.p.clock->advance(0);
        QVERIFY(finished.isDone());
        restarted.reset();
        // That ride was finished properly, so one more monitor finds nothing to tell.
        QVERIFY(!RideSafetyMonitor().rideInterrupted());

        RunningRide{f.uid}.store();
        // Deleting the data of another account must leave the stored ride alone, and the deletion
        // of its own rider's data removes it.
        forgetSafetyDataOf(QStringLiteral("someone-else"));
        QVERIFY(RunningRide::load());
        forgetSafetyDataOf(f.uid);
        QVERIFY(!RunningRide::load());
    }

    void finishWithoutARideOnlyStops()
    {
        // An alert without a ride: finish() has nothing to report to the backend or to log.
        f.begin(Mode::alert);
        finish();
        QVERIFY(f.callsTo(finishRide).isEmpty());
        QVERIFY(loggedRides().isEmpty());
        f.p.clock->advance(2'000); // the submission's retry wakes to find its alert gone
        QCOMPARE(f.p.clock->pendingCount(), 0);
    }

    void finishDuringAnAlertEndsTheAlertFirst()
    {
        f.answer(QStringLiteral("triggerSafetyAlert"), [](const QVariantMap &) {
            return QVariant(QVariantMap{{QStringLiteral("incidentId"), QStringLiteral("inc1")}});
        });
        f.begin(Mode::ride);
        f.begin(Mode::alert);
        QVERIFY(monitor().hasAlert());
        finish();
        QVERIFY(!monitor().hasAlert());
        const QList<RecordedCall> calls = f.p.functions->calls();
        // The order matters here: the alert is ended on the backend before the ride is, so the
        // last two calls are checked by place.
        QCOMPARE(calls.at(calls.size() - 2).name, QStringLiteral("stopSafetyAlert"));
        QCOMPARE(calls.last().name, finishRide);
    }

    void signOutMidRideDropsTheRideWithinASecond()
    {
        f.begin(Mode::ride);
        // These fixes make a ride of 100 m in 10 s, enough to be logged, so the empty log below
        // comes from the sign-out.
        pushFixAt(0, 10, 9);
        f.p.clock->advance(10'000);
        pushFixAt(100, 10, 10);
        f.p.auth->signOut();
        // The tick is what notices here, so up to a second can pass before the sensors stop.
        f.p.clock->advance(1'000);
        QVERIFY(!monitor().rideActive());
        QVERIFY(f.p.location->requests().endsWith(QStringLiteral("stop")));
        QVERIFY(f.p.motion->requests().endsWith(QStringLiteral("deviceMotion:stop")));
        // Without its rider the ride is dropped: it is neither reported nor stored.
        QVERIFY(f.callsTo(finishRide).isEmpty());
        QVERIFY(loggedRides().isEmpty());
        QCOMPARE(f.p.clock->pendingCount(), 0);
    }

    void fixAfterSignOutStopsEverythingAtOnce()
    {
        f.begin(Mode::ride);
        f.p.auth->signOut();
        // A fix checks the rider too. The clock is not advanced in this test, so everything has to
        // stop within the push itself.
        pushFixAt(0, 10, 9);
        QVERIFY(!monitor().rideActive());
        QVERIFY(f.p.location->requests().endsWith(QStringLiteral("stop")));
        QCOMPARE(f.p.clock->pendingCount(), 0);
    }

    void statusOfARiderWhoLeftMeanwhileIsNotUsed()
    {
        // The answer takes a second, which leaves time to change the account between question and
        // answer.
        f.p.functions->setHandler(monitorStatusFunction, LocalFunctions::Handler([](QVariantMap, CallContext) {
                                      return answerAfter(1'000, QVariantMap{{QStringLiteral("enabled"), true},
                                                                            {QStringLiteral("profileReady"), true},
                                                                            {QStringLiteral("fallDetectionEnabled"), true}});
                                  }));
        TaskProbe<void> started(monitor().begin(Mode::ride));
        f.p.auth->signOut();
        f.signIn(QStringLiteral("next@example.com"));
        // The answer arrives now but was asked for the rider who has left. If it were used, the
        // next rider would get a ride and the fall detection setting of somebody else.
        f.p.clock->advance(1'000);
        QVERIFY(started.isDone());
        QVERIFY(!monitor().rideActive());
        QVERIFY(!monitor().fallDetectionEnabled());
        QVERIFY(f.callsTo(startRide).isEmpty());
    }

    void locationErrorIsShownAndUpdatesGoOn()
    {
        f.begin(Mode::ride);
        f.p.location->pushError({LocationError::Code::Unknown, QStringLiteral("No fix.")});
        QCOMPARE(monitor().status(), QStringLiteral("GPS is currently unavailable. No fix."));
        // Still the one start request: after an error updates are neither stopped nor asked for
        // again, so the next fix can arrive.
        QCOMPARE(f.p.location->requests(), QStringList{QStringLiteral("start:tenMeters:background")});
    }
};

QUILLMERE_TEST_GUILESS_MAIN(RideMonitorTest)
#include "tst_ride_monitor.moc"
