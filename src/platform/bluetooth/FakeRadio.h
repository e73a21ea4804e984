#pragma once

#include "Bluetooth.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>

#include <map>
#include <memory>
#include <vector>

class Clock;
class FakeCentral;
class FakePeripheral;

// An in-process radio on which several stacks see each other, for tests: every phone is one
// device with a central and a peripheral role. Signals travel with a small delay on the clock, so
// a test with a TestClock controls when they arrive. The test decides who is in range of whom,
// switches a device's radio off or its permission away, and makes a phone hang after connecting.
// As a stack itself, the radio makes the roles of its first device, "this phone".
class FakeRadio final : public BluetoothStack
{
public:
    class Device final : public BluetoothStack
    {
    public:
        std::unique_ptr<BleCentral> makeCentral(const QString &restorationId) override;
        std::unique_ptr<BlePeripheral> makePeripheral(const QString &restorationId) override;

        const QString &name() const { return m_name; }
        // The identifier other centrals see this device's peripheral under.
        const QUuid &identifier() const { return m_identifier; }
        FakeCentral *central() const { return m_central; }
        FakePeripheral *peripheral() const { return m_peripheral; }

    private:
        friend class FakeRadio;
        friend class FakeCentral;
        friend class FakePeripheral;
        Device(FakeRadio &radio, QString name);

        FakeRadio &m_radio;
        QString m_name;
        QUuid m_identifier;
        BluetoothState m_state = BluetoothState::PoweredOn;
        bool m_hangs = false;
        QPointer<FakeCentral> m_central;
        QPointer<FakePeripheral> m_peripheral;
    };

    // Every device starts powered on and in range of every other.
    static constexpr qint64 latencyMs = 10;
    // The longest value one read returns; longer values are read on with offsets.
    static constexpr int readLength = 182;

    explicit FakeRadio(Clock &clock);
    ~FakeRadio() override;

    std::unique_ptr<BleCentral> makeCentral(const QString &restorationId) override;
    std::unique_ptr<BlePeripheral> makePeripheral(const QString &restorationId) override;

    Device &thisPhone() const { return *m_devices.front(); }
    Device &addDevice(const QString &name);

    void setInRange(const Device &a, const Device &b, bool inRange);
    // Both roles of the device report `state`; anything but PoweredOn drops its links.
    void setState(Device &device, BluetoothState state);
    // The device's peripheral accepts connections but never answers anything after that.
    void setHangs(Device &device, bool hangs);
    // The system hands both roles of the device back as after a relaunch, with its connections.
    void restore(Device &device);

    // Connection attempts that `from` made to `to` so far.
    int connectionAttempts(const Device &from, const Device &to) const;
    // Connections (or attempts) `device`'s central holds now.
    int openConnections(const Device &device) const;
    // Reads of `device`'s characteristic answered so far, and the full values they returned.
    const QList<QByteArray> &valuesServed(const Device &device) const;

private:
    friend class FakeCentral;
    friend class FakePeripheral;

    bool inRange(const Device &a, const Device &b) const;
    Device *deviceFor(const QUuid &identifier) const;
    void deliver(QObject *context, std::function<void()> signal);
    // Reports advertising peripherals to every scanning central that has not seen them yet.
    void rescan();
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

    // The restoration identifier it was made with.
    const QString &restorationId() const { return m_restorationId; }
    QList<QUuid> connections() const { return m_links.values(); }

private:
    friend class FakeRadio;
    FakeCentral(FakeRadio::Device &device, QString restorationId);
    // The peer's peripheral when it is linked to this central and answers.
    FakePeripheral *answeringPeer(const QUuid &peer) const;
    void readFrom(QUuid peer, QUuid characteristic, int offset, QByteArray sofar);

    FakeRadio::Device &m_device;
    QString m_restorationId;
    bool m_scanning = false;
    QUuid m_scanService;
    QSet<QUuid> m_reported;
    QSet<QUuid> m_links; // connected or connecting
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
