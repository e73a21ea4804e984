/*
 * Identifies a relay packet, checks its signature and opens its sealed position. Both
 * signatureValid and open first pass the bytes through RelayPacket::header, whose exact length
 * check keeps the later slices in bounds. They are independent: open ignores the signature, so its
 * result alone does not tell which device sent the packet.
 */
#include "RelayPacketOpening.h"

#include "crypto/Symmetric.h"
#include "packet/P256.h"
#include "packet/RelayPacket.h"

#include <QtEndian>

#include <cmath>

namespace RelayPacketOpening {

QString deliveryId(const QByteArray &packet)
{
    // No header check here: input shorter than the signed part is hashed whole.
    return QString::fromLatin1(Crypto::sha256(packet.left(RelayPacket::signedLength)).toHex());
}

bool signatureValid(const QByteArray &packet, const P256Key &deviceKey)
{
    if (!RelayPacket::header(packet))
        return false;
    try {
        return deviceKey.verifyRaw(packet.left(RelayPacket::signedLength), packet.mid(RelayPacket::signedLength));
    } catch (const CryptoError &) {
        return false;
    }
}

std::optional<Opened> open(const QByteArray &packet, const P256Key &serverKey)
{
    if (!RelayPacket::header(packet))
        return std::nullopt;
    QByteArray plain;
    try {
        const P256Key ephemeral = P256Key::fromPublic(packet.mid(RelayPacket::headerLength, 65));
        const RelayPacket::SealKeys keys =
            RelayPacket::sealKeys(serverKey.sharedSecret(ephemeral), packet.left(RelayPacket::headerLength));
        // The header and the ephemeral key go in as additional data, so altering either fails the
        // opening just as altered ciphertext does.
        plain = Crypto::aesGcmOpen(keys.key, keys.nonce,
                                   packet.mid(RelayPacket::publicKeyEnd, RelayPacket::positionLength),
                                   packet.mid(RelayPacket::publicKeyEnd + RelayPacket::positionLength, 16),
                                   packet.left(RelayPacket::publicKeyEnd));
    } catch (const CryptoError &) {
        return std::nullopt;
    }
    Opened opened;
    const qint32 latitude = qFromBigEndian<qint32>(plain.constData());
    // No fix is still a success: the caller gets an Opened without a position, while nullopt
    // stands for a failed opening.
    if (latitude == RelayPacket::noLatitude)
        return opened;
    Position position;
    position.latitude = latitude / 100000.0;
    position.longitude = qFromBigEndian<qint32>(plain.constData() + 4) / 100000.0;
    position.accuracyMeters = qFromBigEndian<quint16>(plain.constData() + 8);
    position.ageSeconds = qFromBigEndian<quint16>(plain.constData() + 10);
    // Degrees no fix can have are no position.
    if (std::abs(position.latitude) <= 90 && std::abs(position.longitude) <= 180)
        opened.position = position;
    return opened;
}

} // namespace RelayPacketOpening
