/*
 * Builds relay packets and reads their headers back. A packet is a 14-byte header, the 65-byte
 * ephemeral public key, the 12-byte sealed position with its 16-byte tag, and a 64-byte signature
 * over those 107 bytes. The order of the appends matters, since key derivation, the seal's
 * additional data and the signature each cover bytes already in place. Opening uses sealKeys too,
 * so both sides must change together.
 */
#include "RelayPacket.h"

#include "P256.h"
#include "crypto/Symmetric.h"

#include <QtEndian>

#include <cmath>
#include <optional>

namespace RelayPacket {

namespace {

constexpr double coordinateScale = 100000.0;
constexpr double maxCreationSeconds = 4294967295.0;

void appendBigEndian32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

void appendBigEndian16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToBigEndian(value, bytes);
    out.append(bytes, 2);
}

// Rounded with halves away from zero and held to 0..65535; not a number counts as 0.
quint16 clampedUnsigned16(double value)
{
    if (std::isnan(value))
        return 0;
    const double rounded = std::round(value);
    if (rounded <= 0)
        return 0;
    if (rounded >= 65535)
        return 65535;
    return quint16(rounded);
}

bool isUsableFix(const Location &location)
{
    return std::isfinite(location.latitude) && std::isfinite(location.longitude)
           && std::abs(location.latitude) <= 90.0 && std::abs(location.longitude) <= 180.0
           && std::isfinite(location.accuracyMeters) && location.accuracyMeters >= 0;
}

// The backend's relay key stays the same for months: import it (and check its point) once per
// thread, not for every packet.
const P256Key &serverKeyFrom(const QByteArray &x963)
{
    thread_local QByteArray lastBytes;
    thread_local std::optional<P256Key> lastKey;
    // The returned reference points into this thread's cache: a later call with other bytes ends
    // the key it refers to.
    if (!lastKey || lastBytes != x963) {
        lastKey.reset();
        lastKey = P256Key::fromPublic(x963);
        lastBytes = x963;
    }
    return *lastKey;
}

} // namespace

const QByteArray &info()
{
    static const QByteArray label = QByteArrayLiteral("quillmere-relay-v1");
    return label;
}

QByteArray plainPosition(const std::optional<Location> &location, quint32 creationSeconds)
{
    QByteArray plain;
    plain.reserve(positionLength);
    // A missing or unusable fix still fills all 12 bytes, so the packet keeps its one valid
    // length.
    if (!location || !isUsableFix(*location)) {
        appendBigEndian32(plain, quint32(noLatitude));
        plain.append(8, '\0');
        return plain;
    }
    // Hundred-thousandths of a degree: 52.123456 becomes 5212346, and 180 degrees, 18000000, fits
    // easily in 32 bits.
    appendBigEndian32(plain, quint32(qint32(std::round(location->latitude * coordinateScale))));
    appendBigEndian32(plain, quint32(qint32(std::round(location->longitude * coordinateScale))));
    appendBigEndian16(plain, clampedUnsigned16(location->accuracyMeters));
    // The fix's age: a packet made at second 1000 with a fix from 940000 ms gives 60. A fix later
    // than the packet's creation gives 0.
    appendBigEndian16(plain, clampedUnsigned16(double(creationSeconds) - double(location->capturedAtMs) / 1000.0));
    return plain;
}

SealKeys sealKeys(const QByteArray &sharedSecret, const QByteArray &header)
{
    // The first 32 bytes are the key, the next 12 the nonce. The nonce is not sent but follows
    // from the secret and header, so reusing an ephemeral key under the same header would repeat
    // both.
    const QByteArray derived = Crypto::hkdfSha256(sharedSecret, header, info(), 44);
    return {derived.left(32), derived.mid(32, 12)};
}

QByteArray build(const QByteArray &keyId, double createdAtSeconds, bool automatic,
                 const std::optional<Location> &location, const QByteArray &serverPublicKey, const Signer &sign,
                 const P256Key &ephemeral)
{
    if (keyId.size() != keyIdLength)
        throw PacketError();
    // Before 1970 (or not a number) is 0; the fraction is dropped, not rounded.
    const double seconds = std::isnan(createdAtSeconds) || createdAtSeconds < 0 ? 0.0 : std::trunc(createdAtSeconds);
    // A larger value, infinity included, would not fit the 32-bit field, and converting it would
    // be undefined.
    if (seconds > maxCreationSeconds)
        throw PacketError();
    const quint32 creation = quint32(seconds);

    QByteArray packet;
    packet.reserve(length);
    packet.append(char(version));
    packet.append(automatic ? char(1) : char(0));
    packet.append(keyId);
    appendBigEndian32(packet, creation);
    packet.append(ephemeral.publicX963());

    const QByteArray plain = plainPosition(location, creation);
    const SealKeys keys = sealKeys(ephemeral.sharedSecret(serverKeyFrom(serverPublicKey)), packet.left(headerLength));
    const Crypto::Sealed sealed = Crypto::aesGcmSeal(keys.key, keys.nonce, plain, packet.left(publicKeyEnd));
    packet.append(sealed.ciphertext);
    packet.append(sealed.tag);

    const QByteArray signature = sign(packet);
    if (signature.size() != signatureLength || packet.size() != signedLength)
        throw PacketError();
    packet.append(signature);
    return packet;
}

std::optional<Header> header(const QByteArray &packet)
{
    if (packet.size() != length || quint8(packet.at(0)) != version)
        return std::nullopt;
    Header header;
    // Only the lowest bit is read; other set bits do not make the packet malformed.
    header.automatic = (quint8(packet.at(1)) & 1) != 0;
    header.keyIdHex = QString::fromLatin1(packet.mid(2, keyIdLength).toHex());
    header.createdAt = qFromBigEndian<quint32>(packet.constData() + 10);
    return header;
}

} // namespace RelayPacket
