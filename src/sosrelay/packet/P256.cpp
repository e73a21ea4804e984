#include "P256.h"

#include "crypto/Symmetric.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

namespace {

constexpr int scalarLength = 32;
constexpr int pointLength = 65;
char groupName[] = "prime256v1";

void require(bool ok, const char *what)
{
    if (!ok)
        throw CryptoError(what);
}

struct ContextFree
{
    void operator()(EVP_PKEY_CTX *context) const { EVP_PKEY_CTX_free(context); }
};
struct BnFree
{
    void operator()(BIGNUM *number) const { BN_clear_free(number); }
};
struct BuildFree
{
    void operator()(OSSL_PARAM_BLD *build) const { OSSL_PARAM_BLD_free(build); }
};
struct ParamsFree
{
    void operator()(OSSL_PARAM *params) const { OSSL_PARAM_free(params); }
};
struct SigFree
{
    void operator()(ECDSA_SIG *signature) const { ECDSA_SIG_free(signature); }
};

using Context = std::unique_ptr<EVP_PKEY_CTX, ContextFree>;

// The order n of P-256's group, and n / 2 rounded down: an s above it is the "high" form.
const BIGNUM *groupOrder()
{
    static const BIGNUM *const n = [] {
        BIGNUM *number = nullptr;
        BN_hex2bn(&number, "FFFFFFFF00000000FFFFFFFFFFFFFFFFBCE6FAADA7179E84F3B9CAC2FC632551");
        return number;
    }();
    return n;
}

const BIGNUM *halfOrder()
{
    static const BIGNUM *const half = [] {
        BIGNUM *number = BN_dup(groupOrder());
        BN_rshift1(number, number);
        return number;
    }();
    return half;
}

EVP_PKEY *fromData(const QByteArray *scalar, const QByteArray &point)
{
    std::unique_ptr<OSSL_PARAM_BLD, BuildFree> build(OSSL_PARAM_BLD_new());
    require(build != nullptr, "P-256: no parameters");
    std::unique_ptr<BIGNUM, BnFree> privateNumber;
    require(OSSL_PARAM_BLD_push_utf8_string(build.get(), OSSL_PKEY_PARAM_GROUP_NAME, groupName, 0) == 1
                && OSSL_PARAM_BLD_push_octet_string(build.get(), OSSL_PKEY_PARAM_PUB_KEY, point.constData(),
                                                    size_t(point.size()))
                       == 1,
            "P-256: parameters");
    if (scalar) {
        privateNumber.reset(BN_bin2bn(reinterpret_cast<const unsigned char *>(scalar->constData()),
                                      int(scalar->size()), nullptr));
        require(privateNumber && OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_PRIV_KEY, privateNumber.get()) == 1,
                "P-256: private parameters");
    }
    std::unique_ptr<OSSL_PARAM, ParamsFree> params(OSSL_PARAM_BLD_to_param(build.get()));
    require(params != nullptr, "P-256: parameters");
    Context context(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
    require(context && EVP_PKEY_fromdata_init(context.get()) == 1, "P-256: import");
    EVP_PKEY *key = nullptr;
    require(EVP_PKEY_fromdata(context.get(), &key, scalar ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY, params.get()) == 1
                && key,
            "P-256: not a key of the curve");
    return key;
}

} // namespace

void P256Key::Free::operator()(evp_pkey_st *key) const
{
    EVP_PKEY_free(key);
}

P256Key::P256Key(evp_pkey_st *key, bool hasPrivate) : m_key(key, Free()), m_private(hasPrivate) {}

P256Key P256Key::generate()
{
    // A context kept per thread: EVP_EC_gen would build the curve's group anew for every key, which
    // costs as much as the key itself.
    thread_local const Context context = [] {
        Context made(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
        require(made && EVP_PKEY_keygen_init(made.get()) == 1
                    && EVP_PKEY_CTX_set_group_name(made.get(), groupName) == 1,
                "P-256: key generation");
        return made;
    }();
    EVP_PKEY *key = nullptr;
    require(EVP_PKEY_keygen(context.get(), &key) == 1 && key, "P-256: key generation");
    return P256Key(key, true);
}

P256Key P256Key::fromStored(const QByteArray &stored)
{
    require(stored.size() == scalarLength + pointLength, "P-256: stored key has the wrong length");
    const QByteArray scalar = stored.left(scalarLength);
    P256Key key(fromData(&scalar, stored.mid(scalarLength)), true);
    Context check(EVP_PKEY_CTX_new_from_pkey(nullptr, key.m_key.get(), nullptr));
    require(check && EVP_PKEY_pairwise_check(check.get()) == 1, "P-256: stored key is not a valid pair");
    return key;
}

P256Key P256Key::fromPublic(const QByteArray &x963)
{
    require(x963.size() == pointLength && x963.at(0) == 0x04, "P-256: not an uncompressed point");
    // A copy of a public key of the curve takes the new point: importing each key from parameters
    // would build the curve's group anew, which costs more than the checks. Decoding the point
    // refuses one off the curve or outside the field.
    thread_local const std::shared_ptr<evp_pkey_st> publicTemplate(
        fromData(nullptr, P256Key::generate().publicX963()), Free());
    P256Key key(EVP_PKEY_dup(publicTemplate.get()), false);
    require(key.m_key != nullptr, "P-256: import");
    require(EVP_PKEY_set1_encoded_public_key(key.m_key.get(), reinterpret_cast<const unsigned char *>(x963.constData()),
                                             size_t(x963.size()))
                == 1,
            "P-256: the point is not on the curve");
    // P-256 has cofactor 1: every point on the curve but infinity lies in the group of prime order,
    // so the quick check (on the curve, not infinity) refuses what the full one would, without its
    // scalar multiplication.
    Context check(EVP_PKEY_CTX_new_from_pkey(nullptr, key.m_key.get(), nullptr));
    require(check && EVP_PKEY_public_check_quick(check.get()) == 1, "P-256: the point is not on the curve");
    return key;
}

QByteArray P256Key::publicX963() const
{
    QByteArray point(pointLength, '\0');
    size_t length = 0;
    require(EVP_PKEY_set_utf8_string_param(m_key.get(), OSSL_PKEY_PARAM_EC_POINT_CONVERSION_FORMAT, "uncompressed") == 1,
            "P-256: point format");
    require(EVP_PKEY_get_octet_string_param(m_key.get(), OSSL_PKEY_PARAM_PUB_KEY,
                                            reinterpret_cast<unsigned char *>(point.data()), size_t(point.size()),
                                            &length)
                    == 1
                && length == size_t(pointLength),
            "P-256: public point");
    return point;
}

QByteArray P256Key::stored() const
{
    require(m_private, "P-256: no private key");
    BIGNUM *raw = nullptr;
    require(EVP_PKEY_get_bn_param(m_key.get(), OSSL_PKEY_PARAM_PRIV_KEY, &raw) == 1, "P-256: private scalar");
    std::unique_ptr<BIGNUM, BnFree> number(raw);
    QByteArray scalar(scalarLength, '\0');
    require(BN_bn2binpad(number.get(), reinterpret_cast<unsigned char *>(scalar.data()), scalarLength) == scalarLength,
            "P-256: private scalar");
    return scalar + publicX963();
}

QByteArray P256Key::sharedSecret(const P256Key &peer) const
{
    require(m_private, "P-256: no private key");
    Context context(EVP_PKEY_CTX_new_from_pkey(nullptr, m_key.get(), nullptr));
    // Every key was checked when it was made or read (fromPublic, fromStored, generate): checking the
    // peer again here would double the cost of the agreement.
    require(context && EVP_PKEY_derive_init(context.get()) == 1
                && EVP_PKEY_derive_set_peer_ex(context.get(), peer.m_key.get(), 0) == 1,
            "ECDH: init");
    QByteArray secret(scalarLength, '\0');
    size_t length = size_t(secret.size());
    require(EVP_PKEY_derive(context.get(), reinterpret_cast<unsigned char *>(secret.data()), &length) == 1
                && length == size_t(scalarLength),
            "ECDH: derive");
    return secret;
}

QByteArray P256Key::signRaw(const QByteArray &data) const
{
    require(m_private, "P-256: no private key");
    // ECDSA with SHA-256 signs the data's digest: hashing here and signing the digest gives the
    // signature EVP_DigestSign would, without the digest fetched by name for every signature.
    const QByteArray digest = Crypto::sha256(data);
    Context context(EVP_PKEY_CTX_new_from_pkey(nullptr, m_key.get(), nullptr));
    require(context && EVP_PKEY_sign_init(context.get()) == 1, "ECDSA: init");
    const auto *input = reinterpret_cast<const unsigned char *>(digest.constData());
    // The DER form of two 32-byte numbers takes at most 72 bytes.
    QByteArray der(72, '\0');
    size_t length = size_t(der.size());
    require(EVP_PKEY_sign(context.get(), reinterpret_cast<unsigned char *>(der.data()), &length, input,
                          size_t(digest.size()))
                == 1,
            "ECDSA: sign");
    const auto *cursor = reinterpret_cast<const unsigned char *>(der.constData());
    std::unique_ptr<ECDSA_SIG, SigFree> signature(d2i_ECDSA_SIG(nullptr, &cursor, long(length)));
    require(signature != nullptr, "ECDSA: signature form");
    // (r, s) and (r, n - s) are both valid: sign with the smaller s alone, so that our signature of
    // given bytes has one form (as verifiers that refuse the larger one expect).
    const BIGNUM *s = ECDSA_SIG_get0_s(signature.get());
    std::unique_ptr<BIGNUM, BnFree> lowS;
    if (BN_cmp(s, halfOrder()) > 0) {
        lowS.reset(BN_new());
        require(lowS && BN_sub(lowS.get(), groupOrder(), s) == 1, "ECDSA: low s");
        s = lowS.get();
    }
    QByteArray raw(2 * scalarLength, '\0');
    auto *out = reinterpret_cast<unsigned char *>(raw.data());
    require(BN_bn2binpad(ECDSA_SIG_get0_r(signature.get()), out, scalarLength) == scalarLength
                && BN_bn2binpad(s, out + scalarLength, scalarLength) == scalarLength,
            "ECDSA: raw form");
    return raw;
}

bool P256Key::verifyRaw(const QByteArray &data, const QByteArray &signature) const
{
    if (signature.size() != 2 * scalarLength)
        return false;
    const auto *in = reinterpret_cast<const unsigned char *>(signature.constData());
    std::unique_ptr<ECDSA_SIG, SigFree> parsed(ECDSA_SIG_new());
    BIGNUM *r = BN_bin2bn(in, scalarLength, nullptr);
    BIGNUM *s = BN_bin2bn(in + scalarLength, scalarLength, nullptr);
    if (!parsed || !r || !s || ECDSA_SIG_set0(parsed.get(), r, s) != 1) {
        BN_free(r);
        BN_free(s);
        return false;
    }
    unsigned char *der = nullptr;
    const int derLength = i2d_ECDSA_SIG(parsed.get(), &der);
    if (derLength <= 0)
        return false;
    std::unique_ptr<unsigned char, void (*)(unsigned char *)> derOwner(der, [](unsigned char *p) { OPENSSL_free(p); });
    const QByteArray digest = Crypto::sha256(data);
    Context context(EVP_PKEY_CTX_new_from_pkey(nullptr, m_key.get(), nullptr));
    if (!context || EVP_PKEY_verify_init(context.get()) != 1)
        return false;
    return EVP_PKEY_verify(context.get(), der, size_t(derLength), reinterpret_cast<const unsigned char *>(digest.constData()),
                           size_t(digest.size()))
           == 1;
}
