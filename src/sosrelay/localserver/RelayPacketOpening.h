#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class P256Key;

// The backend's side of a relay packet: checking the device's signature and opening the sealed
// position with the backend's relay key. Both take any bytes and never throw.
namespace RelayPacketOpening {

struct Position
{
    double latitude = 0;  // degrees
    double longitude = 0; // degrees
    int accuracyMeters = 0;
    int ageSeconds = 0;   // from the fix to the packet's creation
};

struct Opened
{
    std::optional<Position> position; // none when the rider's phone had no usable fix
};

// What a delivered packet is remembered by: the SHA-256 of its signed bytes (0..106) as 64 lowercase
// hex digits. Not of the whole packet: an ECDSA signature has more than one valid form (s and n - s,
// or a second signature of the same bytes), and a copy with another form must not raise the alert
// again once the rider is safe.
QString deliveryId(const QByteArray &packet);
// Whether the packet is 171 bytes of version 1 signed by `deviceKey`.
bool signatureValid(const QByteArray &packet, const P256Key &deviceKey);
// The plain position; none when the packet is malformed or its seal does not open.
std::optional<Opened> open(const QByteArray &packet, const P256Key &serverKey);

} // namespace RelayPacketOpening
