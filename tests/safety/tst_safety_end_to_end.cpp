// The whole safety chain on one embedded backend and the test clock: a rider with a confirmed
// contact rides a recorded fall, nobody cancels, the contact is alerted and sees the position, and
// the rider's "I am safe" ends the alert for the contact too.

#include "LocalSafetyBackend.h"
#include "TestRunner.h"

#include "SafetyActions.h"
#include "SafetyRules.h"
#include "SosTexts.h"

#include "engine/ReceivedSafetyAlert.h"
#include "engine/RideSafetyMonitor.h"
#include "engine/SafetyViewModel.h"

#include "device/LocalNotificationCenter.h"
#include "sensors/MotionRecording.h"
#include "testing/FakeLocationService.h"
#include "testing/FakeMotionService.h"

#include <QTest>

namespace {

const QString maraEmail = QStringLiteral("mara@example.com");
const QString benEmail = QStringLiteral("ben@example.com");

QString sample(const char *name)
{
    return QStringLiteral(QUILLMERE_SAMPLES "/") + QString::fromLatin1(name);
}

} // namespace

class SafetyEndToEndTest : public QObject
{
    Q_OBJECT

private:
    LocalSafetyBackend b;

    RideSafetyMonitor &monitor() { return RideSafetyMonitor::shared(); }

    // Advances the clock a second at a time until `done` holds; false after `limitSeconds`.
    template<typename Done>
    bool advanceUntil(Done done, int limitSeconds)
    {
        for (int i = 0; i < limitSeconds && !done(); ++i)
            b.p.clock->advance(1000);
        return done();
    }

    QList<LocalSafetyBackend::Push> pushesOf(const QString &type) const
    {
        QList<LocalSafetyBackend::Push> found;
        for (const LocalSafetyBackend::Push &push : *b.pushes) {
            if (push.payload.value(QStringLiteral("type")) == type)
                found.append(push);
        }
        return found;
    }

private Q_SLOTS:
    void init()
    {
        b = LocalSafetyBackend();
        b.setUp();
        b.p.location->presetAuthorization(LocationService::Authorization::AuthorizedAlways);
        b.p.notifications->presetPermission(Notifications::Permission::Authorized);
        // The recorded fall holds raw accelerometer samples only.
        b.p.motion->setDeviceMotionAvailable(false);
    }

    void cleanup()
    {
        if (Platform::isInstalled()) {
            monitor().stopLocal();
            b.p.clock->advance(120'000);
        }
    }

    void aRecordedFallAlertsTheContactUntilTheRiderIsSafe()
    {
        const QString ben = b.rider(benEmail);
        b.rider(maraEmail);
        b.completePass(benEmail);

        // Mara's safety tab loads her status, which switches fall detection on in the monitor.
        SafetyViewModel hub;
        awaitTask(hub.refreshNow());
        QVERIFY(SafetyRules::canStart(hub.safety(), false));
        QVERIFY(monitor().fallDetectionEnabled() && monitor().fallOptIn());

        // She starts a ride and rides the recorded fall.
        TaskProbe<void> started(monitor().begin(RideSafetyMonitor::Mode::ride));
        b.p.clock->advance(0);
        QVERIFY(started.isDone());
        QVERIFY(monitor().rideActive());
        b.p.location->replay(LocationTrack::load(sample("fall-track.csv")));
        b.p.motion->replay(MotionRecording::load(sample("fall-motion.csv")).shiftedTo(double(b.p.clock->uptimeMs()) / 1000.0 + 0.001));

        // The fall raises the 30 s countdown; the server registers the alert at once.
        QVERIFY(advanceUntil([this] { return monitor().hasAlert(); }, 120));
        QVERIFY(monitor().countdownIsFall());
        QVERIFY(monitor().countdownEndsAt().isValid());
        QVERIFY(advanceUntil([this] { return monitor().delivery() == RideSafetyMonitor::deliveryConfirmed; }, 5));
        const QString incidentId = monitor().incidentId().value_or(QString());
        QVERIFY(!incidentId.isEmpty());
        QVERIFY(b.p.functions->callsTo(QStringLiteral("triggerSafetyAlert")).last().data.value(QStringLiteral("automatic")).toBool());
        awaitTask(hub.refreshNow());
        QCOMPARE(SafetyRules::incident(hub.safety()).value(QStringLiteral("id")).toString(), incidentId);

        // Nobody cancels: the contact is alerted once the countdown is over, not before.
        const qint64 dispatchAt = SafetyRules::incident(hub.safety()).value(QStringLiteral("dispatchAt")).toLongLong();
        QVERIFY(pushesOf(QStringLiteral("safety_alert")).isEmpty());
        QVERIFY(advanceUntil([this] { return !pushesOf(QStringLiteral("safety_alert")).isEmpty(); }, 40));
        QVERIFY(b.p.clock->nowMs() >= dispatchAt);
        QCOMPARE(pushesOf(QStringLiteral("safety_alert")).first().recipientUid, ben);
        QCOMPARE(pushesOf(QStringLiteral("safety_alert")).first().payload.value(QStringLiteral("incidentId")).toString(), incidentId);
        QVERIFY(!monitor().countdownEndsAt().isValid());
        // The live position keeps going to the server while the alert runs.
        b.p.clock->advance(20'000);
        QVERIFY(!b.p.functions->callsTo(QStringLiteral("updateSafetyLocation")).isEmpty());

        // Ben, on the same machine, opens the alert and sees Mara's last position.
        b.signIn(benEmail);
        {
            ReceivedSafetyAlert received;
            received.setIncidentId(incidentId);
            received.retry();
            b.p.clock->advance(0);
            QVERIFY(received.hasAnswer());
            QVERIFY(!received.failed());
            QVERIFY(!received.pending());
            QCOMPARE(received.displayName(), QStringLiteral("Mara Lindqvist"));
            QVERIFY(received.mapLink().toString().contains(QStringLiteral("48.209607,16.3738")));
            received.acknowledge();
            b.p.clock->advance(0);
            QVERIFY(received.iAmCaring());
        }

        // Mara is back and taps "I am safe": the incident ends on the server.
        b.signIn(maraEmail);
        SafetyActions actions;
        actions.setVm(&hub);
        awaitTask(hub.refreshNow());
        QCOMPARE(SosTexts::caretakerLine(SafetyRules::incident(hub.safety())), QStringLiteral("Taking care: ben@example.com"));
        awaitTask(actions.cancel());
        b.p.clock->advance(0);
        QVERIFY(SafetyRules::incident(hub.safety()).isEmpty());
        QCOMPARE(pushesOf(QStringLiteral("safety_cancelled")).size(), 1);

        // Ben's sheet now says the alert has ended.
        b.signIn(benEmail);
        ReceivedSafetyAlert ended;
        ended.setIncidentId(incidentId);
        ended.retry();
        b.p.clock->advance(0);
        QVERIFY(ended.failed());
        QVERIFY(!ended.hasAnswer());
    }
};

QUILLMERE_TEST_GUILESS_MAIN(SafetyEndToEndTest)
#include "tst_safety_end_to_end.moc"
