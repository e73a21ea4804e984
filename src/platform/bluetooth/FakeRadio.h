#pragma once

#include "Bluetooth.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

class Clock;
class FakeCentral;
class FakePeripheral;

// An in-process radio on which several stacks see each other, for tests: every phone is one
// device with central and peripheral roles. Signals travel with a small delay on the clock, so
// a test with a TestClock controls when they arrive. The test decides who is in range of whom,
// switches a device's radio off or its permission away, and makes a phone hang after connecting.
// Beside the phones it holds accessories (a scooter): a device that advertises a name and a
// signal strength and serves a fixed table of services and characteristics whose values the test
// sets and notifies; an accessory can refuse connections, fail discovery, or vanish mid-read.
// As a stack itself, the radio makes the roles of its first device, "this phone".
class FakeRadio final : public BluetoothStack
{
public:
    struct GattCharacteristic
    {
        QUuid uuid;
        quint8 properties = 0; // BleProperty bits
        QByteArray value;
        bool readFails = false; // a read is answered with an error
    };

    struct GattService
    {
        QUuid uuid;
        QList<GattCharacteristic> characteristics;
        bool discoveryFails = false; // discovering its characteristics fails
    };

    class Device final : public BluetoothStack
    {
    public:
        std::unique_ptr<BleCentral> makeCentral(const QString &restorationId) override;
        std::unique_ptr<BlePeripheral> makePeripheral(const QString &restorationId) override;

        const QString &name() const { return m_name; }
        // The identifier other centrals see this device's peripheral under.
        const QUuid &identifier() const { return m_identifier; }
        // The central made last; a device may hold several (the relay's and an inspector's).
        FakeCentral *central() const;
        FakePeripheral *peripheral() const { return m_peripheral; }

    private:
        friend class FakeRadio;
        friend class FakeCentral;
        friend class FakePeripheral;
        Device(FakeRadio &radio, QString name);

        QList<FakeCentral *> centrals() const;
        // Whether it advertises to a scan for `service`; a null service: to a scan without filter.
        bool advertises(const QUuid &service) const;
        const GattCharacteristic *gattCharacteristic(const QUuid &service, const QUuid &characteristic) const;

        FakeRadio &m_radio;
        QString m_name;
        QUuid m_identifier;
        BluetoothState m_state = BluetoothState::PoweredOn;
        bool m_hangs = false;
        bool m_gone = false;
        bool m_refusesConnections = false;
        bool m_serviceDiscoveryFails = false;
        bool m_accessory = false;
        std::optional<QString> m_advertisedName;
        int m_rssi = -60;
        QList<GattService> m_gatt;
        QList<QPointer<FakeCentral>> m_centrals;
        QPointer<FakePeripheral> m_peripheral;
    };

    // Every device starts powered on and in range of every other.
    static constexpr qint64 latencyMs = 10;
    // The longest value one read returns; longer values are read on with offsets.
    static constexpr int readLength = 182;
    // How long a link to a device that went silent lasts before the central reports it lost.
    static constexpr qint64 supervisionTimeoutMs = 6000;

    explicit FakeRadio(Clock &clock);
    ~FakeRadio() override;

    std::unique_ptr<BleCentral> makeCentral(const QString &restorationId) override;
    std::unique_ptr<BlePeripheral> makePeripheral(const QString &restorationId) override;

    Device &thisPhone() const { return *m_devices.front(); }
    Device &addDevice(const QString &name);
    // An accessory under the radio-wide `label`, advertising `advertisedName` (none: no name) at
    // `rssi` dBm to scans without a filter, from the moment it is added.
    Device &addAccessory(const QString &label, std::optional<QString> advertisedName, int rssi,
                         QList<GattService> services);

    void setInRange(const Device &a, const Device &b, bool inRange);
    // Both roles of the device report `state`; anything but PoweredOn drops its links.
    void setState(Device &device, BluetoothState state);
    // The device's peripheral accepts connections but never answers anything after that.
    void setHangs(Device &device, bool hangs);
    // The system hands both roles of the device back as after a relaunch, with its connections.
    void restore(Device &device);
    // A new advertisement: scans without a filter that reported the device report it again.
    void setAdvertisement(Device &device, std::optional<QString> name, int rssi);
    // Stores a characteristic's value; notify() also sends it to the centrals subscribed to it.
    void setValue(Device &device, const QUuid &service, const QUuid &characteristic, const QByteArray &value);
    void notify(Device &device, const QUuid &service, const QUuid &characteristic, const QByteArray &value);
    // Connection attempts to the device fail.
    void setRefusesConnections(Device &device, bool refuses);
    // Discovering the device's services fails.
    void setServiceDiscoveryFails(Device &device, bool fails);
    // The device is gone at once: it stops advertising and answering, requests on the way are
    // never answered, and its links break when the supervision time-out has passed.
    void vanish(Device &device);

    // Connection attempts that `from` made to `to` so far.
    int connectionAttempts(const Device &from, const Device &to) const;
    // Connections (or attempts) `device`'s central holds now.
    int openConnections(const Device &device) const;
    // Reads of `device`'s characteristic answered so far, and the full values they returned.
    const QList<QByteArray> &valuesServed(const Device &device) const;
    // Subscriptions `from`'s centrals hold at `to`, as (service, characteristic) pairs.
    QList<std::pair<QUuid, QUuid>> subscriptions(const Device &from, const Device &to) const;

private:
    friend class FakeCentral;
    friend class FakePeripheral;

    bool inRange(const Device &a, const Device &b) const;
    Device *deviceFor(const QUuid &identifier) const;
    void deliver(QObject *context, std::function<void()> signal, qint64 delayMs = latencyMs);
    // Reports advertising peripherals to every scanning central that has not seen them yet.
    void rescan();
    void reportAgain(Device &device);
    void dropLinksOf(Device &device);

    Clock &m_clock;
    std::vector<std::unique_ptr<Device>> m_devices;
    QSet<QString> m_apart; // pairs of names out of range, "a|b" with a < b
    std::map<std::pair<QUuid, QUuid>, int> m_attempts;
    QHash<QUuid, QList<QByteArray>> m_served;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

class FakeCentral final : public BleCentral
{
    Q_OBJECT

public:
    ~FakeCentral() override;

    BluetoothState state() const override;
    bool isScanning() const override { return m_scanning; }
    void scanForPeripherals(const QUuid &service) override;
    void stopScan() override;
    void connectPeripheral(const QUuid &peer) override;
    void cancelPeripheralConnection(const QUuid &peer) override;
    void discoverServices(const QUuid &peer, const QUuid &service) override;
    void discoverCharacteristics(const QUuid &peer, const QUuid &service, const QUuid &characteristic) override;
    void readValue(const QUuid &peer, const QUuid &service, const QUuid &characteristic) override;
    void scanForAllPeripherals() override;
    bool knowsPeripheral(const QUuid &peer) const override { return m_known.contains(peer); }
    void discoverAllServices(const QUuid &peer) override;
    void discoverAllCharacteristics(const QUuid &peer, const QUuid &service) override;
    void subscribe(const QUuid &peer, const QUuid &service, const QUuid &characteristic) override;

    // The restoration identifier it was made with.
    const QString &restorationId() const { return m_restorationId; }
    QList<QUuid> connections() const { return m_links.values(); }

private:
    friend class FakeRadio;
    FakeCentral(FakeRadio::Device &device, QString restorationId);
    // The peer's device when it is linked to this central and answers, and its peripheral role.
    FakeRadio::Device *answeringDevice(const QUuid &peer) const;
    FakePeripheral *answeringPeer(const QUuid &peer) const;
    void readFrom(QUuid peer, QUuid characteristic, int offset, QByteArray sofar);
    // Delivers `signal` when the peer still answers by then.
    void answer(const QUuid &peer, std::function<void()> signal);
    void forgetSubscriptions(const QUuid &peer);

    FakeRadio::Device &m_device;
    QString m_restorationId;
    bool m_scanning = false;
    bool m_scanAll = false;
    QUuid m_scanService;
    QSet<QUuid> m_reported;
    QSet<QUuid> m_known; // every peer a scan reported
    QSet<QUuid> m_links; // connected or connecting
    std::set<std::tuple<QUuid, QUuid, QUuid>> m_subscriptions; // peer, service, characteristic
};

class FakePeripheral final : public BlePeripheral
{
    Q_OBJECT

public:
    ~FakePeripheral() override;

    BluetoothState state() const override;
    bool isAdvertising() const override { return m_advertising; }
    void addService(const QUuid &service, const QUuid &readableCharacteristic) override;
    void removeAllServices() override;
    void startAdvertising(const QList<QUuid> &services) override;
    void stopAdvertising() override;
    void respond(quint64 requestId, AttResult result, const QByteArray &value) override;

    const QString &restorationId() const { return m_restorationId; }
    QList<QUuid> services() const { return m_services.keys(); }
    // Sends one read request as a remote central would and returns the answer given at once.
    std::pair<AttResult, QByteArray> requestRead(const QUuid &characteristic, int offset);

private:
    friend class FakeRadio;
    friend class FakeCentral;
    FakePeripheral(FakeRadio::Device &device, QString restorationId);

    using Answer = std::function<void(AttResult, QByteArray)>;
    void ask(const QUuid &characteristic, int offset, Answer answer);

    FakeRadio::Device &m_device;
    QString m_restorationId;
    bool m_advertising = false;
    QList<QUuid> m_advertised;
    QHash<QUuid, QUuid> m_services; // service -> its readable characteristic
    quint64 m_nextRequest = 1;
    QHash<quint64, Answer> m_pending;
};
