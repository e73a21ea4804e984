#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

// Bluetooth Low Energy in the two roles the offline relay plays at once, and the general central
// role of the scooter inspector (any peripheral, all its services, reads and notifications; never a
// write). Calls return at once and their outcome arrives later as a signal on the main thread, as
// the phone stacks deliver them on the main queue. Peers are named by an identifier that stays the
// same while the stack runs.

enum class BluetoothState { Unknown, Resetting, Unsupported, Unauthorized, PoweredOff, PoweredOn };

// Attribute-protocol answers to a read request.
enum class AttResult : quint8 {
    Success = 0x00,
    ReadNotPermitted = 0x02,
    InvalidOffset = 0x07,
};

// Characteristic property bits, numbered as devices report them over the air.
namespace BleProperty {
constexpr quint8 Read = 0x02;
constexpr quint8 WriteWithoutResponse = 0x04;
constexpr quint8 Write = 0x08;
constexpr quint8 Notify = 0x10;
constexpr quint8 Indicate = 0x20;
} // namespace BleProperty

// One discovery report of a scan without a service filter.
struct BleAdvertisement
{
    QUuid peer;
    std::optional<QString> name; // the name the peripheral reports; none when it reports none
    int rssi = 0;                // signal strength of the report, in dBm
};

// One characteristic of a peer's service as discovery found it.
struct BleCharacteristic
{
    QUuid uuid;
    quint8 properties = 0; // BleProperty bits
};

// The text form the phone stacks give an attribute's UUID: the four or eight upper-case hex digits
// of a number assigned on the Bluetooth base UUID ("180A"), else the full upper-case form.
QString bleUuidText(const QUuid &uuid);

struct BleReadRequest
{
    quint64 id = 0;
    QUuid characteristic;
    int offset = 0;
};

// The scanning and reading side.
class BleCentral : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual BluetoothState state() const = 0;
    virtual bool isScanning() const = 0;
    // Scans for peripherals that advertise `service`; each one is reported once per scan.
    virtual void scanForPeripherals(const QUuid &service) = 0;
    virtual void stopScan() = 0;
    virtual void connectPeripheral(const QUuid &peer) = 0;
    // Ends a connection or a pending attempt; a connected peer then reports disconnected().
    virtual void cancelPeripheralConnection(const QUuid &peer) = 0;
    virtual void discoverServices(const QUuid &peer, const QUuid &service) = 0;
    virtual void discoverCharacteristics(const QUuid &peer, const QUuid &service, const QUuid &characteristic) = 0;
    // Reads the whole value, with offset reads when it is longer than one read.
    virtual void readValue(const QUuid &peer, const QUuid &service, const QUuid &characteristic) = 0;

    // Scans for every peripheral around, without a service filter: each is reported through
    // advertised() once per scan, and again when what it advertises changes.
    virtual void scanForAllPeripherals() = 0;
    // Whether connectPeripheral() can reach `peer`: this central has seen it in a scan. The stack
    // keeps knowing it after the scan ends.
    virtual bool knowsPeripheral(const QUuid &peer) const = 0;
    // Finds every service of a connected peer (servicesDiscovered), and every characteristic of one
    // of them with its properties (serviceCharacteristicsDiscovered).
    virtual void discoverAllServices(const QUuid &peer) = 0;
    virtual void discoverAllCharacteristics(const QUuid &peer, const QUuid &service) = 0;
    // Asks the peer to notify or indicate changes of the characteristic (valueNotified). There is no
    // way back: a subscription lasts as long as the connection.
    virtual void subscribe(const QUuid &peer, const QUuid &service, const QUuid &characteristic) = 0;

Q_SIGNALS:
    void stateChanged(BluetoothState state);
    void discovered(const QUuid &peer);
    void connected(const QUuid &peer);
    void failedToConnect(const QUuid &peer);
    void disconnected(const QUuid &peer);
    // `ok` false: the discovery failed; the lists hold what the peer offers of what was asked.
    void servicesDiscovered(const QUuid &peer, const QList<QUuid> &services, bool ok);
    void characteristicsDiscovered(const QUuid &peer, const QList<QUuid> &characteristics, bool ok);
    void valueRead(const QUuid &peer, const QUuid &characteristic, const QByteArray &value, bool ok);
    void advertised(const BleAdvertisement &advertisement);
    // `ok` false: the discovery failed and `characteristics` is empty.
    void serviceCharacteristicsDiscovered(const QUuid &peer, const QUuid &service,
                                          const QList<BleCharacteristic> &characteristics, bool ok);
    void valueNotified(const QUuid &peer, const QUuid &characteristic, const QByteArray &value);
    // The system brought the central back after the app was relaunched, with these connections.
    void restored(const QList<QUuid> &peers);
};

// The advertising and serving side: one primary service with one readable characteristic whose
// every read is answered by the owner through respond().
class BlePeripheral : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual BluetoothState state() const = 0;
    virtual bool isAdvertising() const = 0;
    virtual void addService(const QUuid &service, const QUuid &readableCharacteristic) = 0;
    virtual void removeAllServices() = 0;
    // Advertises only the list of service identifiers.
    virtual void startAdvertising(const QList<QUuid> &services) = 0;
    virtual void stopAdvertising() = 0;
    // Answers the read request `requestId` (from readRequested()); `value` counts only on Success.
    virtual void respond(quint64 requestId, AttResult result, const QByteArray &value) = 0;

Q_SIGNALS:
    void stateChanged(BluetoothState state);
    void serviceAdded(const QUuid &service, bool ok);
    void advertisingStarted(bool ok);
    void readRequested(const BleReadRequest &request);
    // The system brought the peripheral back after the app was relaunched.
    void restored();
};

// Makes the two roles; the restoration identifier names the role across relaunches where the
// platform restores Bluetooth state.
class BluetoothStack
{
public:
    virtual ~BluetoothStack() = default;

    virtual std::unique_ptr<BleCentral> makeCentral(const QString &restorationId) = 0;
    virtual std::unique_ptr<BlePeripheral> makePeripheral(const QString &restorationId) = 0;
};
