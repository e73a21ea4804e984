#include "LocalSafetyBackend.h"
#include "TestRunner.h"

#include "localserver/LocalRelayFunctions.h"
#include "relay/OfflineSOS.h"

#include "backend/DocumentDatabase.h"
#include "backend/database/Query.h"
#include "backend/local/LocalRemoteConfig.h"
#include "bluetooth/FakeRadio.h"
#include "device/Settings.h"
#include "testing/FakeNetworkPath.h"
#include "testing/InMemoryKeychain.h"
#include "testing/InMemorySettings.h"

#include <QCoreApplication>
#include <QTest>

#include <memory>

namespace {

const QString twoPhonesContactEmail = QStringLiteral("ben@example.com");
const QString twoPhonesRiderEmail = QStringLiteral("mara@example.com");
constexpr qint64 twoPhonesCountdownMs = 60'000;

// One of Mara's phones: its own settings, keychain, network and radio, on the shared backend and
// her signed-in account.
struct RiderPhone
{
    RiderPhone(LocalSafetyBackend &b, const QString &name) : device(b.p.radio->addDevice(name))
    {
        OfflineSOS::Environment environment = OfflineSOS::Environment::fromPlatform();
        environment.settings = &settings;
        environment.keychain = &keychain;
        environment.networkPath = &network;
        environment.bluetooth = &device;
        environment.ownAlertRunning = [] { return false; };
        relay = std::make_unique<OfflineSOS>(environment);
        awaitTask(relay->refresh());
    }

    ~RiderPhone()
    {
        relay.reset();
        QCoreApplication::processEvents();
    }

    // Switches sending on, which enrols the phone's key.
    void enrol() { awaitTask(relay->set(true, false)); }

    bool enrolled(const QString &uid) const
    {
        return settings.bytes(OfflineSOS::deviceKey(uid, QStringLiteral("keyID"))).has_value();
    }

    // The packet the phone serves once its alert is due without a connection.
    QByteArray packetOfDueAlert()
    {
        network.setSatisfied(false);
        relay->updateAlert(true, true, RelayLocation{47.1, 15.44, 12.0, 0}, false);
        return relay->ownPacket().value_or(QByteArray());
    }

    FakeRadio::Device &device;
    InMemorySettings settings;
    InMemoryKeychain keychain;
    FakeNetworkPath network;
    std::unique_ptr<OfflineSOS> relay;
};

// What happens after "I am safe" on the phone that made the ended alert's packet.
struct AfterSafe
{
    enum Kind { staleHandedIn, withdrawalArrives, otherPhoneFalls };
    qint64 atMs;
    Kind kind;
};

} // namespace

// Mara rides with two phones. One of them passed her alert on offline; she ends it there with "I am
// safe", and that phone withdraws it when it is back online. Her other phone's later SOS must be
// raised whenever it comes; the ended alert's own packet never.
class RelayTwoPhonesTest : public QObject
{
    Q_OBJECT

private:
    LocalSafetyBackend b;
    QString mara;
    QString carrier;

    // Moves the server's clock in one-second steps, letting timers and delivery runs work.
    void pass(qint64 ms)
    {
        for (qint64 done = 0; done < ms; done += 1'000) {
            b.p.clock->advance(std::min<qint64>(1'000, ms - done));
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
        }
    }

    // A stranger's phone hands the packet in; false when the backend refused it.
    bool handIn(const QByteArray &packet)
    {
        try {
            awaitTask(b.p.functions->callAs(CallContext{carrier, QStringLiteral("carrier@example.com"), true},
                                            QStringLiteral("relaySafetyAlert"),
                                            {{QStringLiteral("packet"), QString::fromLatin1(packet.toBase64())}}));
        } catch (const BackendError &) {
            return false;
        }
        return true;
    }

    QList<DocumentSnapshot> incidents() const
    {
        return awaitTask(b.p.database->getDocuments(Query(CollectionPath(QStringLiteral("safetyIncidents"))))).documents;
    }

    int alertMails() const
    {
        return int(b.mails->filter(QStringLiteral("(safety-alert) to ") + twoPhonesContactEmail).size());
    }

private Q_SLOTS:
    void init()
    {
        b = LocalSafetyBackend();
        b.setUp();
        registerLocalRelayFunctions(*b.p.functions, *b.p.database, *b.p.clock, b.p.auth);
        b.p.remoteConfig->setRemoteValue(OfflineSOS::remoteSwitchKey, true);
        carrier = b.rider(QStringLiteral("carrier@example.com"));
        b.rider(twoPhonesContactEmail);
        mara = b.rider(twoPhonesRiderEmail);
        b.completePass(twoPhonesContactEmail);
    }

    void everyOtherPhonesFallIsRaised_data()
    {
        // Whether the withdrawing phone enrolled its key only 2 s after its alert reached us; when
        // its withdrawal reaches us, after "I am safe"; when the other phone falls and its packet is
        // handed in, after that withdrawal (none: it does not fall).
        QTest::addColumn<bool>("enrolledDuringAlert");
        QTest::addColumn<qint64>("withdrawalAfterSafeMs");
        QTest::addColumn<std::optional<qint64>>("otherFallAfterWithdrawalMs");
        // A withdrawal retires the packets of the phone that withdrew, never another phone's: the
        // other phone's key stays enrolled and its fall is raised, within the wait at worst.
        for (const qint64 fallS : {0, 5, 60, 300, 1800})
            QTest::addRow("the other phone's fall %llds after the withdrawal is raised", fallS)
                << false << qint64(30'000) << std::optional<qint64>(fallS * 1000);
        // The settlement stops only an incident that the withdrawing phone's packets alone raised.
        QTest::newRow("the other phone's fall raised before the withdrawal is not stopped by it")
            << false << qint64(300'000) << std::optional<qint64>(-200'000);
        // A packet made before its phone's withdrawal mark, of an alert the rider ended, waits for
        // that withdrawal whenever its key was enrolled before the end, also during the alert.
        QTest::newRow("the ended alert's packet by a key enrolled during it waits for the withdrawal")
            << true << qint64(30'000) << std::optional<qint64>();
    }

    void everyOtherPhonesFallIsRaised()
    {
        QFETCH(bool, enrolledDuringAlert);
        QFETCH(qint64, withdrawalAfterSafeMs);
        QFETCH(std::optional<qint64>, otherFallAfterWithdrawalMs);
        RiderPhone withdrawing(b, QStringLiteral("pocket"));
        RiderPhone other(b, QStringLiteral("handlebar"));
        other.enrol();
        other.network.setSatisfied(false);
        if (!enrolledDuringAlert)
            withdrawing.enrol();

        // Her alert reaches us with its countdown over, so the phone may also pass it on offline.
        const QString ended = b.call(QStringLiteral("triggerSafetyAlert"),
                                     {{QStringLiteral("automatic"), true}, {QStringLiteral("localElapsedMs"), twoPhonesCountdownMs}})
                                  .value(QStringLiteral("incidentId"))
                                  .toString();
        pass(2'000);
        if (enrolledDuringAlert)
            withdrawing.enrol();
        QVERIFY(withdrawing.enrolled(mara) && other.enrolled(mara));
        pass(3'000);
        const QByteArray stale = withdrawing.packetOfDueAlert();
        QVERIFY(!stale.isEmpty());
        pass(15'000);
        // "I am safe" on that phone: its stop reaches us, its withdrawal waits for its network.
        b.call(QStringLiteral("stopSafetyAlert"), {{QStringLiteral("incidentId"), ended}});
        withdrawing.relay->cancelOwnAlert();
        QCOMPARE(alertMails(), 1);

        QList<AfterSafe> steps{{10'000, AfterSafe::staleHandedIn}, {withdrawalAfterSafeMs, AfterSafe::withdrawalArrives}};
        if (otherFallAfterWithdrawalMs)
            steps.append({withdrawalAfterSafeMs + *otherFallAfterWithdrawalMs, AfterSafe::otherPhoneFalls});
        std::sort(steps.begin(), steps.end(), [](const AfterSafe &l, const AfterSafe &r) { return l.atMs < r.atMs; });
        qint64 at = 0;
        std::optional<qint64> fallHandedInAt;
        for (const AfterSafe &step : steps) {
            pass(step.atMs - at);
            at = step.atMs;
            if (step.kind == AfterSafe::staleHandedIn)
                QVERIFY(handIn(stale));
            if (step.kind == AfterSafe::withdrawalArrives) {
                withdrawing.network.setSatisfied(true);
                pass(1'000);
                at += 1'000;
                QVERIFY(!withdrawing.settings.value(OfflineSOS::deviceKey(mara, QStringLiteral("cancel"))).isValid());
            }
            if (step.kind == AfterSafe::otherPhoneFalls) {
                QVERIFY(handIn(other.packetOfDueAlert()));
                fallHandedInAt = b.p.clock->nowMs();
            }
        }
        pass(localrelay::withdrawalWaitMs);

        // The ended alert's packet raised nothing; the other phone's fall runs and reached the contact.
        QList<DocumentSnapshot> raised;
        for (const DocumentSnapshot &incident : incidents()) {
            if (incident.id != ended)
                raised.append(incident);
        }
        QCOMPARE(raised.size(), fallHandedInAt ? 1 : 0);
        QCOMPARE(alertMails(), fallHandedInAt ? 2 : 1);
        if (fallHandedInAt) {
            const QVariantMap incident = raised.first().data;
            QCOMPARE(incident.value(QStringLiteral("active")), QVariant(true));
            QVERIFY(incident.value(QStringLiteral("dispatchedAt")).toLongLong() - *fallHandedInAt
                    <= localrelay::withdrawalWaitMs);
        }
    }
};

QUILLMERE_TEST_GUILESS_MAIN(RelayTwoPhonesTest)

#include "tst_relay_two_phones.moc"
