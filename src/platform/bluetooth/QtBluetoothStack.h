#pragma once

#include "Bluetooth.h"

// Bluetooth LE through Qt Bluetooth, for machines with a radio. Qt's peripheral role answers reads
// from a stored value by itself, so the peripheral asks its owner for the whole value once a second
// while it advertises and stores the answer; a read sees a value at most a second old. Qt offers no
// state restoration, so restored() is never reported.
class QtBluetoothStack final : public BluetoothStack
{
public:
    std::unique_ptr<BleCentral> makeCentral(const QString &restorationId) override;
    std::unique_ptr<BlePeripheral> makePeripheral(const QString &restorationId) override;
};
