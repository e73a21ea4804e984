#pragma once

#include "crypto/Symmetric.h"
#include "packet/P256.h"
#include "packet/RelayPacket.h"

#include <QByteArray>

#include <optional>

// A device key, a backend key and a packet builder over them, with the backend's view of a packet.
struct PacketFixture
{
    P256Key device = P256Key::generate();
    P256Key server = P256Key::generate();
    QByteArray keyId = QByteArray::fromHex("01ab00ff10203040");

    RelayPacket::Signer signer() const
    {
        const P256Key key = device;
        return [key](const QByteArray &data) { return key.signRaw(data); };
    }

    QByteArray build(double createdAt, const std::optional<RelayPacket::Location> &location = std::nullopt,
                     bool automatic = false) const
    {
        return RelayPacket::build(keyId, createdAt, automatic, location, server.publicX963(), signer(),
                                  P256Key::generate());
    }

    // The 12 plain position bytes, opened as the backend opens them.
    QByteArray plainOf(const QByteArray &packet) const
    {
        const P256Key ephemeral = P256Key::fromPublic(packet.mid(14, 65));
        const RelayPacket::SealKeys keys = RelayPacket::sealKeys(server.sharedSecret(ephemeral), packet.left(14));
        return Crypto::aesGcmOpen(keys.key, keys.nonce, packet.mid(79, 12), packet.mid(91, 16), packet.left(79));
    }
};

// A packet with only a readable header (the queue judges nothing else): version 1, created at
// `createdAt`, `fill` in every other byte so that packets of one creation time can differ.
inline QByteArray headerOnlyPacket(qint64 createdAt, char fill = 'x')
{
    QByteArray packet(RelayPacket::length, fill);
    packet[0] = 1;
    packet[1] = 0;
    for (int i = 0; i < 4; ++i)
        packet[10 + i] = char((createdAt >> (8 * (3 - i))) & 0xFF);
    return packet;
}
