#include "PasswordHash.h"

#include "RandomText.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <stdexcept>

namespace {

QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    QByteArray secret = password.toUtf8();
    QByteArray key(PasswordHash::hashSize, Qt::Uninitialized);
    const int ok = PKCS5_PBKDF2_HMAC(secret.constData(), static_cast<int>(secret.size()),
                                     reinterpret_cast<const unsigned char *>(salt.constData()),
                                     static_cast<int>(salt.size()), iterations, EVP_sha256(),
                                     static_cast<int>(key.size()), reinterpret_cast<unsigned char *>(key.data()));
    OPENSSL_cleanse(secret.data(), static_cast<size_t>(secret.size()));
    if (ok != 1)
        throw std::runtime_error("password hashing failed");
    return key;
}

} // namespace

PasswordHash PasswordHash::create(const QString &password, int iterations)
{
    PasswordHash result;
    result.salt = randomBytes(saltSize);
    result.iterations = qMax(1, iterations);
    result.hash = derive(password, result.salt, result.iterations);
    return result;
}

bool PasswordHash::matches(const QString &password) const
{
    if (iterations < 1 || hash.size() != hashSize || salt.isEmpty())
        return false;
    const QByteArray candidate = derive(password, salt, iterations);
    return CRYPTO_memcmp(candidate.constData(), hash.constData(), static_cast<size_t>(hashSize)) == 0;
}
