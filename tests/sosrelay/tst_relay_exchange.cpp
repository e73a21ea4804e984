#include "PacketFixture.h"
#include "RelayFixture.h"
#include "TestRunner.h"

#include "backend/local/GoogleTokenRegistry.h"

#include <QTest>

namespace {

// Another phone's server-function client: every call reaches the same embedded backend as the
// caller `uid`, and is recorded.
class PhoneFunctions final : public Functions
{
public:
    PhoneFunctions(LocalFunctions &server, QString uid) : m_server(server), m_uid(std::move(uid)) {}

    QString region() const override { return m_server.region(); }

    QList<RecordedCall> calls;

protected:
    QCoro::Task<QVariant> invoke(QString name, QVariantMap data, qint64 timeoutMs) override
    {
        calls.append(RecordedCall{name, data, m_uid, timeoutMs});
        // A named context: g++ 12 may destroy a braced temporary in an awaited call twice.
        CallContext caller{m_uid, {}, true};
        co_return co_await m_server.callAs(std::move(caller), std::move(name), std::move(data));
    }

private:
    LocalFunctions &m_server;
    QString m_uid;
};

// A second phone in radio range of this one, with its own rider, settings, keychain and network.
struct OtherPhone
{
    OtherPhone(RelayFixture &f, const QString &name)
        : device(f.p.radio->addDevice(name)),
          auth(*f.p.clock, std::make_shared<GoogleTokenRegistry>(*f.p.clock), QString(), 1000)
    {
        uid = awaitTask(auth.createAccount(name + QStringLiteral("@example.com"), QStringLiteral("secret-123"))).uid;
        functions = std::make_unique<PhoneFunctions>(*f.p.functions, uid);
        OfflineSOS::Environment environment;
        environment.clock = f.p.clock;
        environment.settings = &settings;
        environment.auth = &auth;
        environment.functions = functions.get();
        environment.remoteConfig = f.p.remoteConfig;
        environment.database = f.p.database;
        environment.keychain = &keychain;
        environment.networkPath = &network;
        environment.bluetooth = &device;
        environment.ownAlertRunning = [] { return false; };
        relay = std::make_unique<OfflineSOS>(environment);
    }

    ~OtherPhone()
    {
        relay.reset();
        QCoreApplication::processEvents();
    }

    FakeRadio::Device &device;
    LocalAuth auth;
    QString uid;
    InMemorySettings settings;
    InMemoryKeychain keychain;
    FakeNetworkPath network;
    std::unique_ptr<PhoneFunctions> functions;
    std::unique_ptr<OfflineSOS> relay;
};

// A phone that advertises the relay service but never answers once connected.
struct SilentPhone
{
    SilentPhone(RelayFixture &f, const QString &name) : device(f.p.radio->addDevice(name))
    {
        f.p.radio->setHangs(device, true);
        peripheral = device.makePeripheral(OfflineSOS::peripheralRestorationId);
        peripheral->addService(OfflineSOS::serviceId, OfflineSOS::packetsId);
        peripheral->startAdvertising({OfflineSOS::serviceId});
    }

    FakeRadio::Device &device;
    std::unique_ptr<BlePeripheral> peripheral;
};

} // namespace

class RelayExchangeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void alertTravelsFromOnePhoneToTheBackendThroughAnother();
    void busyPhonesLimitAndRevisitConnections();
    void aPhoneOnlyReceivingServesNothingUntilARide();
};

void RelayExchangeTest::alertTravelsFromOnePhoneToTheBackendThroughAnother()
{
    RelayFixture f;
    OtherPhone b(f, QStringLiteral("b"));
    f.start(true, false);
    QVERIFY(f.relay->sendEnabled());
    awaitTask(b.relay->refresh());
    awaitTask(b.relay->set(false, true));
    f.settle();
    QVERIFY(b.relay->bluetoothReady());

    // Nobody has a connection when A's countdown ends.
    f.p.networkPath->setSatisfied(false);
    b.network.setSatisfied(false);
    const RelayLocation fix{48.20823, 16.37382, 9, f.p.clock->nowMs() - 4'000};
    f.relay->updateAlert(true, false, fix, true);
    QVERIFY(f.relay->ownPacket());
    const QByteArray packet = *f.relay->ownPacket();
    f.settle(20);
    QVERIFY(f.relay->broadcasting());
    QCOMPARE(b.relay->queue().entries, QList<QByteArray>{packet});
    QCOMPARE(f.p.radio->connectionAttempts(b.device, f.p.radio->thisPhone()), 1);
    QVERIFY(f.triggers.isEmpty());

    // B's network comes back: it hands in A's exact packet, and the backend raises A's incident.
    b.network.setSatisfied(true);
    f.settle();
    QCOMPARE(b.functions->calls.size(), 1);
    QCOMPARE(b.functions->calls.first().name, QStringLiteral("relaySafetyAlert"));
    QCOMPARE(b.functions->calls.first().data.value(QStringLiteral("packet")).toString(),
             QString::fromLatin1(packet.toBase64()));
    QVERIFY(b.relay->queue().entries.isEmpty());
    QCOMPARE(f.triggers.size(), 1);
    QCOMPARE(f.triggers.first().uid, f.uid);
    const QVariantMap request = f.triggers.first().request;
    QCOMPARE(request.value(QStringLiteral("source")).toString(), QStringLiteral("relay"));
    QCOMPARE(request.value(QStringLiteral("automatic")).toBool(), false);
    QVERIFY(request.value(QStringLiteral("localElapsedMs")).toLongLong() >= 60'000);
    const QVariantMap location = request.value(QStringLiteral("location")).toMap();
    QCOMPARE(location.value(QStringLiteral("latitude")).toDouble(), 48.20823);
    QCOMPARE(location.value(QStringLiteral("longitude")).toDouble(), 16.37382);
    QCOMPARE(location.value(QStringLiteral("accuracy")).toDouble(), 9.0);
    QCOMPARE(location.value(QStringLiteral("capturedAt")).toLongLong(),
             (RelayPacket::header(packet)->createdAt - 4) * 1000);

    // The same packet handed in again raises nothing more.
    awaitTask(b.functions->call(QStringLiteral("relaySafetyAlert"),
                                {{QStringLiteral("packet"), QString::fromLatin1(packet.toBase64())}}));
    QCOMPARE(f.triggers.size(), 1);
}

void RelayExchangeTest::busyPhonesLimitAndRevisitConnections()
{
    RelayFixture f;
    f.p.networkPath->setSatisfied(false);
    f.start(false, true);
    SilentPhone c(f, QStringLiteral("c"));
    SilentPhone d(f, QStringLiteral("d"));
    SilentPhone e(f, QStringLiteral("e"));
    FakeRadio &radio = *f.p.radio;
    const FakeRadio::Device &me = radio.thisPhone();
    f.settle();

    // Two connections at most: the third phone is left for a later scan.
    QCOMPARE(f.relay->peerCount(), 2);
    QCOMPARE(radio.connectionAttempts(me, c.device) + radio.connectionAttempts(me, d.device)
                 + radio.connectionAttempts(me, e.device),
             2);
    QCOMPARE(radio.connectionAttempts(me, e.device), 0);

    // Phones that never answer are let go after 12 s.
    f.advance(11'000);
    QCOMPARE(f.relay->peerCount(), 2);
    f.advance(1'500);
    QCOMPARE(f.relay->peerCount(), 0);
    QCOMPARE(radio.openConnections(me), 0);

    // The scan restarts every 30 s; phones tried less than 60 s ago are not tried again.
    f.advance(20'000);
    QCOMPARE(radio.connectionAttempts(me, e.device), 1);
    QCOMPARE(radio.connectionAttempts(me, c.device), 1);
    QCOMPARE(radio.connectionAttempts(me, d.device), 1);
    f.advance(60'000);
    QCOMPARE(radio.connectionAttempts(me, c.device), 2);
    QCOMPARE(radio.connectionAttempts(me, d.device), 2);
}

void RelayExchangeTest::aPhoneOnlyReceivingServesNothingUntilARide()
{
    RelayFixture f;
    f.p.networkPath->setSatisfied(false);
    f.start(false, true);
    const qint64 now = f.p.clock->nowMs() / 1000;
    const QList<QByteArray> packets{headerOnlyPacket(now, 'a'), headerOnlyPacket(now, 'b'), headerOnlyPacket(now, 'c')};
    f.relay->collectFrame(RelayTransport::encode(packets.mid(0, 2)));
    f.relay->collectFrame(RelayTransport::encode(packets.mid(2)));
    f.settle();
    QCOMPARE(f.relay->servingFrame(), QByteArray(1, '\0'));
    QVERIFY(!f.relay->broadcasting());

    // During a ride the two oldest collected packets travel on.
    f.relay->updateAlert(false, false, std::nullopt, true);
    f.settle();
    QCOMPARE(f.relay->servingFrame(), RelayTransport::encode(packets.mid(0, 2)));
    QVERIFY(f.relay->broadcasting());
}

QUILLMERE_TEST_GUILESS_MAIN(RelayExchangeTest)
#include "tst_relay_exchange.moc"
