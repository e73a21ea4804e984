#include "LocalSafetyBackend.h"
#include "TestRunner.h"

#include "localserver/LocalRelayFunctions.h"
#include "packet/P256.h"
#include "packet/RelayPacket.h"

#include "backend/DocumentDatabase.h"
#include "backend/database/Query.h"

#include <QCoreApplication>
#include <QTest>

namespace {

const QString incidentContactEmail = QStringLiteral("ben@example.com");
const QString incidentRiderEmail = QStringLiteral("mara@example.com");
constexpr qint64 manualCountdownTestMs = 60'000;

// The rider's live position as her phone sends it, and an older fix that her packet carries.
const RelayLocation livePosition{48.2, 16.37, 8.0, 0};
const RelayLocation packetPosition{47.1, 15.44, 12.0, 0};

QVariantMap positionRequest(const RelayLocation &position)
{
    return {{QStringLiteral("latitude"), position.latitude},
            {QStringLiteral("longitude"), position.longitude},
            {QStringLiteral("accuracy"), position.accuracyMeters}};
}

} // namespace

// A packet that a carrier hands in meets the rider's own incidents on the embedded backend: it comes
// too late for an alert the rider has ended, joins the one that runs, and raises a later alert.
class RelayedIncidentTest : public QObject
{
    Q_OBJECT

private:
    LocalSafetyBackend b;
    QString mara;
    QString carrier;
    // Mara's enrolled device key.
    P256Key device = P256Key::generate();
    QByteArray keyId;
    QByteArray serverKey;

    // Enrols a new device key for Mara, as her phone does after a withdrawal dropped the old one.
    void enrol()
    {
        device = P256Key::generate();
        const QVariantMap answer = awaitTask(b.p.functions->callAs(
                                                 CallContext{mara, incidentRiderEmail, true}, QStringLiteral("registerSafetyRelayKey"),
                                                 {{QStringLiteral("publicKey"), QString::fromLatin1(device.publicX963().toBase64())}}))
                                       .toMap();
        keyId = QByteArray::fromHex(answer.value(QStringLiteral("keyId")).toString().toLatin1());
        serverKey = QByteArray::fromBase64(answer.value(QStringLiteral("serverPublicKey")).toString().toLatin1());
    }

    // What the phone's withdrawal does with the backend: drops the old key, then enrols again.
    void reenrol()
    {
        b.call(QStringLiteral("unregisterSafetyRelayKeys"));
        enrol();
    }

    // Mara's packet made now by a phone clock `clockOffsetMs` ahead of the server's, with a fix taken
    // `fixAgeS` seconds before.
    QByteArray packetNow(qint64 clockOffsetMs = 0, const RelayLocation &position = packetPosition, int fixAgeS = 10) const
    {
        const double createdAt = double(b.p.clock->nowMs() + clockOffsetMs) / 1000.0;
        RelayLocation fix = position;
        fix.capturedAtMs = qint64(createdAt * 1000) - fixAgeS * 1000;
        const P256Key key = device;
        return RelayPacket::build(keyId, createdAt, false, fix, serverKey,
                                  [key](const QByteArray &data) { return key.signRaw(data); }, P256Key::generate());
    }

    QVariantMap handIn(const QByteArray &packet)
    {
        return awaitTask(b.p.functions->callAs(CallContext{carrier, QStringLiteral("carrier@example.com"), true},
                                               QStringLiteral("relaySafetyAlert"),
                                               {{QStringLiteral("packet"), QString::fromLatin1(packet.toBase64())}}))
            .toMap();
    }

    // Mara's phone reaching the backend with her alert `elapsedMs` into its countdown.
    QString triggerOnline(qint64 elapsedMs)
    {
        return b.call(QStringLiteral("triggerSafetyAlert"),
                      {{QStringLiteral("automatic"), false},
                       {QStringLiteral("localElapsedMs"), elapsedMs},
                       {QStringLiteral("location"), positionRequest(livePosition)}})
            .value(QStringLiteral("incidentId"))
            .toString();
    }

    void stop(const QString &incidentId)
    {
        b.call(QStringLiteral("stopSafetyAlert"), {{QStringLiteral("incidentId"), incidentId}});
    }

    // Moves the server's clock, letting the dispatches that fall due run.
    void pass(qint64 ms)
    {
        b.p.clock->advance(ms);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    int alertMails() const
    {
        return int(b.mails->filter(QStringLiteral("(safety-alert) to ") + incidentContactEmail).size());
    }

    QList<DocumentSnapshot> incidents() const
    {
        return awaitTask(b.p.database->getDocuments(Query(CollectionPath(QStringLiteral("safetyIncidents"))))).documents;
    }

    QVariantMap statusIncident() { return b.call(QStringLiteral("getSafetyStatus")).value(QStringLiteral("incident")).toMap(); }

private Q_SLOTS:
    void init()
    {
        b = LocalSafetyBackend();
        b.setUp();
        registerLocalRelayFunctions(*b.p.functions, *b.p.database, *b.p.clock, b.p.auth);
        carrier = b.rider(QStringLiteral("carrier@example.com"));
        b.rider(incidentContactEmail);
        mara = b.rider(incidentRiderEmail);
        b.completePass(incidentContactEmail);
        enrol();
    }

    void anEndedAlertsPacketRaisesNothing_data()
    {
        // Times from the start of the row: when the phone's trigger reached us and how far into its
        // countdown it was sent, when a retry of it reached us (-1: none), when the phone made its
        // packet and when the rider ended the alert.
        QTest::addColumn<qint64>("triggerAtMs");
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<qint64>("retryAtMs");
        QTest::addColumn<qint64>("packetAtMs");
        QTest::addColumn<qint64>("endAtMs");
        QTest::addColumn<int>("mailsOfTheAlert");
        // The phone made its packet when its countdown ran out, before its alert reached us; the
        // contacts were alerted at once.
        QTest::newRow("I am safe 20 s after the alert reached us")
            << qint64(5'000) << manualCountdownTestMs + 5'000 << qint64(-1) << qint64(0) << qint64(25'000) << 1;
        // The request left 2 s before the phone's countdown ran out and took 10 s: the phone made
        // its packet while we still counted down, and the rider cancelled within that.
        QTest::newRow("countdown cancelled")
            << qint64(8'000) << manualCountdownTestMs - 2'000 << qint64(-1) << qint64(0) << qint64(9'000) << 0;
        // The answer to the first trigger was lost; the countdown ran out, and the retry came after.
        QTest::newRow("I am safe after a retried alert")
            << qint64(0) << qint64(10'000) << qint64(52'000) << qint64(50'000) << qint64(72'000) << 1;
    }

    void anEndedAlertsPacketRaisesNothing()
    {
        QFETCH(qint64, triggerAtMs);
        QFETCH(qint64, elapsedMs);
        QFETCH(qint64, retryAtMs);
        QFETCH(qint64, packetAtMs);
        QFETCH(qint64, endAtMs);
        QFETCH(int, mailsOfTheAlert);
        enum Step { trigger, retry, makePacket, end };
        QList<std::pair<qint64, Step>> steps{{triggerAtMs, trigger}, {packetAtMs, makePacket}, {endAtMs, end}};
        if (retryAtMs >= 0)
            steps.append({retryAtMs, retry});
        std::sort(steps.begin(), steps.end());
        qint64 at = 0;
        QString incidentId;
        QByteArray packet;
        for (const auto &[stepAt, step] : steps) {
            pass(stepAt - at);
            at = stepAt;
            if (step == trigger)
                incidentId = triggerOnline(elapsedMs);
            if (step == retry)
                QCOMPARE(triggerOnline(elapsedMs + retryAtMs - triggerAtMs), incidentId);
            if (step == makePacket)
                packet = packetNow();
            if (step == end)
                stop(incidentId);
        }
        QCOMPARE(alertMails(), mailsOfTheAlert);

        pass(120'000);
        const QVariantMap answer = handIn(packet);
        QCOMPARE(answer.value(QStringLiteral("delivered")), QVariant(true));
        QCOMPARE(answer.value(QStringLiteral("duplicate")), QVariant(true));
        QCOMPARE(answer.value(QStringLiteral("incidentId")).toString(), incidentId);
        pass(120'000);
        QCOMPARE(incidents().size(), 1);
        QVERIFY(statusIncident().isEmpty());
        QCOMPARE(alertMails(), mailsOfTheAlert);
        // Recorded as delivered: another carrier's copy is the same late packet.
        QCOMPARE(handIn(packet).value(QStringLiteral("duplicate")), QVariant(true));
        QCOMPARE(incidents().size(), 1);
    }

    void aLaterAlertsPacketIsRaised_data()
    {
        // How far into its countdown the ended alert reached us (at its end: the phone may have made
        // a packet of it), and when the phone, having withdrawn it, enrolled a new key (ms after that
        // alert reached us; 0 keeps the old key); the rider ends it 20 s after it reached us.
        QTest::addColumn<qint64>("endedElapsedMs");
        QTest::addColumn<qint64>("newKeyAtMs");
        QTest::addColumn<qint64>("clockOffsetMs");
        // A new alert begins after "I am safe"; its packet is made when its own countdown runs out.
        QTest::newRow("made after the end") << manualCountdownTestMs << qint64(0) << qint64(0);
        // The packet's time lies before the end on a phone clock 90 s behind ours.
        QTest::newRow("by a key enrolled after the end, on a clock behind ours")
            << manualCountdownTestMs << qint64(22'000) << qint64(-90'000);
        QTest::newRow("by a key enrolled while the end was on its way, on a clock behind ours")
            << manualCountdownTestMs << qint64(19'000) << qint64(-90'000);
        QTest::newRow("after a countdown we confirmed a minute ahead, on a clock behind ours")
            << qint64(0) << qint64(0) << qint64(-90'000);
    }

    void aLaterAlertsPacketIsRaised()
    {
        QFETCH(qint64, endedElapsedMs);
        QFETCH(qint64, newKeyAtMs);
        QFETCH(qint64, clockOffsetMs);
        const qint64 endAtMs = 20'000;
        const QString ended = triggerOnline(endedElapsedMs);
        if (newKeyAtMs > 0 && newKeyAtMs < endAtMs) {
            pass(newKeyAtMs);
            reenrol();
        }
        pass(endAtMs - std::clamp<qint64>(newKeyAtMs, 0, endAtMs));
        stop(ended);
        if (newKeyAtMs > endAtMs) {
            pass(newKeyAtMs - endAtMs);
            reenrol();
        }
        pass(manualCountdownTestMs);
        const int mailsBefore = alertMails();
        const QByteArray packet = packetNow(clockOffsetMs);
        pass(30'000);
        const qint64 handedInAt = b.p.clock->nowMs();
        const QVariantMap answer = handIn(packet);
        QCOMPARE(answer.value(QStringLiteral("duplicate")), QVariant(false));
        const QString raised = answer.value(QStringLiteral("incidentId")).toString();
        QVERIFY(!raised.isEmpty() && raised != ended);
        // The rider's phone sees the incident as relayed, so that it can withdraw it once she is safe.
        const QVariantMap incident = statusIncident();
        QCOMPARE(incident.value(QStringLiteral("id")).toString(), raised);
        QCOMPARE(incident.value(QStringLiteral("relayed")), QVariant(true));
        QCOMPARE(incident.value(QStringLiteral("createdAt")).toLongLong(), handedInAt);
        pass(120'000);
        QCOMPARE(alertMails(), mailsBefore + 1);
    }

    // Mara's phone reached us online and reports her position itself; her packet made before that
    // arrives a minute later.
    void aPacketArrivingWhileTheAlertRunsJoinsIt()
    {
        const QByteArray packet = packetNow();
        pass(5'000);
        const QString running = triggerOnline(manualCountdownTestMs + 5'000);
        QVERIFY(!statusIncident().value(QStringLiteral("relayed")).toBool());
        pass(60'000);
        QCOMPARE(alertMails(), 1);

        const QVariantMap answer = handIn(packet);
        QCOMPARE(answer.value(QStringLiteral("delivered")), QVariant(true));
        QCOMPARE(answer.value(QStringLiteral("incidentId")).toString(), running);
        pass(120'000);
        const QList<DocumentSnapshot> all = incidents();
        QCOMPARE(all.size(), 1);
        QCOMPARE(alertMails(), 1);
        // The older fix does not replace what the phone reported itself.
        const QVariantMap position = all.first().data.value(QStringLiteral("location")).toMap();
        QCOMPARE(position.value(QStringLiteral("latitude")).toDouble(), livePosition.latitude);
        QCOMPARE(position.value(QStringLiteral("longitude")).toDouble(), livePosition.longitude);
    }

    void aJoiningPacketKeepsTheNewerRelayedFix_data()
    {
        QTest::addColumn<int>("secondFixAgeS");
        QTest::addColumn<double>("expectedLatitude");
        QTest::newRow("the second packet's fix is newer") << 10 << livePosition.latitude;
        QTest::newRow("the second packet's fix is older") << 300 << packetPosition.latitude;
    }

    // Two packets of one offline alert, handed in by two carriers: the incident shows the fix that
    // was taken last, whichever packet arrives first.
    void aJoiningPacketKeepsTheNewerRelayedFix()
    {
        QFETCH(int, secondFixAgeS);
        QFETCH(double, expectedLatitude);
        const QByteArray first = packetNow(0, packetPosition, 120);
        pass(60'000);
        const QByteArray second = packetNow(0, livePosition, 60 + secondFixAgeS);
        const QString raised = handIn(first).value(QStringLiteral("incidentId")).toString();
        QCOMPARE(handIn(second).value(QStringLiteral("incidentId")).toString(), raised);
        const QList<DocumentSnapshot> all = incidents();
        QCOMPARE(all.size(), 1);
        QCOMPARE(all.first().data.value(QStringLiteral("location")).toMap().value(QStringLiteral("latitude")).toDouble(),
                 expectedLatitude);
    }
};

QUILLMERE_TEST_GUILESS_MAIN(RelayedIncidentTest)
#include "tst_relayed_incident.moc"
