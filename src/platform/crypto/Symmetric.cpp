#include "Symmetric.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <memory>

namespace {

struct CipherContextFree
{
    void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};
struct KdfContextFree
{
    void operator()(EVP_KDF_CTX *context) const { EVP_KDF_CTX_free(context); }
};

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;
using KdfContext = std::unique_ptr<EVP_KDF_CTX, KdfContextFree>;

constexpr int gcmTagLength = 16;
constexpr int gcmNonceLength = 12;
constexpr int aesKeyLength = 32;

unsigned char *bytes(QByteArray &data)
{
    return reinterpret_cast<unsigned char *>(data.data());
}

const unsigned char *bytes(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}

void require(bool ok, const char *what)
{
    if (!ok)
        throw CryptoError(what);
}

// Algorithms are looked up in OpenSSL's provider store once: a lookup by name (which EVP_aes_256_gcm()
// and a digest's name in parameters cost on every use) takes locks and a few microseconds. Fetched
// algorithms are immutable and may be shared by every thread; the process keeps them until it ends.
const EVP_CIPHER *aes256Gcm()
{
    static EVP_CIPHER *const cipher = EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr);
    require(cipher != nullptr, "AES-GCM: unavailable");
    return cipher;
}

CipherContext gcmContext(bool encrypt, const QByteArray &key, const QByteArray &nonce)
{
    require(key.size() == aesKeyLength && nonce.size() == gcmNonceLength, "AES-GCM: wrong key or nonce length");
    CipherContext context(EVP_CIPHER_CTX_new());
    require(context != nullptr, "AES-GCM: no context");
    // 12 bytes is the nonce length GCM starts with.
    require(EVP_CipherInit_ex2(context.get(), aes256Gcm(), bytes(key), bytes(nonce), encrypt ? 1 : 0, nullptr) == 1,
            "AES-GCM: init");
    return context;
}

const EVP_MD *sha256Digest()
{
    static EVP_MD *const digest = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    require(digest != nullptr, "SHA-256: unavailable");
    return digest;
}

KdfContext newHkdfContext()
{
    static EVP_KDF *const kdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
    require(kdf != nullptr, "HKDF: unavailable");
    KdfContext context(EVP_KDF_CTX_new(kdf));
    char digest[] = "SHA256";
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_end(),
    };
    require(context != nullptr && EVP_KDF_CTX_set_params(context.get(), params) == 1, "HKDF: no context");
    return context;
}

// A context of HKDF over SHA-256 for this thread, its digest set once: setting it by name on a fresh
// context looks SHA-256 up again for every derivation (and OpenSSL 3.0 cannot copy an HKDF context).
// No other thread touches it; each derivation sets its own key, salt and information.
EVP_KDF_CTX *keptHkdfContext()
{
    thread_local const KdfContext context = newHkdfContext();
    return context.get();
}

void addAad(EVP_CIPHER_CTX *context, const QByteArray &aad)
{
    int length = 0;
    if (!aad.isEmpty())
        require(EVP_CipherUpdate(context, nullptr, &length, bytes(aad), int(aad.size())) == 1, "AES-GCM: aad");
}

} // namespace

namespace Crypto {

QByteArray randomBytes(int count)
{
    QByteArray out(count, '\0');
    require(count == 0 || RAND_bytes(bytes(out), count) == 1, "random bytes");
    return out;
}

QByteArray sha256(const QByteArray &data)
{
    QByteArray out(32, '\0');
    unsigned int length = 0;
    require(EVP_Digest(data.constData(), size_t(data.size()), bytes(out), &length, sha256Digest(), nullptr) == 1
                && length == 32,
            "SHA-256");
    return out;
}

QByteArray hkdfSha256(const QByteArray &secret, const QByteArray &salt, const QByteArray &info, int length)
{
    // OpenSSL 3.0 leaves a context's earlier salt in place when given an empty one: an empty salt or
    // information gets a context of its own.
    KdfContext own;
    EVP_KDF_CTX *context = nullptr;
    if (salt.isEmpty() || info.isEmpty()) {
        own = newHkdfContext();
        context = own.get();
    } else {
        context = keptHkdfContext();
    }
    QByteArray secretCopy = secret;
    QByteArray saltCopy = salt;
    QByteArray infoCopy = info;
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, secretCopy.data(), size_t(secretCopy.size())),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, saltCopy.data(), size_t(saltCopy.size())),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, infoCopy.data(), size_t(infoCopy.size())),
        OSSL_PARAM_construct_end(),
    };
    QByteArray out(length, '\0');
    const bool derived = EVP_KDF_derive(context, bytes(out), size_t(length), params) == 1;
    // The secret does not stay behind in the kept context: a key of one zero byte replaces it (the
    // context clears the one it drops).
    unsigned char placeholder = 0;
    const OSSL_PARAM wipe[] = {
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, &placeholder, 1),
        OSSL_PARAM_construct_end(),
    };
    EVP_KDF_CTX_set_params(context, wipe);
    require(derived, "HKDF: derive");
    return out;
}

Sealed aesGcmSeal(const QByteArray &key, const QByteArray &nonce, const QByteArray &plain, const QByteArray &aad)
{
    CipherContext context = gcmContext(true, key, nonce);
    addAad(context.get(), aad);
    Sealed sealed;
    sealed.ciphertext.resize(plain.size());
    int length = 0;
    if (!plain.isEmpty())
        require(EVP_EncryptUpdate(context.get(), bytes(sealed.ciphertext), &length, bytes(plain), int(plain.size())) == 1,
                "AES-GCM: seal");
    int finalLength = 0;
    require(EVP_EncryptFinal_ex(context.get(), bytes(sealed.ciphertext) + length, &finalLength) == 1, "AES-GCM: final");
    sealed.tag.resize(gcmTagLength);
    require(EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, gcmTagLength, sealed.tag.data()) == 1,
            "AES-GCM: tag");
    return sealed;
}

QByteArray aesGcmOpen(const QByteArray &key, const QByteArray &nonce, const QByteArray &ciphertext,
                      const QByteArray &tag, const QByteArray &aad)
{
    require(tag.size() == gcmTagLength, "AES-GCM: wrong tag length");
    CipherContext context = gcmContext(false, key, nonce);
    addAad(context.get(), aad);
    QByteArray plain(ciphertext.size(), '\0');
    int length = 0;
    if (!ciphertext.isEmpty())
        require(EVP_DecryptUpdate(context.get(), bytes(plain), &length, bytes(ciphertext), int(ciphertext.size())) == 1,
                "AES-GCM: open");
    QByteArray tagCopy = tag;
    require(EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, gcmTagLength, tagCopy.data()) == 1,
            "AES-GCM: tag");
    int finalLength = 0;
    require(EVP_DecryptFinal_ex(context.get(), bytes(plain) + length, &finalLength) == 1,
            "AES-GCM: the data does not match its tag");
    return plain;
}

} // namespace Crypto
