#pragma once

#include "Bluetooth.h"

// The stack of a device without Bluetooth: both roles report Unsupported and do nothing.
class NoBluetooth final : public BluetoothStack
{
public:
    std::unique_ptr<BleCentral> makeCentral(const QString &restorationId) override;
    std::unique_ptr<BlePeripheral> makePeripheral(const QString &restorationId) override;
};
