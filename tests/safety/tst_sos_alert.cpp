#include "MonitorFixture.h"
#include "TestRunner.h"

#include "CountdownAudio.h"
#include "KeptAlert.h"
#include "SafetyNotificationRouter.h"

#include "device/LocalNotificationCenter.h"
#include "testing/RecordingAlarmPlayer.h"
#include "testing/RecordingHaptics.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <limits>
#include <optional>

namespace {

// The function names serve twice: as keys under which answers are scripted and as filters for the
// recorded calls. A typing slip in one place would make a test look at calls that never happen,
// hence the shared constants.
const QString trigger = QStringLiteral("triggerSafetyAlert");
const QString stopAlert = QStringLiteral("stopSafetyAlert");
const QString updateLocation = QStringLiteral("updateSafetyLocation");
const QString sosStatusFunction = QStringLiteral("getSafetyStatus");

using Mode = RideSafetyMonitor::Mode;

// The server's side of the rider's incidents, as far as these tests need it.
struct ServerIncidents
{
    QString active; // the incident that runs, empty when none
    // Counts the incidents and numbers them as well: it is raised before it is used, so the first
    // one is "inc1" and the second "inc2".
    int created = 0;
};

// Creates the incident after `delayMs`, then loses the answer on the way back.
QCoro::Task<QVariant> createThenLoseAnswer(std::shared_ptr<ServerIncidents> server, qint64 delayMs)
{
    co_await Platform::current().clock().sleep(delayMs);
    server->active = QStringLiteral("inc%1").arg(++server->created);
    throw BackendError(ErrorDomain::functions, BackendCode::Unavailable, QStringLiteral("connection lost"));
}

// Fails through the returned task and not while the handler is being called. A delay of 0 gives a
// refusal without any simulated waiting.
QCoro::Task<QVariant> throwAfter(qint64 delayMs, BackendCode code)
{
    co_await Platform::current().clock().sleep(delayMs);
    throw BackendError(ErrorDomain::functions, code, QStringLiteral("refused by the server"));
}

} // namespace

class SosAlertTest : public QObject
{
    Q_OBJECT

private:
    MonitorFixture f;

    RideSafetyMonitor &monitor() { return f.monitor(); }

    // A confirmation as the server sends it, its times on the server's clock.
    QVariantMap confirmation(std::optional<qint64> dispatchInMs = 60'000, std::optional<qint64> endsInMs = 7'200'000,
                             QString incident = QStringLiteral("inc1"))
    {
        // Read once, so that both times and "serverNow" itself refer to the same instant and their
        // differences are exactly the arguments.
        const qint64 serverNow = f.serverNow();
        QVariantMap answer{{QStringLiteral("incidentId"), incident}, {QStringLiteral("serverNow"), serverNow}};
        if (dispatchInMs)
            answer.insert(QStringLiteral("dispatchAt"), serverNow + *dispatchInMs);
        if (endsInMs)
            answer.insert(QStringLiteral("endsAt"), serverNow + *endsInMs);
        return answer;
    }

    // Sends the same answer to every trigger, with the times it was built with. That suits a
    // confirmation that comes right after the start; for one that may come later, confirmFromNowOn
    // builds the times at the moment of the call.
    void confirmWith(QVariantMap answer)
    {
        f.answer(trigger, [answer](const QVariantMap &) { return QVariant(answer); });
    }

    // Builds a new confirmation for every call, so a trigger that gets through late still receives
    // a full countdown counted from then. Tests that sign in again or restart script their answers
    // this way.
    void confirmFromNowOn()
    {
        f.answer(trigger, [this](const QVariantMap &) { return QVariant(confirmation()); });
    }

    // The expected moments are given on the phone's wall clock, as countdownEndsAt is, even where
    // the server's times were on a clock that runs ahead. A comparison with it therefore also
    // checks the conversion between the two clocks.
    QDateTime wallIn(qint64 ms) const
    {
        return QDateTime::fromMSecsSinceEpoch(f.p.clock->nowMs() + ms, Qt::UTC);
    }

    // A ride with fall detection on, and a phone that then falls: 20 s of travel, a hard impact, a
    // stop and 30 s of stillness. Returns when the detector should have reported.
    void rideAndFall()
    {
        f.begin(Mode::ride);
        QVERIFY(monitor().rideActive());
        // Feeds the detector one motion sample of g times gravity in total. Gravity accounts for 1
        // and the rest goes into userAcceleration, both along negative z: sample(1.0) gives 0 for
        // the rider's own acceleration, a phone at rest or in even travel, and sample(7.0) gives
        // -6. The time stamp is taken from the uptime, so the clock must be advanced before each
        // sample.
        const auto sample = [this](double g) {
            DeviceMotionSample s;
            s.uptimeSeconds = f.p.clock->uptimeMs() / 1000.0;
            s.gravity = {0, 0, -1};
            s.userAcceleration = {0, 0, -(g - 1)};
            f.p.motion->push(s);
        };
        // 50 steps of 500 ms make the 25 s. Motion is sampled at every step, a position arrives at
        // every second one, so about once per second.
        for (int step = 1; step <= 50; ++step) { // 25 s riding at 8 m/s
            f.p.clock->advance(500);
            sample(1.0);
            if (step % 2 == 0)
                f.pushFix(5, 8);
        }
        f.p.clock->advance(100);
        sample(7.0); // impact
        // Ends as soon as the alert is there, so that as little of the countdown as possible has
        // passed when the test goes on. If no alert comes, the 70 steps run out after 35 s, longer
        // than the stillness a fall needs.
        for (int step = 1; step <= 70 && !monitor().hasAlert(); ++step) {
            f.p.clock->advance(500);
            sample(1.0);
            if (step % 2 == 0)
                f.pushFix(5, 0.5);
        }
    }

    // The rider's incident as the scripted server lists it in its status.
    void listIncidentsOf(std::shared_ptr<ServerIncidents> server)
    {
        f.answer(sosStatusFunction, [this, server](const QVariantMap &) {
            // Starts from a copy of the fixture's status, so settings such as the fall detection
            // opt-in stay in the answer. The server time has to be added: a status that lacks it
            // does not count as proof that no incident runs.
            QVariantMap answer = f.status;
            answer.insert(QStringLiteral("serverNow"), f.serverNow());
            if (!server->active.isEmpty())
                answer.insert(QStringLiteral("incident"), QVariantMap{{QStringLiteral("id"), server->active}});
            return QVariant(answer);
        });
        // Clears the incident only if the request names it. A stop sent with a wrong or empty id
        // leaves it running, and the test sees that in server->active.
        f.answer(stopAlert, [server](const QVariantMap &request) {
            if (request.value(QStringLiteral("incidentId")).toString() == server->active)
                server->active.clear();
            return QVariant(QVariantMap());
        });
    }

    QString endedText() const { return QStringLiteral("Safety alert ended."); }
    QString unreachableText() const
    {
        return QStringLiteral("Ended locally, but the server could not be reached. Please tap I am safe again.");
    }

    // The own alert's notice says that the countdown is over (none at all when it was dismissed).
    void verifyCountdownOverNotice(bool dismissed)
    {
        const QList<LocalNotification> delivered = f.p.notifications->delivered();
        QCOMPARE(delivered.size(), dismissed ? 0 : 1);
        if (dismissed)
            return;
        QCOMPARE(delivered.first().identifier, RideSafetyMonitor::notificationId);
        QCOMPARE(delivered.first().body,
                 QStringLiteral("SOS running: the countdown has ended. Open QuillMere to see whether your contacts were "
                                "alerted, and tap I am safe if you are safe."));
        QVERIFY(!delivered.first().sound);
    }

    // Nothing of an alert or a ride is left running on the device.
    void verifyNothingRuns()
    {
        QVERIFY(!monitor().hasAlert());
        QVERIFY(!monitor().isTicking());
        QVERIFY(!monitor().sensorsRunning());
        QVERIFY(!CountdownAudio::shared().isPlaying(CountdownAudio::callerKey));
        QVERIFY(f.p.notifications->delivered().isEmpty());
    }

private Q_SLOTS:
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    void manualStartCountsDownSixtySecondsWithAlarmVibrationAndNotification()
    {
        // With the trigger refused as unavailable, no server time replaces the local countdown.
        // That is why the full 60 s can be expected and why the status says "not on server yet".
        f.refuse(trigger, BackendCode::Unavailable);
        f.begin(Mode::alert);

        QVERIFY(monitor().hasAlert());
        QVERIFY(!monitor().countdownIsFall());
        QCOMPARE(monitor().countdownEndsAt(), wallIn(60'000));
        QVERIFY(CountdownAudio::shared().isPlaying(CountdownAudio::callerKey));
        QCOMPARE(f.p.haptics->requests(), QStringList{QStringLiteral("vibrate")});
        const QList<LocalNotification> delivered = f.p.notifications->delivered();
        QCOMPARE(delivered.size(), 1);
        QCOMPARE(delivered.first().identifier, QStringLiteral("quillmere-safety-alert"));
        QCOMPARE(delivered.first().title, QStringLiteral("QuillMere SOS"));
        QVERIFY(delivered.first().body.contains(QStringLiteral("60 seconds")));

        f.p.clock->advance(1'000);
        QCOMPARE(monitor().status(), QStringLiteral("SOS: 59 s · not on server yet · Tap I am safe to cancel"));
        // Vibrations at 50, 40, 30, 20 and 10 s left.
        f.p.clock->advance(58'000);
        // One vibration at the start and five on the way down make 6. At this point 59 s have
        // passed, so the countdown is checked once more just before it ends.
        QCOMPARE(f.p.haptics->requests().size(), 6);
        QVERIFY(monitor().countdownEndsAt().isValid());

        f.p.clock->advance(1'000);
        QVERIFY(!monitor().countdownEndsAt().isValid());
        QVERIFY(!CountdownAudio::shared().isPlaying(CountdownAudio::callerKey));
        // The end of the countdown is not the end of the alert: countdownEndsAt becomes invalid
        // and the alarm stops, but the alert itself runs on and keeps trying to reach the server.
        QVERIFY(monitor().hasAlert());
        QVERIFY(monitor().status().startsWith(QStringLiteral("SOS NOT submitted")));
    }

    // Once the countdown has run out there is nothing left to cancel within it: the notice says that
    // the alert runs (without a sound), whether the server has it or not, also when the app started
    // again after the countdown; a notice the rider dismissed stays dismissed.
    void theNoticeSaysTheCountdownIsOverOnceItIs_data()
    {
        QTest::addColumn<bool>("fall");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<bool>("dismissed");
        QTest::addColumn<bool>("restarted");
        // The column "fall" also decides the length: 30 s for a fall, 60 s by hand. The last row
        // continues with a second monitor, which never saw the countdown run and has to conclude
        // from the server's time that it is over.
        QTest::newRow("by hand, not on the server") << false << false << false << false;
        QTest::newRow("by hand, confirmed") << false << true << false << false;
        QTest::newRow("a fall, confirmed") << true << true << false << false;
        QTest::newRow("dismissed during the countdown") << false << true << true << false;
        QTest::newRow("the app started again after the countdown") << false << true << false << true;
    }

    void theNoticeSaysTheCountdownIsOverOnceItIs()
    {
        QFETCH(bool, fall);
        QFETCH(bool, confirmed);
        QFETCH(bool, dismissed);
        QFETCH(bool, restarted);
        // The ride pushes positions, so updates can go out once the alert is confirmed. They must
        // be answered with active true, since active false would end the alert in the middle of
        // the test.
        f.answer(updateLocation, [](const QVariantMap &) { return QVariant(QVariantMap{{QStringLiteral("active"), true}}); });
        if (confirmed)
            f.answer(trigger, [this, fall](const QVariantMap &) {
                return QVariant(confirmation(fall ? 30'000 : 60'000));
            });
        else
            f.refuse(trigger, BackendCode::Unavailable);
        if (fall)
            rideAndFall();
        else
            f.begin(Mode::alert);
        QVERIFY(monitor().hasAlert());
        const QString countdownBody = f.p.notifications->delivered().value(0).body;
        QVERIFY(countdownBody.contains(fall ? QStringLiteral("30 seconds") : QStringLiteral("60 seconds")));
        if (dismissed)
            f.p.notifications->removeDelivered({RideSafetyMonitor::notificationId});

        f.p.clock->advance(fall ? 15'000 : 30'000);
        // value(0) on an empty list gives a default notification with an empty body. The
        // comparison with an empty string thus proves that a dismissed notice has not come back
        // halfway through the countdown.
        QCOMPARE(f.p.notifications->delivered().value(0).body, dismissed ? QString() : countdownBody);
        // Together with the first step this makes 31 s for a fall and 61 s by hand, one second
        // past the end in both cases.
        f.p.clock->advance(fall ? 16'000 : 31'000);
        QVERIFY(!monitor().countdownEndsAt().isValid());
        if (restarted) {
            // The app ends after the countdown with the countdown's notice on show, and starts again.
            const std::optional<KeptAlert> kept = KeptAlert::load();
            monitor().stopLocal();
            kept->store();
            // The outdated countdown text is put on show under the alert's identifier. The check
            // further down then passes only if the new monitor replaces it; a second notice beside
            // it would fail the count of one.
            f.p.notifications->add(LocalNotification{RideSafetyMonitor::notificationId, QStringLiteral("QuillMere SOS"),
                                                     countdownBody, {}, true});
            // The dispatch time lies one second in the past on the server's clock, so for the new
            // monitor the countdown has already run out.
            f.status.insert(QStringLiteral("incident"), QVariantMap{{QStringLiteral("id"), QStringLiteral("inc1")},
                                                                    {QStringLiteral("dispatchAt"), f.serverNow() - 1'000}});
            // Created only after the kept alert, the notice and the status are in place, because
            // taking up the alert again begins with the monitor's start. Advancing by 0 lets work
            // that is due run without moving the time.
            RideSafetyMonitor again;
            f.p.clock->advance(0);
            QVERIFY(again.hasAlert());
            verifyCountdownOverNotice(dismissed);
            again.stopLocal();
            return;
        }
        verifyCountdownOverNotice(dismissed);
        // Said once: the ticks that follow leave the notice alone.
        f.p.notifications->removeDelivered({RideSafetyMonitor::notificationId});
        f.p.clock->advance(5'000);
        QVERIFY(f.p.notifications->delivered().isEmpty());
    }

    void aCountdownSaysWhenItsAlarmCannotBeHeard_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<bool>("silent");

        QTest::newRow("the alarm sounds") << QStringLiteral("sound") << false;
        QTest::newRow("no audio output") << QStringLiteral("no output") << true;
        QTest::newRow("no player can be made") << QStringLiteral("no player") << true;
        QTest::newRow("the audio session is refused") << QStringLiteral("no session") << true;
    }

    void aCountdownSaysWhenItsAlarmCannotBeHeard()
    {
        QFETCH(QString, device);
        QFETCH(bool, silent);
        // Each data row breaks a different stage: the output that makes no sound, the creation of
        // a player, or the activation of the audio session. The monitor has to report all three in
        // the same way through alarmSilent.
        f.p.alarmPlayers->setSilentDevice(device == QLatin1String("no output"));
        f.p.alarmPlayers->setRefusesPlayers(device == QLatin1String("no player"));
        f.p.audioSession->setRefusesActivation(device == QLatin1String("no session"));
        f.refuse(trigger, BackendCode::Unavailable);
        f.begin(Mode::alert);
        QCOMPARE(monitor().alarmSilent(), silent);

        // A player that fails once it runs is caught within a second.
        if (!silent) {
            // The running player was made while the device still sounded. The device is switched
            // to silent first and the sound started again afterwards, so that the failure shows up
            // during a countdown that began audibly.
            f.p.alarmPlayers->setSilentDevice(true);
            CountdownAudio::shared().start(CountdownAudio::callerKey, 59);
            f.p.clock->advance(1'000);
            QVERIFY(monitor().alarmSilent());
        }
        // Once the countdown is over there is no alarm to speak of.
        f.p.clock->advance(60'000);
        QVERIFY(!monitor().countdownEndsAt().isValid());
        QVERIFY(!monitor().alarmSilent());
    }

    void fallDuringARideCountsDownThirtySeconds()
    {
        f.refuse(trigger, BackendCode::Unavailable);
        rideAndFall();
        QVERIFY(monitor().hasAlert());
        QVERIFY(monitor().countdownIsFall());
        // The alert began at the tick inside the last half-second step.
        const qint64 leftMs = wallIn(0).msecsTo(monitor().countdownEndsAt());
        // The helper moves in steps of 500 ms, so up to that much of the 30 s can be gone when it
        // returns. The lower bound of 29.4 s allows for it with 100 ms to spare, and the upper
        // bound excludes a 60 s countdown.
        QVERIFY2(leftMs > 29'400 && leftMs <= 30'000, qPrintable(QString::number(leftMs)));
        QVERIFY(f.p.notifications->delivered().last().body.contains(QStringLiteral("30 seconds")));
        // The server is told that nobody pressed the button. The flag is compared as a boolean
        // variant, so a text or a missing key would not pass.
        QCOMPARE(f.callsTo(trigger).first().data.value(QStringLiteral("automatic")), QVariant(true));
    }

    void triggerGoesOutAtOnceThenAfterTwoFourAndEverySeconds()
    {
        // A shared flag instead of a second handler lets the test bring the connection back while
        // the same list goes on recording the times.
        auto failing = std::make_shared<bool>(true);
        auto times = f.recordCallTimes(trigger, [this, failing](const QVariantMap &) -> QVariant {
            if (*failing)
                throw BackendError(ErrorDomain::functions, BackendCode::Unavailable, QStringLiteral("offline"));
            return confirmation();
        });
        f.begin(Mode::alert);
        QCOMPARE(monitor().delivery(), QStringLiteral("RETRYING"));

        f.p.clock->advance(30'000);
        // The waits double from 2 s to 4 s and 8 s and then stay at 8 s: 0, 2, 6, 14, 22, 30.
        // Going on in this way, the next attempts fall at 38, 46, 54 and 62 s.
        QCOMPARE(*times, (QList<qint64>{0, 2'000, 6'000, 14'000, 22'000, 30'000}));
        QVERIFY(monitor().status().startsWith(QStringLiteral("SOS:")));

        // The countdown ended unconfirmed: the relay is told the alert is due.
        f.p.clock->advance(30'000);
        QVERIFY(f.relay->updates.last().due);
        QVERIFY(!f.relay->updates.last().automatic);
        // The wording about the relay needs both an alert that is due and a relay that really
        // broadcasts. The status is renewed by the tick, hence the second that follows.
        f.relay->isBroadcasting = true;
        f.p.clock->advance(1'000);
        QVERIFY(monitor().status().startsWith(QStringLiteral("No signal – encrypted SOS is being relayed")));

        *failing = false;
        f.p.clock->advance(8'000);
        QCOMPARE(monitor().delivery(), QStringLiteral("CONFIRMED"));
        QCOMPARE(f.relay->withdrawals, 1);
        // A confirmed alert sends no more triggers. A whole minute without a further call would
        // have held seven or eight attempts at the retry pace.
        const qsizetype attempts = times->size();
        f.p.clock->advance(60'000);
        QCOMPARE(times->size(), attempts);
        QVERIFY(!f.relay->updates.last().due);
        // The elapsed time counts from the start of the alert and not from the attempt. The
        // attempt that succeeded came at 62 s, so a smaller value would tell the server of a
        // younger alert.
        QVERIFY(f.callsTo(trigger).last().data.value(QStringLiteral("localElapsedMs")).toLongLong() >= 62'000);
    }

    void definitiveRefusalEndsTheAlertAndStopsRetrying_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("definitive");
        // Definitive are the codes with which the server has decided; sending the same request
        // again would not change the answer. The other three can pass by themselves and must keep
        // the SOS trying.
        QTest::newRow("invalid argument") << int(BackendCode::InvalidArgument) << true;
        QTest::newRow("permission denied") << int(BackendCode::PermissionDenied) << true;
        QTest::newRow("resource exhausted") << int(BackendCode::ResourceExhausted) << true;
        QTest::newRow("failed precondition") << int(BackendCode::FailedPrecondition) << true;
        QTest::newRow("unauthenticated") << int(BackendCode::Unauthenticated) << true;
        QTest::newRow("unavailable") << int(BackendCode::Unavailable) << false;
        QTest::newRow("deadline exceeded") << int(BackendCode::DeadlineExceeded) << false;
        QTest::newRow("internal") << int(BackendCode::Internal) << false;
    }

    void definitiveRefusalEndsTheAlertAndStopsRetrying()
    {
        QFETCH(int, code);
        QFETCH(bool, definitive);
        f.refuse(trigger, BackendCode(code));
        f.begin(Mode::alert);
        f.p.clock->advance(20'000);

        // A refusal ends the alert here because no running incident turns up for it. Where the
        // status names one, or where the lookup is refused too, the alert goes on, as the two
        // tests about a refused retry show.
        QCOMPARE(monitor().hasAlert(), !definitive);
        if (definitive) {
            QCOMPARE(f.callsTo(trigger).size(), 1);
            QCOMPARE(monitor().delivery(), QString());
            QVERIFY(!CountdownAudio::shared().isPlaying(CountdownAudio::callerKey));
            // The server's own message is put into the middle of the line, followed by the advice
            // to call for help, since the rider must not believe that anyone was alerted.
            QCOMPARE(monitor().status(), QStringLiteral("SOS could not be triggered: refused by the server Call "
                                                        "emergency services if in danger."));
        } else {
            // 20 s lie between the attempt at 14 s and the next at 22 s, so the count does not
            // depend on an attempt exactly at the edge.
            QCOMPARE(f.callsTo(trigger).size(), 4); // at 0, 2, 6 and 14 s
            QCOMPARE(monitor().delivery(), QStringLiteral("RETRYING"));
        }
    }

    void confirmationReBasesTheCountdownOnTheServersTimes()
    {
        // Both times differ from the phone's own 60 s and two hours, so neither expectation below
        // could be met by keeping the local values.
        f.answer(trigger, [this](const QVariantMap &) { return QVariant(confirmation(45'000, 100'000)); });
        f.begin(Mode::alert);

        QCOMPARE(monitor().delivery(), QStringLiteral("CONFIRMED"));
        QCOMPARE(monitor().incidentId(), std::optional<QString>(QStringLiteral("inc1")));
        QCOMPARE(monitor().countdownEndsAt(), wallIn(45'000));
        f.p.clock->advance(1'000);
        QCOMPARE(monitor().status(), QStringLiteral("SOS: 44 s · Tap I am safe to cancel"));

        // 1 s and 44 s make the 45 s of the server's countdown. From here 54 s lead to 99 s, where
        // the alert still runs, and one more second to the server's end at 100 s.
        f.p.clock->advance(44'000);
        QVERIFY(!monitor().countdownEndsAt().isValid());
        QCOMPARE(monitor().status(),
                 QStringLiteral("Location sharing active – check email submission status in the app."));

        // The server's end, not the local two hours.
        f.p.clock->advance(54'000);
        QVERIFY(monitor().hasAlert());
        f.p.clock->advance(1'000);
        QVERIFY(!monitor().hasAlert());
        QCOMPARE(monitor().status(), QStringLiteral("Location sharing expired."));
        // Expiry ends the alert on the server too and does not rely on the server's own clock
        // having done so.
        QCOMPARE(f.callsTo(stopAlert).size(), 1);
    }

    void confirmationLackingATimeKeepsTheLocalOne_data()
    {
        QTest::addColumn<bool>("withDispatch");
        QTest::addColumn<bool>("withEnds");
        QTest::addColumn<qint64>("endsInMs");
        QTest::addColumn<qint64>("countdownMs");
        // An end at or before serverNow is treated like a missing one. Taken literally, it would
        // finish the alert in the very moment it was confirmed. The two times are judged
        // separately: a missing endsAt does not cost the valid 45 s countdown, and a missing
        // dispatchAt leaves the local 60 s.
        QTest::newRow("no endsAt") << true << false << qint64(0) << qint64(45'000);
        QTest::newRow("endsAt at serverNow") << true << true << qint64(0) << qint64(45'000);
        QTest::newRow("endsAt before serverNow") << true << true << qint64(-60'000) << qint64(45'000);
        QTest::newRow("no dispatchAt") << false << true << qint64(7'200'000) << qint64(60'000);
        QTest::newRow("neither") << false << false << qint64(0) << qint64(60'000);
    }

    void confirmationLackingATimeKeepsTheLocalOne()
    {
        QFETCH(bool, withDispatch);
        QFETCH(bool, withEnds);
        QFETCH(qint64, endsInMs);
        QFETCH(qint64, countdownMs);
        const std::optional<qint64> dispatchIn = withDispatch ? std::optional<qint64>(45'000) : std::nullopt;
        const std::optional<qint64> endsIn = withEnds ? std::optional<qint64>(endsInMs) : std::nullopt;
        confirmWith(confirmation(dispatchIn, endsIn));
        f.begin(Mode::alert);
        QCOMPARE(monitor().delivery(), QStringLiteral("CONFIRMED"));
        QCOMPARE(monitor().countdownEndsAt(), wallIn(countdownMs));

        f.p.clock->advance(5'000);
        QVERIFY(monitor().hasAlert());
        // The local two hours still hold.
        f.p.clock->advance(7'190'000);
        QVERIFY(monitor().hasAlert());
        f.p.clock->advance(5'000);
        QVERIFY(!monitor().hasAlert());
    }

    // A server bug must not overflow the countdown arithmetic or withdraw the SOS.
    void confirmationWithAbsurdTimesStaysConfirmedAndBounded()
    {
        QVariantMap answer = confirmation();
        // Neither number fits into a qint64, and converting such a double is undefined in C++, so
        // the range must be checked first. The answer still carries a valid incident id and counts
        // as a confirmation.
        answer.insert(QStringLiteral("dispatchAt"), 1e300);
        answer.insert(QStringLiteral("endsAt"), -1e300);
        confirmWith(answer);
        f.begin(Mode::alert);
        QCOMPARE(monitor().delivery(), QStringLiteral("CONFIRMED"));
        QVERIFY(monitor().countdownEndsAt().isValid());
        // The countdown has to lie in the future even with these times. A huge negative or wrapped
        // value would have ended it at once.
        QVERIFY(monitor().countdownEndsAt() > wallIn(0));

        f.p.clock->advance(10'000);
        QVERIFY(monitor().hasAlert());
    }

    // The server's clock runs an hour ahead of the phone's, and the confirmation takes 2 s. An answer
    // whose "serverNow" cannot be read is placed on the phone's clock only through an offset measured
    // from an earlier answer; without one, the server's times would put the contacts' alert and the
    // end an hour late (or, with a server behind, end the alert within minutes).
    void confirmationWithoutAReadableServerTimeNeedsAMeasuredOffset_data()
    {
        QTest::addColumn<bool>("offsetMeasured");
        QTest::addColumn<qint64>("countdownMs");
        QTest::addColumn<qint64>("alertMs");
        // With a measured offset the server's 45 s and 100 s count, without one the phone's 60 s
        // and 7'200 s. The rows give the times from the start of the alert.
        QTest::newRow("offset measured: the server's times") << true << qint64(45'000) << qint64(100'000);
        QTest::newRow("no offset: the local countdown and two hours") << false << qint64(60'000) << qint64(7'200'000);
    }

    void confirmationWithoutAReadableServerTimeNeedsAMeasuredOffset()
    {
        QFETCH(bool, offsetMeasured);
        QFETCH(qint64, countdownMs);
        QFETCH(qint64, alertMs);
        // The status asked for at the start is where the offset comes from. Refusing it leaves the
        // monitor with nothing to convert the server's times by.
        if (!offsetMeasured)
            f.refuse(sosStatusFunction, BackendCode::Unavailable);
        constexpr qint64 answerMs = 2'000;
        QVariantMap answer = confirmation(45'000, 100'000);
        // A text in place of the number: the key is there, but no time can be read from it. The
        // other two times stay valid, so only the missing reference decides the case.
        answer.insert(QStringLiteral("serverNow"), QStringLiteral("soon"));
        f.p.functions->setHandler(trigger, LocalFunctions::Handler([answer](QVariantMap, CallContext) {
                                      return answerAfter(answerMs, answer);
                                  }));
        f.begin(Mode::alert);
        f.p.clock->advance(answerMs);
        QCOMPARE(monitor().delivery(), QStringLiteral("CONFIRMED"));
        // The answer's times were built before its 2 s on the way, so that span is already gone
        // from the countdown: 43 s are left with the offset, 58 s without it.
        QCOMPARE(monitor().countdownEndsAt(), wallIn(countdownMs - answerMs));

        f.p.clock->advance(alertMs - answerMs - 1'000);
        QVERIFY(monitor().hasAlert());
        f.p.clock->advance(1'000);
        QVERIFY(!monitor().hasAlert());
    }

    void positionGoesOutAtMostEveryFifteenSecondsWhileActive()
    {
        confirmFromNowOn();
        auto times = f.recordCallTimes(updateLocation, [](const QVariantMap &) {
            return QVariant(QVariantMap{{QStringLiteral("active"), true}});
        });
        f.begin(Mode::alert);
        // A position arrives every second for 50 s, far more often than is sent. Sends fall at 1,
        // 16, 31 and 46 s; the next would come at 61 s.
        for (int second = 0; second < 50; ++second) {
            f.pushFix(12);
            f.p.clock->advance(1'000);
        }
        QCOMPARE(*times, (QList<qint64>{1'000, 16'000, 31'000, 46'000}));
        const QVariantMap sent = f.callsTo(updateLocation).first().data;
        QCOMPARE(sent.value(QStringLiteral("incidentId")).toString(), QStringLiteral("inc1"));
        const QVariantMap position = sent.value(QStringLiteral("location")).toMap();
        QCOMPARE(position.value(QStringLiteral("accuracy")).toDouble(), 12.0);
        // On the server's clock.
        QCOMPARE(position.value(QStringLiteral("capturedAt")).toDouble(),
                 double(f.p.clock->nowMs() - 50'000 + MonitorFixture::serverAheadMs));
    }

    void positionWaitsForAUsableFix()
    {
        confirmFromNowOn();
        auto times = f.recordCallTimes(updateLocation, [](const QVariantMap &) {
            return QVariant(QVariantMap{{QStringLiteral("active"), true}});
        });
        f.begin(Mode::alert);
        // An accuracy of 250 m is rejected and 200 m is still accepted. The rejected position does
        // not use up the sending slot either: the usable one, pushed at 10 s, goes out with the
        // next tick at 11 s.
        f.pushFix(250); // ignored: too inaccurate
        f.p.clock->advance(10'000);
        QVERIFY(times->isEmpty());
        f.pushFix(200);
        f.p.clock->advance(1'000);
        QCOMPARE(*times, QList<qint64>{11'000});
    }

    // Belongs to the test of the same name further down. Qt pairs a data function with its test by
    // the _data suffix, so the tests between them do not matter.
    void positionAnswerWithoutActiveEndsTheAlert_data()
    {
        QTest::addColumn<QVariantMap>("answer");
        QTest::newRow("active false") << QVariantMap{{QStringLiteral("active"), false}};
    }

    // A broken answer is a failed update, not the server's word that the alert is over.
    void brokenPositionAnswerKeepsTheAlert_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::newRow("active missing") << QVariant(QVariantMap());
        QTest::newRow("active as text") << QVariant(QVariantMap{{QStringLiteral("active"), QStringLiteral("false")}});
        QTest::newRow("active as number") << QVariant(QVariantMap{{QStringLiteral("active"), 0}});
        // The inner dictionary does say active false. It counts only as the answer itself, not
        // when wrapped in a list.
        QTest::newRow("a list") << QVariant(QVariantList{QVariantMap{{QStringLiteral("active"), false}}});
    }

    void brokenPositionAnswerKeepsTheAlert()
    {
        QFETCH(QVariant, answer);
        confirmFromNowOn();
        auto times = f.recordCallTimes(updateLocation, [answer](const QVariantMap &) { return answer; });
        f.begin(Mode::alert);
        for (int second = 0; second < 20; ++second) {
            f.pushFix();
            f.p.clock->advance(1'000);
        }
        QVERIFY(monitor().hasAlert());
        QCOMPARE(monitor().delivery(), QStringLiteral("CONFIRMED"));
        // A broken answer uses up its slot as a good one would: the next attempt comes 15 s later,
        // at 16 s, although a new position arrives every second.
        QCOMPARE(*times, (QList<qint64>{1'000, 16'000}));
    }

    // The server ended the alert: it ends here as a cancelled one does, not frozen on its countdown.
    void positionAnswerWithoutActiveEndsTheAlert()
    {
        QFETCH(QVariantMap, answer);
        confirmFromNowOn();
        f.answer(updateLocation, [answer](const QVariantMap &) { return QVariant(answer); });
        f.begin(Mode::alert);
        f.pushFix();
        f.p.clock->advance(1'000);
        QCOMPARE(monitor().delivery(), QString());
        QVERIFY(!monitor().countdownEndsAt().isValid());
        QCOMPARE(monitor().status(), endedText());
        verifyNothingRuns();
        // No sleep or tick may be left on the clock. Something that still waited there could wake
        // later and work on an alert that is over.
        QCOMPARE(f.p.clock->pendingCount(), 0);
    }

    void positionAnswerWithoutActiveKeepsTheRideRunning()
    {
        confirmFromNowOn();
        f.answer(updateLocation, [](const QVariantMap &) { return QVariant(QVariantMap{{QStringLiteral("active"), false}}); });
        // The ride starts first and the alert on top of it. When the server ends the alert, only
        // the alert's part may stop; the tick and the sensors still belong to the ride.
        f.begin(Mode::ride);
        f.begin(Mode::alert);
        f.pushFix();
        f.p.clock->advance(1'000);
        QVERIFY(!monitor().hasAlert());
        QCOMPARE(monitor().status(), endedText());
        QVERIFY(monitor().rideActive());
        QVERIFY(monitor().isTicking());
        QVERIFY(monitor().sensorsRunning());
    }

    void aNewAlertHasItsOwnPositionSlot()
    {
        confirmFromNowOn();
        auto times = f.recordCallTimes(updateLocation, [](const QVariantMap &) {
            return QVariant(QVariantMap{{QStringLiteral("active"), true}});
        });
        f.begin(Mode::alert);
        f.pushFix();
        f.p.clock->advance(5'000);
        awaitTask(monitor().cancelAlert());
        f.begin(Mode::alert);
        f.pushFix();
        f.p.clock->advance(1'000);
        // The first alert sent at 1 s, so its next slot would be at 16 s. The second alert starts
        // at 5 s and sends at 6 s, which shows that it did not inherit the wait.
        QCOMPARE(*times, (QList<qint64>{1'000, 6'000}));
    }

    // A fall alert calls the contacts: the administration's switch alone is not enough.
    void fallWithoutTheRidersOptInRaisesNoAlert()
    {
        f.refuse(trigger, BackendCode::Unavailable);
        // Set before the ride begins, because the ride has to start with this setting. As no alert
        // comes, the helper runs through its whole 35 s after the impact.
        f.status.insert(QStringLiteral("fallDetectionOptIn"), false);
        rideAndFall();
        QVERIFY(!monitor().hasAlert());
        QVERIFY(f.callsTo(trigger).isEmpty());
    }

    void manualSosRefusedAtOnceLeavesNothingRunning()
    {
        f.refuse(trigger, BackendCode::PermissionDenied);
        f.begin(Mode::alert);
        QVERIFY(monitor().status().startsWith(QStringLiteral("SOS could not be triggered")));
        verifyNothingRuns();
        // The refusal arrives during begin, before the test advances the clock. The start must
        // notice that and must not set up timers, sound or sensors for an alert that is already
        // over.
        QCOMPARE(f.p.clock->pendingCount(), 0);
    }

    void iAmSafeDuringTheLocationPromptRaisesNoNewSos()
    {
        f.refuse(trigger, BackendCode::Unavailable);
        f.p.location->presetAuthorization(LocationService::Authorization::NotDetermined);
        f.p.location->setPromptAnswer(std::nullopt);
        f.begin(Mode::alert);
        QVERIFY(monitor().hasAlert());
        QVERIFY(f.p.location->isPromptOpen());
        // The server is slow to answer the stop: the prompt is answered meanwhile.
        f.p.functions->setHandler(sosStatusFunction, LocalFunctions::Handler([this](QVariantMap, CallContext) {
                                      return answerAfter(5'000, QVariantMap{{QStringLiteral("serverNow"), f.serverNow()}});
                                  }));
        TaskProbe<void> cancel(monitor().cancelAlert());
        // Counted after the cancel, so only triggers sent from then on would change it. The start
        // that was waiting for the prompt continues while the stop is still under way and must
        // find that its alert is gone.
        const qsizetype attempts = f.callsTo(trigger).size();

        f.p.location->answerOpenPrompt(LocationService::Authorization::AuthorizedWhenInUse);
        f.p.clock->advance(10'000);
        QVERIFY(cancel.isDone());
        QCOMPARE(f.callsTo(trigger).size(), attempts);
        QCOMPARE(monitor().status(), endedText());
        verifyNothingRuns();
    }

    // The first trigger is still on its way when the rider is safe; it then creates the incident and
    // its answer is lost. The stop waits for it and ends what it created.
    void iAmSafeWhileATriggerIsOnItsWayStopsWhatItCreated()
    {
        auto server = std::make_shared<ServerIncidents>();
        listIncidentsOf(server);
        f.p.functions->setHandler(trigger, LocalFunctions::Handler([server](QVariantMap, CallContext) {
                                      return createThenLoseAnswer(server, 3'000);
                                  }));
        f.begin(Mode::alert);
        // The trigger needs 3 s and the rider cancels after 1 s. On the device the alert ends at
        // once, but the task stays open until the trigger has failed at 3 s. Only then does the
        // status list "inc1", which the stop can name.
        f.p.clock->advance(1'000);
        TaskProbe<void> cancel(monitor().cancelAlert());
        QVERIFY(!monitor().hasAlert());
        QCOMPARE(monitor().status(), QStringLiteral("Ending safety alert …"));

        f.p.clock->advance(2'000);
        QVERIFY(cancel.isDone());
        QCOMPARE(server->created, 1);
        QVERIFY(server->active.isEmpty());
        QCOMPARE(monitor().status(), endedText());
        // The lost answer came as Unavailable, which normally leads to another attempt. A minute
        // without one shows that the cancelled alert no longer retries and creates no second
        // incident.
        f.p.clock->advance(60'000);
        QCOMPARE(f.callsTo(trigger).size(), 1);
    }

    // The server refused to stop: an older, slower lookup must not turn that into "ended".
    void aRefusedStopIsNeverDowngradedToEnded()
    {
        f.p.functions->setHandler(trigger, LocalFunctions::Handler([](QVariantMap, CallContext) {
                                      return answerAfter(3'000, QVariantMap{{QStringLiteral("incidentId"), QStringLiteral("late1")}});
                                  }));
        f.p.functions->setHandler(sosStatusFunction, LocalFunctions::Handler([](QVariantMap, CallContext) {
                                      return answerAfter(5'000, QVariantMap());
                                  }));
        f.refuse(stopAlert, BackendCode::FailedPrecondition);
        f.begin(Mode::alert);
        // The cancel comes at 1 s, the trigger's answer with "late1" at 3 s, and the stop for it
        // is refused. A lookup takes 5 s and brings an empty status. The 20 s give all of them
        // time to finish, so the line checked is the last word.
        f.p.clock->advance(1'000);
        TaskProbe<void> cancel(monitor().cancelAlert());
        f.p.clock->advance(20'000);
        QVERIFY(cancel.isDone());
        QVERIFY(monitor().status().startsWith(QStringLiteral("Ended locally, but the server refused to stop it")));
    }

    void unreadableIncidentInTheStatusIsNoProofOfAnEnd_data()
    {
        QTest::addColumn<QVariant>("incident");
        // The first five rows put something under "incident" that cannot be read as one. Treating
        // them as "none listed" would tell the rider that the alert has ended while it may still
        // run. The invalid variant of the last row stands for a whole status without "serverNow".
        QTest::newRow("a list") << QVariant(QVariantList{QStringLiteral("inc1")});
        QTest::newRow("a text") << QVariant(QStringLiteral("inc1"));
        QTest::newRow("no id") << QVariant(QVariantMap{{QStringLiteral("dispatchAt"), 1.0}});
        QTest::newRow("id as a number") << QVariant(QVariantMap{{QStringLiteral("id"), 7}});
        QTest::newRow("empty id") << QVariant(QVariantMap{{QStringLiteral("id"), QString()}});
        QTest::newRow("a status without its time") << QVariant();
    }

    void unreadableIncidentInTheStatusIsNoProofOfAnEnd()
    {
        QFETCH(QVariant, incident);
        f.refuse(trigger, BackendCode::Unavailable);
        f.begin(Mode::alert);
        if (incident.isValid())
            f.status.insert(QStringLiteral("incident"), incident);
        else
            f.answer(sosStatusFunction, [](const QVariantMap &) { return QVariant(QVariantMap{{QStringLiteral("enabled"), true}}); });
        // The start has already asked for the status once to learn the server's time, so only the
        // lookups after this point belong to the stop.
        const qsizetype lookupsBefore = f.callsTo(sosStatusFunction).size();
        TaskProbe<void> cancel(monitor().cancelAlert());
        f.p.clock->advance(38'000);
        QVERIFY(cancel.isDone());
        // Each of the six stop attempts looks again, because a later status might be readable. The
        // waits are those of an unreachable server, 38 s in all, and the closing line is the same.
        QCOMPARE(f.callsTo(sosStatusFunction).size() - lookupsBefore, 6);
        QCOMPARE(monitor().status(), unreachableText());
    }

    void iAmSafeAgainRetriesTheStopThatDidNotGoThrough()
    {
        confirmFromNowOn();
        f.begin(Mode::alert);
        f.refuse(stopAlert, BackendCode::Unavailable);
        TaskProbe<void> first(monitor().cancelAlert());
        // The six attempts with their waits take 38 s. The monitor keeps the incident id after
        // giving up, which is what makes the next tap able to send a stop without a lookup.
        f.p.clock->advance(38'000);
        QVERIFY(first.isDone());
        QCOMPARE(monitor().status(), unreachableText());

        f.answer(stopAlert, [](const QVariantMap &) { return QVariant(QVariantMap()); });
        TaskProbe<void> second(monitor().cancelAlert());
        QVERIFY(second.isDone());
        // Six calls from the first tap and one from the second. The seventh succeeds and settles
        // the matter, so the third tap adds none.
        QCOMPARE(f.callsTo(stopAlert).size(), 7);
        QCOMPARE(f.callsTo(stopAlert).last().data.value(QStringLiteral("incidentId")).toString(), QStringLiteral("inc1"));
        QCOMPARE(monitor().status(), endedText());
        // Settled: a third tap has nothing left to send.
        awaitTask(monitor().cancelAlert());
        QCOMPARE(f.callsTo(stopAlert).size(), 7);
    }

    // An earlier attempt created the incident but its answer was lost; the retry is refused because
    // the incident exists. The alert takes that incident instead of giving up.
    void aRefusedRetryAdoptsTheIncidentAnEarlierAttemptCreated()
    {
        auto server = std::make_shared<ServerIncidents>();
        listIncidentsOf(server);
        // The handler acts as a server that allows one running incident: the first attempt creates
        // it and loses the answer, every later one is refused with FailedPrecondition because it
        // exists.
        f.p.functions->setHandler(trigger, LocalFunctions::Handler([server](QVariantMap, CallContext) {
                                      if (server->active.isEmpty())
                                          return createThenLoseAnswer(server, 0);
                                      return throwAfter(0, BackendCode::FailedPrecondition);
                                  }));
        f.begin(Mode::alert);
        f.p.clock->advance(2'000);
        // Attempts at 0 and 2 s. FailedPrecondition would normally end the alert, but the status
        // now lists the incident, and the alert continues under its id.
        QCOMPARE(f.callsTo(trigger).size(), 2);
        QVERIFY(monitor().hasAlert());
        QCOMPARE(monitor().delivery(), QStringLiteral("CONFIRMED"));
        QCOMPARE(monitor().incidentId(), std::optional<QString>(server->active));
        QCOMPARE(monitor().status(),
                 QStringLiteral("SOS registered on the server – contacts are notified after the countdown."));
    }

    // Refused as well, the lookup proves nothing: the SOS keeps trying until the server names it.
    void aRefusedLookupAfterARefusedRetryKeepsTheSosGoing()
    {
        auto server = std::make_shared<ServerIncidents>();
        server->active = QStringLiteral("inc1");
        f.refuse(trigger, BackendCode::FailedPrecondition);
        f.refuse(sosStatusFunction, BackendCode::PermissionDenied);
        f.begin(Mode::alert);
        QVERIFY(monitor().hasAlert());
        QCOMPARE(monitor().delivery(), QStringLiteral("RETRYING"));

        // Only the status and the stop are scripted anew; the trigger stays refused. The attempt
        // at 2 s therefore fails again, and the confirmation can come only from the lookup after
        // it.
        listIncidentsOf(server);
        f.p.clock->advance(2'000);
        QCOMPARE(monitor().delivery(), QStringLiteral("CONFIRMED"));
        QCOMPARE(monitor().incidentId(), std::optional<QString>(QStringLiteral("inc1")));
    }

    // Numbers beyond any clock are range-checked before they are converted: the device clock stays.
    void absurdServerTimeLeavesPositionsOnTheDeviceClock()
    {
        confirmFromNowOn();
        f.answer(updateLocation, [](const QVariantMap &) { return QVariant(QVariantMap{{QStringLiteral("active"), true}}); });
        f.answer(sosStatusFunction, [](const QVariantMap &) { return QVariant(QVariantMap{{QStringLiteral("serverNow"), 1e300}}); });
        f.begin(Mode::alert);
        f.pushFix(12);
        f.p.clock->advance(1'000);
        const QVariantMap position = f.callsTo(updateLocation).first().data.value(QStringLiteral("location")).toMap();
        // The expected value is the phone's time of capture, one second ago, with nothing added.
        // In the test with a readable server time, the same field carries the server's lead.
        QCOMPARE(position.value(QStringLiteral("capturedAt")).toDouble(), double(f.p.clock->nowMs() - 1'000));
    }

    void fixWithATimeNoClockCanHoldIsIgnored()
    {
        f.refuse(trigger, BackendCode::Unavailable);
        f.begin(Mode::alert);
        LocationFix fix = f.p.location->fixNow(52.52, 13.405, 10, 0);
        // With the smallest qint64, computing an age or adding an offset would overflow. Such a
        // position has to be dropped before any arithmetic on its time.
        fix.timestampMs = std::numeric_limits<qint64>::min();
        f.p.location->pushFix(fix);
        f.p.clock->advance(2'000);
        // The second trigger at 2 s is the one to look at: it went out after the position was
        // pushed and would carry "location" if the position had been accepted.
        QCOMPARE(f.callsTo(trigger).size(), 2);
        QVERIFY(!f.callsTo(trigger).last().data.contains(QStringLiteral("location")));
    }

    void expiryKeepsSayingTheServerHasNotEndedTheAlert()
    {
        confirmWith(confirmation(45'000, 100'000));
        // The alert ends at 100 s by the server's own end, and the stop sent then is refused. The
        // plain "expired" line must not cover that up.
        f.refuse(stopAlert, BackendCode::PermissionDenied);
        f.begin(Mode::alert);
        f.p.clock->advance(100'000);
        QVERIFY(!monitor().hasAlert());
        QVERIFY(monitor().status().startsWith(QStringLiteral("Ended locally, but the server refused to stop it")));
    }

    void failedPositionUpdateKeepsTheAlertAndWaitsForTheNextSlot()
    {
        confirmFromNowOn();
        f.refuse(updateLocation, BackendCode::Unavailable);
        f.begin(Mode::alert);
        f.pushFix();
        f.p.clock->advance(15'000);
        QVERIFY(monitor().hasAlert());
        // The failed update went out at 1 s. Its slot lasts until 16 s, so at 15 s there is still
        // one call: a failure is not retried early, and it says nothing about the alert itself.
        QCOMPARE(f.callsTo(updateLocation).size(), 1);
    }

    void iAmSafeStopsTheConfirmedIncident()
    {
        confirmFromNowOn();
        f.begin(Mode::alert);
        TaskProbe<void> cancel(monitor().cancelAlert());
        // The stop is answered without delay and the task is done without the clock being
        // advanced. No sleep may come before the first attempt.
        QVERIFY(cancel.isDone());
        QVERIFY(!monitor().hasAlert());
        QVERIFY(!CountdownAudio::shared().isPlaying(CountdownAudio::callerKey));
        QVERIFY(f.p.notifications->delivered().isEmpty());
        // Ending the alert is reported to the relay as a cancel. That is counted apart from the
        // withdrawal that follows a confirmation by the server.
        QCOMPARE(f.relay->cancels, 1);
        QCOMPARE(f.callsTo(stopAlert).size(), 1);
        QCOMPARE(f.callsTo(stopAlert).first().data.value(QStringLiteral("incidentId")).toString(), QStringLiteral("inc1"));
        QCOMPARE(monitor().status(), QStringLiteral("Safety alert ended."));
        // Nothing else ran: everything stopped.
        QCOMPARE(f.p.clock->pendingCount(), 0);
    }

    void iAmSafeBeforeConfirmationLooksTheIncidentUp_data()
    {
        QTest::addColumn<QVariantMap>("incident");
        QTest::addColumn<QString>("stopped");
        // An empty dictionary under "incident" means that none runs, so the alert counts as ended
        // without a stop. It differs from a dictionary that has content but no usable id, which
        // proves nothing.
        QTest::newRow("none listed") << QVariantMap() << QString();
        QTest::newRow("listed") << QVariantMap{{QStringLiteral("id"), QStringLiteral("inc7")}} << QStringLiteral("inc7");
    }

    void iAmSafeBeforeConfirmationLooksTheIncidentUp()
    {
        QFETCH(QVariantMap, incident);
        QFETCH(QString, stopped);
        f.refuse(trigger, BackendCode::Unavailable);
        f.begin(Mode::alert);
        f.status.insert(QStringLiteral("incident"), incident);
        TaskProbe<void> cancel(monitor().cancelAlert());
        QVERIFY(cancel.isDone());
        QCOMPARE(f.callsTo(stopAlert).size(), stopped.isEmpty() ? 0 : 1);
        if (!stopped.isEmpty())
            QCOMPARE(f.callsTo(stopAlert).first().data.value(QStringLiteral("incidentId")).toString(), stopped);
        QCOMPARE(monitor().status(), QStringLiteral("Safety alert ended."));
        const qsizetype attempts = f.callsTo(trigger).size();
        // The trigger was in its retry phase when the rider cancelled. At that pace 30 s would
        // have held several attempts, so an unchanged count shows that the retries ended with the
        // alert.
        f.p.clock->advance(30'000);
        QCOMPARE(f.callsTo(trigger).size(), attempts);
    }

    void iAmSafeWithoutConnectionTriesSixTimesThenSaysSo()
    {
        confirmFromNowOn();
        f.begin(Mode::alert);
        auto times = f.recordCallTimes(stopAlert, [](const QVariantMap &) -> QVariant {
            throw BackendError(ErrorDomain::functions, BackendCode::Unavailable, QStringLiteral("offline"));
        });
        // Moves the cancel away from the start, so that the recorded times show the waits counted
        // from the tap at 3 s.
        f.p.clock->advance(3'000);
        TaskProbe<void> cancel(monitor().cancelAlert());
        QVERIFY(!monitor().hasAlert());
        QCOMPARE(monitor().status(), QStringLiteral("Ending safety alert …"));
        // Between the six attempts lie 2 + 4 + 8 + 8 + 8 = 30 s, and a last wait of 8 s follows
        // the sixth, 38 s in all. One millisecond earlier the task must still be open.
        f.p.clock->advance(37'999);
        QVERIFY(!cancel.isDone());
        f.p.clock->advance(1);
        QVERIFY(cancel.isDone());
        QCOMPARE(*times, (QList<qint64>{3'000, 5'000, 9'000, 17'000, 25'000, 33'000}));
        QCOMPARE(monitor().status(),
                 QStringLiteral("Ended locally, but the server could not be reached. Please tap I am safe again."));
    }

    void iAmSafeRefusedByTheServerIsNotReportedAsEnded()
    {
        confirmFromNowOn();
        f.begin(Mode::alert);
        f.refuse(stopAlert, BackendCode::PermissionDenied);
        TaskProbe<void> cancel(monitor().cancelAlert());
        QVERIFY(cancel.isDone());
        // A refusal is final for the stop as well, so there is one call and no wait. The server's
        // message is appended to the line, which says plainly that the alert still runs there.
        QCOMPARE(f.callsTo(stopAlert).size(), 1);
        QVERIFY(!monitor().hasAlert());
        QCOMPARE(monitor().status(), QStringLiteral("Ended locally, but the server refused to stop it: the safety "
                                                    "alert has NOT been ended on the server. refused by the server"));
    }

    void iAmSafeWithNothingLeftOnlyClearsLocally()
    {
        // No alert was started and nothing is left to stop. Not even a status lookup may go out,
        // hence the check on all recorded calls and not only on the stop.
        TaskProbe<void> cancel(monitor().cancelAlert());
        QVERIFY(cancel.isDone());
        QVERIFY(f.p.functions->calls().isEmpty());
        QCOMPARE(monitor().status(), QString());
    }

    void lateConfirmationAfterIAmSafeStopsTheIncident()
    {
        f.p.functions->setHandler(trigger, LocalFunctions::Handler([](QVariantMap, CallContext) {
                                      return answerAfter(3'000, QVariantMap{{QStringLiteral("incidentId"), QStringLiteral("late1")}});
                                  }));
        f.begin(Mode::alert);
        f.p.clock->advance(1'000);
        TaskProbe<void> cancel(monitor().cancelAlert());
        // The stop waits for the trigger on its way instead of looking up a list it is not on yet.
        QVERIFY(!cancel.isDone());
        QVERIFY(f.callsTo(stopAlert).isEmpty());
        QCOMPARE(f.callsTo(sosStatusFunction).size(), 1); // the server time at the start only

        // The trigger's answer arrives at 3 s and names "late1". It must not revive the alert that
        // was cancelled; its id is used for the stop and nothing else.
        f.p.clock->advance(2'000);
        QVERIFY(cancel.isDone());
        QCOMPARE(monitor().status(), QStringLiteral("Safety alert ended."));
        QCOMPARE(f.callsTo(stopAlert).size(), 1);
        QCOMPARE(f.callsTo(stopAlert).first().data.value(QStringLiteral("incidentId")).toString(), QStringLiteral("late1"));
        QVERIFY(!monitor().hasAlert());
        QCOMPARE(monitor().delivery(), QString());
    }

    void lateConfirmationThatCannotBeStoppedIsNeverReportedAsEnded()
    {
        f.p.functions->setHandler(trigger, LocalFunctions::Handler([](QVariantMap, CallContext) {
                                      return answerAfter(3'000, QVariantMap{{QStringLiteral("incidentId"), QStringLiteral("late1")}});
                                  }));
        f.begin(Mode::alert);
        f.p.clock->advance(1'000);
        TaskProbe<void> cancel(monitor().cancelAlert());
        QCOMPARE(monitor().status(), QStringLiteral("Ending safety alert …"));
        // Set while the stop still waits for the trigger. The status says "Ending" until the
        // incident is known, and the refusal then has to replace it; "ended" would be untrue at
        // any point here.
        f.refuse(stopAlert, BackendCode::FailedPrecondition);
        f.p.clock->advance(2'000);
        QVERIFY(monitor().status().startsWith(QStringLiteral("Ended locally, but the server refused to stop it")));
    }

    void lateConfirmationIsLeftAloneWhenANewAlertRuns()
    {
        f.p.functions->setHandler(trigger, LocalFunctions::Handler([](QVariantMap, CallContext) {
                                      return answerAfter(3'000, QVariantMap{{QStringLiteral("incidentId"), QStringLiteral("late1")}});
                                  }));
        f.begin(Mode::alert);
        f.p.clock->advance(1'000);
        TaskProbe<void> cancel(monitor().cancelAlert());
        // The second alert starts at 1 s while the first trigger is still on its way until 3 s.
        // The rider is in need again, so the pending cancel must not stop an incident on the
        // server when the first answer arrives.
        f.begin(Mode::alert);
        f.p.clock->advance(2'000);
        QVERIFY(f.callsTo(stopAlert).isEmpty());
        // The new alert's own confirmation arrives a second later and counts.
        f.p.clock->advance(1'000);
        QCOMPARE(monitor().delivery(), QStringLiteral("CONFIRMED"));
        QCOMPARE(monitor().incidentId(), std::optional<QString>(QStringLiteral("late1")));
    }

    void signOutEndsTheAlertOnTheDeviceWithoutAStop()
    {
        confirmFromNowOn();
        f.begin(Mode::alert);
        f.p.auth->signOut();
        f.p.clock->advance(1'000);
        QVERIFY(!monitor().hasAlert());
        QVERIFY(!CountdownAudio::shared().isPlaying(CountdownAudio::callerKey));
        QVERIFY(f.callsTo(stopAlert).isEmpty());
        QCOMPARE(f.p.clock->pendingCount(), 0);
    }

    // "Location sharing active" or "Safety alert ended" speaks of the rider's own alert: after a
    // sign-out nobody reads it, neither the same rider back after the alert ended nor the next
    // account on the device.
    void noStatusLineOutlivesItsAccount_data()
    {
        QTest::addColumn<bool>("endedFirst");
        QTest::addColumn<QString>("nextEmail");
        QTest::newRow("running alert, signed out") << false << QString();
        QTest::newRow("ended alert, the same rider again") << true << QStringLiteral("rider@example.com");
        QTest::newRow("running alert, another rider") << false << QStringLiteral("contact@example.com");
        QTest::newRow("ended alert, another rider") << true << QStringLiteral("contact@example.com");
    }

    void noStatusLineOutlivesItsAccount()
    {
        QFETCH(bool, endedFirst);
        QFETCH(QString, nextEmail);
        confirmFromNowOn();
        // The other account is created before the alert starts, because signing in as someone else
        // during the alert would already suspend it. The empty address stands for nobody signing
        // in at all.
        if (!nextEmail.isEmpty() && nextEmail != QStringLiteral("rider@example.com")) {
            f.p.auth->signOut();
            f.signIn(nextEmail);
            f.p.auth->signOut();
            awaitTask(f.p.auth->signInWithPassword(QStringLiteral("rider@example.com"), QStringLiteral("secret-123")));
        }
        f.begin(Mode::alert);
        // One second past the countdown, so the line speaks of active location sharing. The test
        // needs a text that would be wrong under another account.
        f.p.clock->advance(61'000);
        QCOMPARE(monitor().status(),
                 QStringLiteral("Location sharing active – check email submission status in the app."));
        if (endedFirst) {
            awaitTask(monitor().cancelAlert());
            QCOMPARE(monitor().status(), endedText());
            QCOMPARE(monitor().alertStop(), QStringLiteral("ENDED"));
        }

        f.p.auth->signOut();
        if (!nextEmail.isEmpty())
            awaitTask(f.p.auth->signInWithPassword(nextEmail, QStringLiteral("secret-123")));
        f.p.clock->advance(2'000);
        QVERIFY(!monitor().hasAlert());
        QCOMPARE(monitor().status(), QString());
        QCOMPARE(monitor().alertStop(), QString());
    }

    // The server keeps an alert whose rider signed out; back on this phone, the rider's position
    // goes to the contacts again and the countdown, if it still runs, goes on where it was.
    void aRunningAlertResumesWhenItsRiderSignsInAgain_data()
    {
        QTest::addColumn<qint64>("signOutAfterMs");
        QTest::addColumn<qint64>("awayMs");
        QTest::addColumn<qint64>("countdownLeftMs"); // after the sign-in; 0: over
        // The countdown goes on while the rider is away: 60 s less 10 s before and 5 s after the
        // sign-out leave 45 s. In the last row 10 s and 55 s make 65 s, so it is over by the time
        // of the sign-in.
        QTest::newRow("dispatched") << qint64(61'000) << qint64(60'000) << qint64(0);
        QTest::newRow("counting down") << qint64(10'000) << qint64(5'000) << qint64(45'000);
        QTest::newRow("countdown ran out while away") << qint64(10'000) << qint64(55'000) << qint64(0);
    }

    void aRunningAlertResumesWhenItsRiderSignsInAgain()
    {
        QFETCH(qint64, signOutAfterMs);
        QFETCH(qint64, awayMs);
        QFETCH(qint64, countdownLeftMs);
        confirmFromNowOn();
        f.answer(updateLocation, [](const QVariantMap &) { return QVariant(QVariantMap{{QStringLiteral("active"), true}}); });
        f.begin(Mode::alert);
        f.p.clock->advance(signOutAfterMs);
        f.p.auth->signOut();
        f.p.clock->advance(awayMs);
        QVERIFY(!monitor().hasAlert());
        QVERIFY(f.p.notifications->delivered().isEmpty());
        // Counted before the sign-in, since updates from before the sign-out may have been
        // recorded. The new latitude further down shows that the one added update carries a fresh
        // position.
        const qsizetype updatesBefore = f.callsTo(updateLocation).size();

        awaitTask(f.p.auth->signInWithPassword(QStringLiteral("rider@example.com"), QStringLiteral("secret-123")));
        QVERIFY(monitor().hasAlert());
        // The alert's notice is back with its rider, as a phone keeps it while the alert runs.
        const QList<LocalNotification> shown = f.p.notifications->delivered();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().identifier, RideSafetyMonitor::notificationId);
        QCOMPARE(monitor().delivery(), QStringLiteral("CONFIRMED"));
        QCOMPARE(monitor().incidentId(), std::optional<QString>(QStringLiteral("inc1")));
        QCOMPARE(monitor().countdownEndsAt().isValid(), countdownLeftMs > 0);
        if (countdownLeftMs > 0) {
            // The end is the original moment, not 60 s from the sign-in. A restarted countdown
            // would delay what the rider sees against what the server does.
            QCOMPARE(monitor().countdownEndsAt(), wallIn(countdownLeftMs));
            QVERIFY(CountdownAudio::shared().isPlaying(CountdownAudio::callerKey));
        }
        f.pushFix(12, 0, 48.21, 16.37);
        f.p.clock->advance(1'000);
        const QList<RecordedCall> updates = f.callsTo(updateLocation);
        QCOMPARE(updates.size(), updatesBefore + 1);
        QCOMPARE(updates.last().data.value(QStringLiteral("incidentId")).toString(), QStringLiteral("inc1"));
        QCOMPARE(updates.last().data.value(QStringLiteral("location")).toMap().value(QStringLiteral("latitude")).toDouble(),
                 48.21);
        // Signing in again resumes the known incident. A second trigger would ask the server for
        // another one.
        QCOMPARE(f.callsTo(trigger).size(), 1);
        f.p.clock->advance(countdownLeftMs);
        QCOMPARE(monitor().status(),
                 QStringLiteral("Location sharing active – check email submission status in the app."));
        // "I am safe" ends it as any alert of this phone.
        awaitTask(monitor().cancelAlert());
        QCOMPARE(f.callsTo(stopAlert).last().data.value(QStringLiteral("incidentId")).toString(), QStringLiteral("inc1"));
        QCOMPARE(monitor().status(), endedText());
        QVERIFY(f.p.notifications->delivered().isEmpty());
    }

    // Another rider on the phone meanwhile neither gets the alert nor sends anything for it; the
    // alert waits for its own rider. One the server never confirmed goes out again.
    void aSuspendedAlertWaitsForItsOwnRider()
    {
        f.refuse(trigger, BackendCode::Unavailable);
        f.begin(Mode::alert);
        f.p.clock->advance(3'000);
        QCOMPARE(monitor().delivery(), QStringLiteral("RETRYING"));
        f.p.auth->signOut();
        const QString next = f.signIn(QStringLiteral("next@example.com"));
        f.p.clock->advance(20'000);
        QVERIFY(!monitor().hasAlert());
        // Compares the account of every recorded call, whatever the function, so a lookup or an
        // update sent by mistake under the other rider's account would fail here too, with the
        // function's name as the message.
        for (const RecordedCall &call : f.p.functions->calls())
            QVERIFY2(call.uid != next, qPrintable(call.name));
        f.p.auth->signOut();

        confirmFromNowOn();
        // The alert has been retrying, so the number of earlier triggers is not the point. Exactly
        // one more has to follow the sign-in, and it must carry the first rider's uid.
        const qsizetype triggersBefore = f.callsTo(trigger).size();
        awaitTask(f.p.auth->signInWithPassword(QStringLiteral("rider@example.com"), QStringLiteral("secret-123")));
        f.p.clock->advance(0);
        QVERIFY(monitor().hasAlert());
        QCOMPARE(f.callsTo(trigger).size(), triggersBefore + 1);
        QCOMPARE(f.callsTo(trigger).last().uid, f.uid);
        QCOMPARE(monitor().delivery(), QStringLiteral("CONFIRMED"));
        // The server hears how long the alert has run: since its start, not since the sign-in.
        QCOMPARE(f.callsTo(trigger).last().data.value(QStringLiteral("localElapsedMs")).toLongLong(), 23'000);
    }

    // The app ends while the alert runs and starts again: the device kept the alert, and the phone
    // shares the position again for the incident the server still lists. Only the server's list
    // ends it, never this phone's clock, and an incident another phone raised is not taken up.
    void aRunningAlertIsTakenUpAgainAfterARestart_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QString>("listed"); // the server's running incident after the restart
        QTest::addColumn<qint64>("clockSetMs"); // the wall clock moved while the app was away
        QTest::addColumn<bool>("runsOn");
        // Rows with the clock set a day forward or back expect the alert to go on: judged by the
        // wall clock, the first would have long expired and the second would not have begun.
        // "inc2" is a running incident, but not the one this phone kept.
        QTest::newRow("listed") << true << QStringLiteral("inc1") << qint64(0) << true;
        QTest::newRow("clock set a day forward") << true << QStringLiteral("inc1") << qint64(86'400'000) << true;
        QTest::newRow("clock set a day back") << true << QStringLiteral("inc1") << qint64(-86'400'000) << true;
        QTest::newRow("the server lists none") << true << QString() << qint64(0) << false;
        QTest::newRow("another phone's incident") << true << QStringLiteral("inc2") << qint64(0) << false;
        QTest::newRow("never confirmed") << false << QStringLiteral("inc1") << qint64(0) << true;
    }

    void aRunningAlertIsTakenUpAgainAfterARestart()
    {
        QFETCH(bool, confirmed);
        QFETCH(QString, listed);
        QFETCH(qint64, clockSetMs);
        QFETCH(bool, runsOn);
        f.answer(updateLocation, [](const QVariantMap &) { return QVariant(QVariantMap{{QStringLiteral("active"), true}}); });
        if (confirmed)
            confirmFromNowOn();
        else
            f.refuse(trigger, BackendCode::Unavailable);
        f.begin(Mode::alert);
        f.p.clock->advance(confirmed ? 61'000 : 3'000);
        QCOMPARE(monitor().delivery(), confirmed ? QStringLiteral("CONFIRMED") : QStringLiteral("RETRYING"));

        // The app ends: nothing of the alert runs on, and what the device kept stays.
        const std::optional<KeptAlert> kept = KeptAlert::load();
        QVERIFY(kept);
        // The kept record holds the incident id only once the server has confirmed it. Without
        // one, the next monitor cannot compare ids and has to send the trigger again.
        QCOMPARE(kept->incident, confirmed ? std::optional<QString>(QStringLiteral("inc1")) : std::nullopt);
        // Ends the first monitor's work so that its ticks and calls do not mix with those of the
        // second. Storing the record again restores what an app that was simply killed would have
        // left.
        monitor().stopLocal();
        kept->store();
        // Only the reading of the wall clock is moved, before the 30 s during which the app is
        // away. The server's time in the status below is read after that.
        f.p.clock->setWallTime(f.p.clock->nowMs() + clockSetMs);
        f.p.clock->advance(30'000);
        if (!listed.isEmpty())
            f.status.insert(QStringLiteral("incident"),
                            QVariantMap{{QStringLiteral("id"), listed},
                                        {QStringLiteral("dispatchAt"), f.serverNow() - 1'000}});
        confirmFromNowOn();
        // Taken just before the new monitor starts. A confirmed alert must add no trigger, an
        // unconfirmed one exactly one.
        const qsizetype triggersBefore = f.callsTo(trigger).size();

        RideSafetyMonitor restarted;
        f.p.clock->advance(0);
        QCOMPARE(restarted.hasAlert(), runsOn);
        QCOMPARE(KeptAlert::load().has_value(), runsOn);
        QCOMPARE(f.p.notifications->delivered().size(), runsOn ? 1 : 0);
        QCOMPARE(f.callsTo(trigger).size(), triggersBefore + (confirmed ? 0 : 1));
        if (!runsOn) {
            QVERIFY(!restarted.isTicking());
            // The phone drops its kept alert without sending a stop. In the row with "inc2" a stop
            // would end an alert that another phone raised.
            QVERIFY(f.callsTo(stopAlert).isEmpty());
            return;
        }
        QCOMPARE(restarted.incidentId(), std::optional<QString>(QStringLiteral("inc1")));
        QCOMPARE(restarted.delivery(), QStringLiteral("CONFIRMED"));
        const qsizetype updatesBefore = f.callsTo(updateLocation).size();
        // A minute passes without a position, so nothing is sent. The one pushed afterwards goes
        // out with the next tick, which makes the count exactly one higher.
        f.p.clock->advance(60'000);
        f.pushFix(12, 0, 48.21, 16.37);
        f.p.clock->advance(1'000);
        QCOMPARE(f.callsTo(updateLocation).size(), updatesBefore + 1);
        QCOMPARE(f.callsTo(updateLocation).last().data.value(QStringLiteral("incidentId")).toString(),
                 QStringLiteral("inc1"));
        awaitTask(restarted.cancelAlert());
        QCOMPARE(f.callsTo(stopAlert).last().data.value(QStringLiteral("incidentId")).toString(), QStringLiteral("inc1"));
        QVERIFY(!KeptAlert::load());
        QVERIFY(f.p.notifications->delivered().isEmpty());
        restarted.stopLocal();
    }

    // A damaged kept alert names nobody. It is said on the terminal at once; the notice that it could
    // not be taken up goes to the rider for whom the server lists a running alert of their own, never
    // to whoever signs in first (a contact without an SOS), and only once, also when the app starts
    // again before that rider signs in.
    void anUnreadableKeptAlertIsToldToTheRiderWhoseAlertRuns_data()
    {
        QTest::addColumn<bool>("restartBeforeTheRider");
        QTest::newRow("the rider signs in in the same run") << false;
        QTest::newRow("the app starts again first") << true;
    }

    void anUnreadableKeptAlertIsToldToTheRiderWhoseAlertRuns()
    {
        QFETCH(bool, restartBeforeTheRider);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("safety-alert.json"));
        auto said = std::make_shared<QStringList>();
        // Points the storage to the given file and collects what is reported about it. Calling it
        // again imitates the next start of the app on the same files.
        const auto start = [&file, said] { keepAlertsIn(file, [said](const QString &line) { said->append(line); }); };
        start();
        {
            QFile damaged(file);
            QVERIFY(damaged.open(QIODevice::WriteOnly));
            damaged.write("{\"uid\": \"rider");
        }
        const QString rider = f.uid;
        f.answer(QStringLiteral("getSafetyStatus"), [this, rider](const QVariantMap &) {
            QVariantMap answer{{QStringLiteral("serverNow"), f.serverNow()}};
            // The incident is listed only while the rider is signed in. For any other account the
            // status is readable and lists none, which must not lead to the notice.
            if (f.p.auth->currentAccount() && f.p.auth->currentAccount()->uid == rider)
                answer.insert(QStringLiteral("incident"), QVariantMap{{QStringLiteral("id"), QStringLiteral("inc1")}});
            return QVariant(answer);
        });
        const auto told = [this] {
            const QList<LocalNotification> shown = f.p.notifications->delivered();
            return std::count_if(shown.cbegin(), shown.cend(), [](const LocalNotification &notice) {
                return notice.identifier == unreadableKeptAlertNotice;
            });
        };
        // The new monitor has to start with nobody signed in, otherwise the rider would be told at
        // once and the contact's sign-in would test nothing.
        f.p.auth->signOut();

        // An optional allows the monitor to be destroyed and built anew within the test, as an end
        // and a new start of the app.
        std::optional<RideSafetyMonitor> restarted;
        restarted.emplace();
        f.p.clock->advance(0);
        QVERIFY(!restarted->hasAlert());
        QVERIFY(!said->isEmpty());
        QCOMPARE(told(), 0);

        const QString contact = f.signIn(QStringLiteral("contact@example.com"));
        f.p.clock->advance(0);
        QVERIFY(f.p.auth->currentAccount() && f.p.auth->currentAccount()->uid == contact);
        QCOMPARE(told(), 0);
        // The contact has signed in and was not told. The debt must still be open after that, or
        // the rider would never hear of it.
        QVERIFY(KeptAlert::unreadAlertUntold());

        f.p.auth->signOut();
        const auto restart = [&] {
            // The old monitor goes before the storage is set up again, so that two of them never
            // work on the same files and accounts.
            restarted.reset();
            start();
            restarted.emplace();
            f.p.clock->advance(0);
        };
        if (restartBeforeTheRider) {
            // The damaged copy was set aside in the run before: only the kept notice remembers.
            restart();
            QVERIFY(!restarted->hasAlert());
            QVERIFY(KeptAlert::unreadAlertUntold());
            awaitTask(f.p.auth->signInWithPassword(QStringLiteral("contact@example.com"), QStringLiteral("secret-123")));
            f.p.clock->advance(0);
            QCOMPARE(told(), 0);
            f.p.auth->signOut();
        }
        awaitTask(f.p.auth->signInWithPassword(QStringLiteral("rider@example.com"), QStringLiteral("secret-123")));
        f.p.clock->advance(0);
        // Exactly one notice, and the open debt is cleared together with it. The steps that follow
        // remove the notice, restart and sign the rider in again to show that it does not return.
        QCOMPARE(told(), 1);
        QVERIFY(!KeptAlert::unreadAlertUntold());

        // Told once, not at every sign-in nor after the next start.
        f.p.notifications->removeDelivered({unreadableKeptAlertNotice});
        f.p.auth->signOut();
        restart();
        QVERIFY(!KeptAlert::unreadAlertUntold());
        awaitTask(f.p.auth->signInWithPassword(QStringLiteral("rider@example.com"), QStringLiteral("secret-123")));
        f.p.clock->advance(0);
        QCOMPARE(told(), 0);
        restarted.reset();
    }

    // Past its two hours the alert has expired on the server too: nothing comes back.
    void anAlertThatExpiredWhileItsRiderWasAwayStaysEnded()
    {
        confirmFromNowOn();
        f.begin(Mode::alert);
        f.p.clock->advance(61'000);
        f.p.auth->signOut();
        // The lifetime is added to the 61 s the alert had already run, so it is well past its end
        // at the sign-in. The status line is not looked at, only that nothing ticks, sends or
        // shows an alert.
        f.p.clock->advance(RideSafetyMonitor::alertLifetimeMs);
        awaitTask(f.p.auth->signInWithPassword(QStringLiteral("rider@example.com"), QStringLiteral("secret-123")));
        f.p.clock->advance(1'000);
        QVERIFY(!monitor().hasAlert());
        QVERIFY(!monitor().isTicking());
        QVERIFY(f.callsTo(updateLocation).isEmpty());
    }

    // Outside a ride the phone lies still, and still it tells where it is: the alert shares that
    // position with nothing pushed by hand.
    void aManualSosSharesTheRestingPosition()
    {
        confirmFromNowOn();
        f.answer(updateLocation, [](const QVariantMap &) { return QVariant(QVariantMap{{QStringLiteral("active"), true}}); });
        LocationTrack::Point rest;
        rest.latitude = 48.2;
        rest.longitude = 16.37;
        rest.horizontalAccuracy = 8;
        // The simulated location service answers requests with this point. No position is pushed,
        // so the alert shares one only if it asks for it.
        f.p.location->answerRequestsWithCurrentPosition(rest);
        f.begin(Mode::alert);
        f.p.clock->advance(1'000);
        const QList<RecordedCall> updates = f.callsTo(updateLocation);
        QCOMPARE(updates.size(), 1);
        const QVariantMap position = updates.first().data.value(QStringLiteral("location")).toMap();
        QCOMPARE(position.value(QStringLiteral("latitude")).toDouble(), 48.2);
        QCOMPARE(position.value(QStringLiteral("accuracy")).toDouble(), 8.0);
    }

    // A fall the rider called off on its countdown reached nobody: the ride's check stops saying
    // it was reported. Once the contacts were alerted, it was.
    void aFallCalledOffIsNoLongerReported_data()
    {
        QTest::addColumn<qint64>("cancelAfterMs");
        QTest::addColumn<bool>("reported");
        // The fall's countdown lasts 30 s. 5 s lie within it, 31 s after it, when the contacts
        // have been alerted and the fall can no longer be taken back.
        QTest::newRow("called off on the countdown") << qint64(5'000) << false;
        QTest::newRow("ended after the contacts were alerted") << qint64(31'000) << true;
    }

    void aFallCalledOffIsNoLongerReported()
    {
        QFETCH(qint64, cancelAfterMs);
        QFETCH(bool, reported);
        confirmWith(confirmation(30'000));
        f.answer(updateLocation, [](const QVariantMap &) { return QVariant(QVariantMap{{QStringLiteral("active"), true}}); });
        rideAndFall();
        QVERIFY(monitor().hasAlert());
        QVERIFY(monitor().countdownIsFall());
        f.p.clock->advance(cancelAfterMs);
        // Holds in both rows while the alert runs. Without this check, the first row would also
        // pass if the fall had never been marked as reported.
        QVERIFY(monitor().rideCheck()->diagnostics.alreadyReported);
        awaitTask(monitor().cancelAlert());
        // Leaves the ride a second to bring its check up to date after the alert has ended. The
        // ride itself must still be active, since only the alert was called off.
        f.p.clock->advance(1'000);
        QVERIFY(monitor().rideActive());
        QCOMPARE(monitor().rideCheck()->diagnostics.alreadyReported, reported);
    }

    void answerForASignedOutRiderIsNeverUsedForTheNextOne()
    {
        f.p.functions->setHandler(trigger, LocalFunctions::Handler([](QVariantMap, CallContext) {
                                      return answerAfter(1'500, QVariantMap{{QStringLiteral("incidentId"), QStringLiteral("old1")}});
                                  }));
        f.begin(Mode::alert);
        f.p.auth->signOut();
        const QString next = f.signIn(QStringLiteral("next@example.com"));
        // The first rider's answer arrives at 1.5 s, when the next one is already signed in. It
        // must neither start an alert for them nor cause a stop or an update under their account.
        f.p.clock->advance(5'000);
        QVERIFY(!monitor().hasAlert());
        QCOMPARE(monitor().delivery(), QString());
        // Nothing was sent on the new rider's account.
        for (const RecordedCall &call : f.p.functions->calls())
            QVERIFY2(call.uid != next, qPrintable(call.name));
    }

    void startForAnotherRiderIsIgnored()
    {
        f.begin(Mode::alert);
        monitor().stopLocal();
        f.p.auth->signOut();
        f.begin(Mode::alert);
        QVERIFY(!monitor().hasAlert());
        // The one recorded trigger belongs to the first start. The second, after the sign-out, may
        // neither show an alert nor send anything.
        QCOMPARE(f.callsTo(trigger).size(), 1);
    }

    void alertNobodyEndsExpiresAfterTwoHours()
    {
        f.refuse(trigger, BackendCode::Unavailable);
        f.begin(Mode::alert);
        // No confirmation arrives in all that time, so the phone's own lifetime of 7'200 s
        // decides. One second before, the alert still runs and still retries.
        f.p.clock->advance(7'199'000);
        QVERIFY(monitor().hasAlert());
        f.p.clock->advance(1'000);
        QVERIFY(!monitor().hasAlert());
        QCOMPARE(monitor().status(), QStringLiteral("Location sharing expired."));
    }

    void tapsOnTheNotificationRaiseTheRequestOncePerTap()
    {
        // The router is shared by the whole process and its count is compared with an absolute 2.
        // A tap raised by another test of this program would therefore upset the result.
        SafetyNotificationRouter &router = SafetyNotificationRouter::shared();
        QSignalSpy changes(&router, &SafetyNotificationRouter::requestChanged);
        // Two taps in a row must not merge into one. The request is a counter and not a flag, so
        // the second tap changes its value and sends the signal again.
        router.notificationTapped();
        router.notificationTapped();
        QCOMPARE(router.request(), 2);
        QCOMPARE(changes.size(), 2);
    }
};

QUILLMERE_TEST_GUILESS_MAIN(SosAlertTest)
#include "tst_sos_alert.moc"
