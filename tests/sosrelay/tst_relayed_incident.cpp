#include "LocalSafetyBackend.h"
#include "TestRunner.h"

#include "localserver/LocalRelayFunctions.h"
#include "packet/P256.h"
#include "packet/RelayPacket.h"

#include "backend/DocumentDatabase.h"
#include "backend/database/Query.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QTemporaryDir>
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

// What the phone did between the alert it ended and the packet a carrier hands in.
enum class AfterTheEnd {
    // The ended alert reached us with its countdown over but the phone made no packet of it, so it
    // kept its key and withdrew nothing; a new alert's packet comes signed with that key.
    newAlertOnTheOldKey,
    // The phone made a packet of the ended alert, withdrew it with "I am safe" and enrolled a new
    // key, with which it signs the new alert's packet (none is made while a withdrawal is due).
    newAlertAfterWithdrawal,
    // The packet is the ended alert's own, made when its countdown ran out; the phone withdraws it
    // 20 s after "I am safe".
    staleOfTheEndedAlert,
};

} // namespace

Q_DECLARE_METATYPE(AfterTheEnd)

// A packet that a carrier hands in meets the rider's own incidents on the embedded backend: one of
// an alert the rider has ended is retired by the phone's withdrawal, one that arrives while the alert
// runs joins it, a later alert's is raised whatever the phone's clock says.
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

    // The phone's withdrawal: it names the key it signed with, which the backend drops.
    void withdraw()
    {
        b.call(QStringLiteral("unregisterSafetyRelayKeys"), {{QStringLiteral("keyId"), QString::fromLatin1(keyId.toHex())}});
    }

    // What the phone's withdrawal does with the backend: drops the old key, then enrols again.
    void reenrol()
    {
        withdraw();
        enrol();
    }

    // The relay functions stop with the backend; their timers end with them.
    void stopRelayBackend()
    {
        for (const char *name : {"registerSafetyRelayKey", "unregisterSafetyRelayKeys", "relaySafetyAlert"})
            b.p.functions->removeHandler(QString::fromLatin1(name));
    }

    QList<DocumentSnapshot> packetRecords() const
    {
        return awaitTask(b.p.database->getDocuments(Query(CollectionPath(QStringLiteral("safetyRelayPackets"))))).documents;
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

    // The code a carrier's hand-in was refused with; Ok, with `answer` set, when it was delivered.
    BackendCode handInRefusal(const QByteArray &packet, QVariantMap &answer)
    {
        try {
            answer = handIn(packet);
        } catch (const BackendError &error) {
            return BackendCode(error.code());
        }
        return BackendCode::Ok;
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

        // A carrier hands the packet in before the phone's withdrawal, which follows "I am safe"
        // as the phone made a packet: it is kept back, and the withdrawal retires it.
        pass(10'000);
        const QVariantMap answer = handIn(packet);
        QCOMPARE(answer.value(QStringLiteral("delivered")), QVariant(true));
        QCOMPARE(answer.value(QStringLiteral("held")), QVariant(true));
        QVERIFY(answer.value(QStringLiteral("incidentId")).toString().isEmpty());
        pass(10'000);
        // A copy while it waits is the same packet.
        QCOMPARE(handIn(packet).value(QStringLiteral("duplicate")), QVariant(true));
        withdraw();
        pass(120'000);
        QCOMPARE(incidents().size(), 1);
        QVERIFY(statusIncident().isEmpty());
        QCOMPARE(alertMails(), mailsOfTheAlert);
        // Settled as withdrawn, its record keeps nothing of her position.
        const QList<DocumentSnapshot> records = packetRecords();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first().data.value(QStringLiteral("outcome")).toString(), QStringLiteral("withdrawn"));
        const QByteArray record = QJsonDocument::fromVariant(records.first().data).toJson();
        QVERIFY2(!record.contains("latitude") && !record.contains("longitude"), record.constData());
        // Once withdrawn, its key is gone: a copy is refused for good.
        QVariantMap copy;
        QCOMPARE(handInRefusal(packet, copy), BackendCode::NotFound);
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

    void noRealAlertIsLostToThePhoneClock_data()
    {
        QTest::addColumn<qint64>("clockOffsetMs");
        QTest::addColumn<qint64>("gapMs");
        QTest::addColumn<AfterTheEnd>("afterTheEnd");
        const QList<std::pair<AfterTheEnd, const char *>> cases{
            {AfterTheEnd::newAlertOnTheOldKey, "new alert, key kept"},
            {AfterTheEnd::newAlertAfterWithdrawal, "new alert, key renewed"},
            {AfterTheEnd::staleOfTheEndedAlert, "stale packet, withdrawn"}};
        const QList<qint64> offsetsS{-3600, -1700, -600, -300, -90, -36, -34, 0, 21, 60, 600, 3600};
        const QList<qint64> gapsS{0, 5, 30, 120, 600, 1800};
        for (const auto &[kind, name] : cases) {
            for (const qint64 offset : offsetsS) {
                for (const qint64 gap : gapsS)
                    QTest::addRow("%s, phone clock %+llds, %llds after the end", name, offset, gap)
                        << offset * 1000 << gap * 1000 << kind;
            }
        }
    }

    // The rider's alert reached us with its countdown over, so her phone may have passed it on as a
    // packet, and she ended it. `gapMs` after that end a carrier hands in one of her packets, made by
    // a phone clock `clockOffsetMs` off ours. A new alert's packet is raised and alerts the contact
    // within the withdrawal wait; the ended alert's packet raises nothing once its withdrawal came.
    void noRealAlertIsLostToThePhoneClock()
    {
        QFETCH(qint64, clockOffsetMs);
        QFETCH(qint64, gapMs);
        QFETCH(AfterTheEnd, afterTheEnd);
        const bool stale = afterTheEnd == AfterTheEnd::staleOfTheEndedAlert;
        const QString ended = triggerOnline(manualCountdownTestMs);
        const QByteArray stalePacket = packetNow(clockOffsetMs);
        pass(20'000);
        stop(ended);
        const int mailsBefore = alertMails();
        QCOMPARE(mailsBefore, 1);

        const qint64 withdrawalAtMs = afterTheEnd == AfterTheEnd::newAlertAfterWithdrawal ? 0
                                      : stale                                            ? 20'000
                                                                                         : -1;
        const bool withdrawnFirst = withdrawalAtMs >= 0 && withdrawalAtMs <= gapMs;
        if (withdrawnFirst) {
            pass(withdrawalAtMs);
            reenrol();
        }
        pass(gapMs - (withdrawnFirst ? withdrawalAtMs : 0));
        const QByteArray packet = stale ? stalePacket : packetNow(clockOffsetMs);
        QVariantMap answer;
        const BackendCode refusal = handInRefusal(packet, answer);
        if (withdrawalAtMs >= 0 && !withdrawnFirst) {
            pass(withdrawalAtMs - gapMs);
            reenrol();
        }
        pass(localrelay::withdrawalWaitMs);

        if (stale) {
            // Handed in after the withdrawal its key is unknown; before it, it was kept back.
            QCOMPARE(refusal, withdrawnFirst ? BackendCode::NotFound : BackendCode::Ok);
            QCOMPARE(incidents().size(), 1);
            QVERIFY(statusIncident().isEmpty());
            QCOMPARE(alertMails(), mailsBefore);
            return;
        }
        QCOMPARE(refusal, BackendCode::Ok);
        QCOMPARE(answer.value(QStringLiteral("delivered")), QVariant(true));
        const QVariantMap raised = statusIncident();
        QVERIFY(!raised.isEmpty());
        QVERIFY(raised.value(QStringLiteral("id")).toString() != ended);
        QCOMPARE(raised.value(QStringLiteral("relayed")), QVariant(true));
        QCOMPARE(incidents().size(), 2);
        QCOMPARE(alertMails(), mailsBefore + 1);
    }

    void aPacketsAgeAllowsForThePhoneClock_data()
    {
        // How far the packet's creation lies behind our clock when it is handed in (negative: ahead).
        QTest::addColumn<double>("ageS");
        QTest::addColumn<bool>("accepted");
        const double oldest = 1800 + localrelay::phoneClockAllowanceS;
        const double newest = -(120 + localrelay::phoneClockAllowanceS);
        QTest::newRow("an hour behind, carried 30 min") << 5'400.0 << true;
        QTest::newRow("at the oldest") << oldest << true;
        QTest::newRow("past the oldest") << oldest + 2 << false;
        QTest::newRow("an hour ahead") << -3'600.0 << true;
        QTest::newRow("at the newest") << newest << true;
        QTest::newRow("past the newest") << newest - 2 << false;
    }

    // The creation time is the phone's clock: a packet is out of date only beyond what a wrong phone
    // clock explains.
    void aPacketsAgeAllowsForThePhoneClock()
    {
        QFETCH(double, ageS);
        QFETCH(bool, accepted);
        const QByteArray packet = packetNow(qint64(-ageS * 1000));
        QVariantMap answer;
        const BackendCode refusal = handInRefusal(packet, answer);
        QCOMPARE(refusal, accepted ? BackendCode::Ok : BackendCode::FailedPrecondition);
        QCOMPARE(incidents().size(), accepted ? 1 : 0);
    }

    // A held packet is the backend's to raise: the carrier has let it go. A second carrier's copy
    // during the wait is the same packet, and a restart of the backend keeps the wait.
    void aHeldPacketIsRaisedOnceAcrossCopiesAndARestart()
    {
        const QString ended = triggerOnline(manualCountdownTestMs);
        pass(20'000);
        stop(ended);
        pass(10'000);
        const QByteArray packet = packetNow(-120'000);
        QCOMPARE(handIn(packet).value(QStringLiteral("held")), QVariant(true));
        pass(10'000);
        const QVariantMap copy = handIn(packet);
        QCOMPARE(copy.value(QStringLiteral("duplicate")), QVariant(true));
        QCOMPARE(copy.value(QStringLiteral("held")), QVariant(true));
        QCOMPARE(incidents().size(), 1);

        // The backend starts again on the same store; the first one's timers end with it.
        registerLocalRelayFunctions(*b.p.functions, *b.p.database, *b.p.clock, b.p.auth);
        pass(localrelay::withdrawalWaitMs);
        QCOMPARE(incidents().size(), 2);
        QCOMPARE(statusIncident().value(QStringLiteral("relayed")), QVariant(true));
        QCOMPARE(alertMails(), 2);
        pass(localrelay::withdrawalWaitMs);
        QCOMPARE(incidents().size(), 2);
        QCOMPARE(alertMails(), 2);
    }

    // A held packet waits for the withdrawal of each alert its rider ends meanwhile: that alert, too,
    // may have gone out as packets signed with the same key.
    void aHeldPacketWaitsForAnAlertEndedMeanwhile()
    {
        const QString first = triggerOnline(manualCountdownTestMs);
        pass(20'000);
        stop(first);
        pass(10'000);
        const QByteArray packet = packetNow();
        QCOMPARE(handIn(packet).value(QStringLiteral("held")), QVariant(true));
        pass(10'000);
        const QString second = triggerOnline(manualCountdownTestMs);
        pass(20'000);
        stop(second);
        // The wait after the first end is over, the one after the second is not.
        pass(30'000);
        QCOMPARE(incidents().size(), 2);
        withdraw();
        pass(localrelay::withdrawalWaitMs);
        QCOMPARE(incidents().size(), 2);
        QCOMPARE(alertMails(), 2);
    }

    void aHeldPacketWaitsAgainAfterTheBackendWasDown_data()
    {
        // How long the backend was down, whether the packet was held before it stopped (or first
        // handed in once it was back), and whether her phone withdraws 30 s after the start.
        QTest::addColumn<qint64>("downMs");
        QTest::addColumn<bool>("heldBeforeTheStop");
        QTest::addColumn<bool>("withdrawn");
        QTest::newRow("held, down for an hour, withdrawn") << qint64(3'600'000) << true << true;
        QTest::newRow("held, down for a day, withdrawn") << qint64(86'400'000) << true << true;
        QTest::newRow("held, down for a day, not withdrawn: raised when the new wait ends")
            << qint64(86'400'000) << true << false;
        QTest::newRow("handed in after an hour down, withdrawn") << qint64(3'600'000) << false << true;
        QTest::newRow("handed in after an hour down, not withdrawn: raised when the wait ends")
            << qint64(3'600'000) << false << false;
    }

    // The phone cannot withdraw while the backend is down: after a start, a packet that may be of the
    // alert its rider ended waits the whole window again, counted from the start on our clock.
    void aHeldPacketWaitsAgainAfterTheBackendWasDown()
    {
        QFETCH(qint64, downMs);
        QFETCH(bool, heldBeforeTheStop);
        QFETCH(bool, withdrawn);
        // The backend keeps its relay key across the restart, as an install does.
        const QTemporaryDir dataFolder;
        const QString keyFile = dataFolder.filePath(QStringLiteral("relay-server-key"));
        registerLocalRelayFunctions(*b.p.functions, *b.p.database, *b.p.clock, b.p.auth, keyFile);
        enrol();
        const QString ended = triggerOnline(manualCountdownTestMs);
        const QByteArray packet = packetNow();
        pass(20'000);
        stop(ended);
        pass(5'000);
        if (heldBeforeTheStop)
            QCOMPARE(handIn(packet).value(QStringLiteral("held")), QVariant(true));
        stopRelayBackend();
        pass(downMs);
        QCOMPARE(incidents().size(), 1);

        registerLocalRelayFunctions(*b.p.functions, *b.p.database, *b.p.clock, b.p.auth, keyFile);
        pass(0);
        if (!heldBeforeTheStop)
            QCOMPARE(handIn(packet).value(QStringLiteral("held")), QVariant(true));
        pass(30'000);
        QCOMPARE(incidents().size(), 1);
        if (withdrawn)
            withdraw();
        pass(localrelay::withdrawalWaitMs - 30'000 - 1'000);
        QCOMPARE(incidents().size(), 1);
        pass(2'000);
        QCOMPARE(incidents().size(), withdrawn ? 1 : 2);
        pass(1'000);
        QCOMPARE(alertMails(), withdrawn ? 1 : 2);
    }
};

QUILLMERE_TEST_GUILESS_MAIN(RelayedIncidentTest)

#include "tst_relayed_incident.moc"
