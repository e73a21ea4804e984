#pragma once

#include "ScooterGattRecords.h"

#include <QByteArray>
#include <QString>

#include <optional>

// How much of a value is shown: a device may send anything, so a longer one is cut with " …".
inline constexpr int scooterShownValueBytes = 64;

// Each byte as two upper-case hex digits, joined by single spaces; no bytes give the empty text.
// Bytes beyond scooterShownValueBytes are left out and marked with " …".
QString scooterHexText(const QByteArray &value);

// The device row's label: the reported name as it is when there is a non-empty one, otherwise the
// identifier's 36-character upper-case text.
QString scooterDeviceLabel(const ScooterDevice &device);

// "Capabilities: R·W·N" (an en dash for none), followed by " · Last value: " and the value when
// one was received, an empty value included.
QString scooterCapabilitiesLine(const ScooterCharacteristicInfo &info, const std::optional<QString> &lastValue);
