#pragma once

#include <QByteArray>

#include <memory>

struct evp_pkey_st;

// A P-256 key through OpenSSL's EVP interface, for key agreement (ECDH) and signatures (ECDSA with
// SHA-256). Failures throw CryptoError (crypto/Symmetric.h) with a text that names no key bytes.
class P256Key
{
public:
    // A fresh key pair from OpenSSL's generator.
    static P256Key generate();
    // The private key from its stored form (the 32-byte scalar followed by the 65-byte public
    // point); a pair that does not belong together is refused.
    static P256Key fromStored(const QByteArray &stored);
    // A public key from its uncompressed X9.63 form (0x04, X, Y); a point off the curve is refused.
    // Every key this class holds was checked when it was made, so using it checks nothing again.
    static P256Key fromPublic(const QByteArray &x963);

    bool hasPrivate() const { return m_private; }
    // The uncompressed X9.63 form of the public point, 65 bytes.
    QByteArray publicX963() const;
    // The scalar (32 bytes, big-endian) and the public point: what fromStored() reads.
    QByteArray stored() const;

    // The ECDH shared secret (the 32-byte X coordinate) of this private key with `peer`.
    QByteArray sharedSecret(const P256Key &peer) const;
    // ECDSA over SHA-256 of `data`, in raw form: r then s, 32 bytes each; s is always the low form
    // (at most half the group order).
    QByteArray signRaw(const QByteArray &data) const;
    // Whether `signature` (raw r || s) is this public key's signature of `data`. Both forms of s
    // pass: a standard signer writes either, and packets queued by earlier builds carry both. The
    // same bytes thus have more than one valid signature, so whoever must recognise a signed thing
    // again compares its signed bytes, never its signature.
    bool verifyRaw(const QByteArray &data, const QByteArray &signature) const;

private:
    struct Free
    {
        void operator()(evp_pkey_st *key) const;
    };
    P256Key(evp_pkey_st *key, bool hasPrivate);

    std::shared_ptr<evp_pkey_st> m_key;
    bool m_private = false;
};
