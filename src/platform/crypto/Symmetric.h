#pragma once

#include <QByteArray>

#include <stdexcept>

// Thin wrappers of OpenSSL's EVP interface for the symmetric primitives several parts share. Each
// throws CryptoError when OpenSSL reports a failure; none of them logs its inputs.
class CryptoError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

namespace Crypto {

// `count` bytes from OpenSSL's CSPRNG.
QByteArray randomBytes(int count);
QByteArray sha256(const QByteArray &data);
// HKDF (RFC 5869) over SHA-256.
QByteArray hkdfSha256(const QByteArray &secret, const QByteArray &salt, const QByteArray &info, int length);

struct Sealed
{
    QByteArray ciphertext;
    QByteArray tag; // 16 bytes
};

// AES-256-GCM with a 32-byte key and a 12-byte nonce.
Sealed aesGcmSeal(const QByteArray &key, const QByteArray &nonce, const QByteArray &plain, const QByteArray &aad);
// Throws CryptoError when the tag does not match (the data or the additional data was changed).
QByteArray aesGcmOpen(const QByteArray &key, const QByteArray &nonce, const QByteArray &ciphertext,
                      const QByteArray &tag, const QByteArray &aad);

} // namespace Crypto
