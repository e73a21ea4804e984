#pragma once

#include "FakeRadio.h"

#include <QUuid>

#include <optional>

// A scooter on the fake radio for tests and screen pictures: device information (readable names
// and firmware), a battery level that reads and notifies, and a vendor service with a command
// characteristic that only takes writes and a status characteristic that notifies.
namespace FakeScooter {

QUuid deviceInformation();   // 180A
QUuid manufacturerName();    // 2A29, read
QUuid modelNumber();         // 2A24, read
QUuid firmwareRevision();    // 2A26, read
QUuid battery();             // 180F
QUuid batteryLevel();        // 2A19, read and notify
QUuid vendorService();
QUuid vendorCommand();       // write and write without response
QUuid vendorStatus();        // notify

QList<FakeRadio::GattService> services();

// Adds the scooter to `radio`, advertising `name` at `rssi` dBm.
FakeRadio::Device &add(FakeRadio &radio, const QString &label, std::optional<QString> name, int rssi);

} // namespace FakeScooter
