/*
 * Supplies a central and a peripheral that accept every call and carry none of it out, so callers
 * need no special path for a device without Bluetooth. The central announces Unsupported once
 * through the event loop; the peripheral tells it only when state() is asked. Restoration
 * identifiers are ignored, as there is nothing to restore.
 */
#include "NoBluetooth.h"

#include <QTimer>

namespace {

class NoCentral final : public BleCentral
{
public:
    // Says once what it is, as a stack reports its state after a central is made.
    NoCentral()
    {
        // The zero timer fires after the constructor has returned, so the owner has time to
        // connect to the signal. With this as context, nothing fires if the central is destroyed
        // first.
        QTimer::singleShot(0, this, [this] { Q_EMIT stateChanged(BluetoothState::Unsupported); });
    }

    BluetoothState state() const override { return BluetoothState::Unsupported; }
    bool isScanning() const override { return false; }
    // No discovery or failure signal follows a request, so a caller must go by state() rather than
    // wait for an answer.
    void scanForPeripherals(const QUuid &) override {}
    void stopScan() override {}
    void connectPeripheral(const QUuid &) override {}
    void cancelPeripheralConnection(const QUuid &) override {}
    void discoverServices(const QUuid &, const QUuid &) override {}
    void discoverCharacteristics(const QUuid &, const QUuid &, const QUuid &) override {}
    void readValue(const QUuid &, const QUuid &, const QUuid &) override {}
    void scanForAllPeripherals() override {}
    bool knowsPeripheral(const QUuid &) const override { return false; }
    void discoverAllServices(const QUuid &) override {}
    void discoverAllCharacteristics(const QUuid &, const QUuid &) override {}
    void subscribe(const QUuid &, const QUuid &, const QUuid &) override {}
};

class NoPeripheral final : public BlePeripheral
{
public:
    BluetoothState state() const override { return BluetoothState::Unsupported; }
    bool isAdvertising() const override { return false; }
    // No serviceAdded signal follows either.
    void addService(const QUuid &, const QUuid &) override {}
    void removeAllServices() override {}
    void startAdvertising(const QList<QUuid> &) override {}
    void stopAdvertising() override {}
    void respond(quint64, AttResult, const QByteArray &) override {}
};

} // namespace

std::unique_ptr<BleCentral> NoBluetooth::makeCentral(const QString &)
{
    return std::make_unique<NoCentral>();
}

std::unique_ptr<BlePeripheral> NoBluetooth::makePeripheral(const QString &)
{
    return std::make_unique<NoPeripheral>();
}
