#pragma once

#include "engine/OfflineRelay.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

class P256Key;

// The 171-byte packet of an offline SOS, byte for byte as every phone's relay and the backend
// read it (every integer big-endian, times in whole seconds since 1970):
//
//   0  version 1 | 1 automatic flag | 2..9 key id | 10..13 creation time      (the plain header)
//   14..78  the packet's one-time P-256 public key, uncompressed
//   79..90  the sealed position (AES-256-GCM) | 91..106 its tag
//   107..170  ECDSA P-256 / SHA-256 signature of bytes 0..106, r then s
//
// The key and nonce of the seal come from HKDF-SHA256 over the ECDH secret of the one-time key and
// the backend's relay key, salted with the header; bytes 0..78 are authenticated with the seal.
// Phones that carry a packet read only its header.
namespace RelayPacket {

constexpr int length = 171;
constexpr int headerLength = 14;
constexpr int keyIdLength = 8;
constexpr int publicKeyEnd = 79;
constexpr int signedLength = 107;
constexpr int signatureLength = 64;
constexpr int positionLength = 12;
constexpr quint8 version = 1;
// The latitude field of a packet without a position; no real latitude scales to it.
constexpr qint32 noLatitude = 0x7FFFFFFF;

// The HKDF shared information: the 18 ASCII bytes "quillmere-relay-v1".
const QByteArray &info();

using Location = RelayLocation;

// What any phone can read of a packet.
struct Header
{
    bool automatic = false;
    QString keyIdHex;       // the 8 key-id bytes as 16 lowercase hex digits
    qint64 createdAt = 0;   // seconds since 1970

    bool operator==(const Header &) const = default;
};

// The packet cannot be made from these arguments; carries no text.
class PacketError : public std::exception
{
public:
    const char *what() const noexcept override { return "invalid relay packet input"; }
};

// Signs the 107 bytes before the signature; returns the raw 64-byte signature or throws.
using Signer = std::function<QByteArray(const QByteArray &)>;

// Builds one packet. Throws PacketError for a key id that is not 8 bytes, a creation time beyond
// the field's range, or a signature that is not 64 bytes; passes the errors of the server key, the
// key agreement, the seal and `sign` on unchanged. A location that is not a usable fix (a negative
// or unknown accuracy, coordinates that are not finite degrees) is sent as no position: an SOS
// without a position still goes out.
QByteArray build(const QByteArray &keyId, double createdAtSeconds, bool automatic,
                 const std::optional<Location> &location, const QByteArray &serverPublicKey, const Signer &sign,
                 const P256Key &ephemeral);

// The header of a packet; none unless it is 171 bytes of version 1. Checks nothing else.
std::optional<Header> header(const QByteArray &packet);

// The 12 plain position bytes as build() seals them.
QByteArray plainPosition(const std::optional<Location> &location, quint32 creationSeconds);

// The AES key (32 bytes) and nonce (12 bytes) of a packet from the ECDH secret and its header.
struct SealKeys
{
    QByteArray key;
    QByteArray nonce;
};
SealKeys sealKeys(const QByteArray &sharedSecret, const QByteArray &header);

} // namespace RelayPacket
