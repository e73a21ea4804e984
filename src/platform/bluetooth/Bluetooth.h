#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <memory>

// Bluetooth Low Energy in the two roles the offline relay plays at once. Calls return at once and
// their outcome arrives later as a signal on the main thread, as the phone stacks deliver them on
// the main queue. Peers are named by an identifier that stays the same while the stack runs.

enum class BluetoothState { Unknown, Resetting, Unsupported, Unauthorized, PoweredOff, PoweredOn };

// Attribute-protocol answers to a read request.
enum class AttResult : quint8 {
    Success = 0x00,
    ReadNotPermitted = 0x02,
    InvalidOffset = 0x07,
};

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
