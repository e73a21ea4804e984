/*
 * Keeps named secrets as sealed byte values in the settings. The constructor loads the install's
 * secret once; add and find derive an item's key from it and from the item's name, so no key is
 * stored. A stored value is the nonce, the ciphertext and the tag in a row, and find cuts it apart
 * by the same lengths with which add joined it.
 */
#include "SealedKeychain.h"

#include "OwnerOnlyFile.h"
#include "Settings.h"
#include "crypto/Symmetric.h"

namespace {

constexpr int secretLength = 32;
constexpr int nonceLength = 12;
constexpr int tagLength = 16;

// Binds the item to its name: a sealed value moved to another service or account does not open.
QByteArray itemName(const QString &service, const QString &account)
{
    // The zero byte keeps the parts apart: "ab" with "c" and "a" with "bc" give different names.
    return service.toUtf8() + '\0' + account.toUtf8();
}

QByteArray itemKey(const QByteArray &secret, const QByteArray &name)
{
    // The same secret and name give the same key again; changing the label would leave every
    // stored item unopenable.
    return Crypto::hkdfSha256(secret, QByteArrayLiteral("quillmere-keychain-v1"), name, 32);
}

} // namespace

SealedKeychain::SealedKeychain(Settings &settings, QString secretFile)
    : m_settings(settings), m_secret(loadOrCreateSecret(secretFile))
{
}

QByteArray SealedKeychain::loadOrCreateSecret(const QString &path)
{
    return readOrCreateOwnerOnlyFile(path, secretLength, [] { return Crypto::randomBytes(secretLength); });
}

QString SealedKeychain::settingsKey(const QString &service, const QString &account)
{
    return QStringLiteral("keychain.") + service + QLatin1Char('.') + account;
}

Keychain::Lookup SealedKeychain::find(const QString &service, const QString &account) const
{
    if (m_secret.isEmpty())
        return {Status::Failure, {}};
    const std::optional<QByteArray> sealed = m_settings.bytes(settingsKey(service, account));
    if (!sealed)
        return {Status::ItemNotFound, {}};
    // 12 + 16 = 28 bytes is the least a seal can have; the ciphertext is what lies between, so 33
    // stored bytes hold 5 of it.
    if (sealed->size() < nonceLength + tagLength)
        return {Status::Failure, {}};
    const QByteArray name = itemName(service, account);
    try {
        const QByteArray nonce = sealed->left(nonceLength);
        const QByteArray tag = sealed->right(tagLength);
        const QByteArray ciphertext = sealed->mid(nonceLength, sealed->size() - nonceLength - tagLength);
        return {Status::Success, Crypto::aesGcmOpen(itemKey(m_secret, name), nonce, ciphertext, tag, name)};
    } catch (const CryptoError &) {
        return {Status::Failure, {}};
    }
}

Keychain::Status SealedKeychain::add(const QString &service, const QString &account, const QByteArray &data)
{
    if (m_secret.isEmpty())
        return Status::Failure;
    const QString key = settingsKey(service, account);
    // An existing item is not overwritten; a caller that wants to replace it has to remove it
    // first.
    if (m_settings.value(key).isValid())
        return Status::Failure;
    const QByteArray name = itemName(service, account);
    try {
        // The item's key is the same at each add, and GCM must not meet one nonce twice under one
        // key, so each seal draws a new one.
        const QByteArray nonce = Crypto::randomBytes(nonceLength);
        const Crypto::Sealed sealed = Crypto::aesGcmSeal(itemKey(m_secret, name), nonce, data, name);
        return m_settings.setValue(key, nonce + sealed.ciphertext + sealed.tag) ? Status::Success : Status::Failure;
    } catch (const CryptoError &) {
        return Status::Failure;
    }
}

Keychain::Status SealedKeychain::remove(const QString &service, const QString &account)
{
    const QString key = settingsKey(service, account);
    if (!m_settings.value(key).isValid())
        return Status::ItemNotFound;
    m_settings.remove(key);
    return Status::Success;
}
