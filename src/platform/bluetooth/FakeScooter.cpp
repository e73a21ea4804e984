/*
 * Builds the GATT table of a simulated scooter and registers it on a fake radio as an accessory.
 * The accessors hand out the UUIDs that the table is built from, so a test can name a
 * characteristic with the same functions. add() passes a freshly built table to the radio, which
 * plays the device from then on.
 */
#include "FakeScooter.h"

namespace {

// Puts a 16-bit assigned number into the Bluetooth base UUID: 0x180F becomes
// 0000180f-0000-1000-8000-00805f9b34fb.
QUuid bluetoothAssignedUuid(quint16 number)
{
    return QUuid(number, 0x0000, 0x1000, 0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB);
}

} // namespace

namespace FakeScooter {

QUuid deviceInformation() { return bluetoothAssignedUuid(0x180A); }
QUuid manufacturerName() { return bluetoothAssignedUuid(0x2A29); }
QUuid modelNumber() { return bluetoothAssignedUuid(0x2A24); }
QUuid firmwareRevision() { return bluetoothAssignedUuid(0x2A26); }
QUuid battery() { return bluetoothAssignedUuid(0x180F); }
QUuid batteryLevel() { return bluetoothAssignedUuid(0x2A19); }
QUuid vendorService() { return QUuid(QStringLiteral("{a3c87500-8ed3-4bdf-8a39-a01bebede295}")); }
QUuid vendorCommand() { return QUuid(QStringLiteral("{a3c87501-8ed3-4bdf-8a39-a01bebede295}")); }
QUuid vendorStatus() { return QUuid(QStringLiteral("{a3c87502-8ed3-4bdf-8a39-a01bebede295}")); }

QList<FakeRadio::GattService> services()
{
    using namespace BleProperty;
    // The battery level is one byte, 0x57, which reads as 87 percent. The vendor characteristics
    // start empty.
    return {
        {deviceInformation(),
         {{manufacturerName(), Read, QByteArrayLiteral("Roller Works")},
          {modelNumber(), Read, QByteArrayLiteral("RX-1")},
          {firmwareRevision(), Read, QByteArrayLiteral("1.4.2")}}},
        {battery(), {{batteryLevel(), quint8(Read | Notify), QByteArray(1, char(0x57))}}},
        {vendorService(),
         {{vendorCommand(), quint8(Write | WriteWithoutResponse), {}},
          {vendorStatus(), Notify, {}}}},
    };
}

FakeRadio::Device &add(FakeRadio &radio, const QString &label, std::optional<QString> name, int rssi)
{
    return radio.addAccessory(label, std::move(name), rssi, services());
}

} // namespace FakeScooter
