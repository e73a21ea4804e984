#pragma once

#include "Keychain.h"

#include <QByteArray>
#include <QString>

class Settings;

// The desktop's keychain: every item is sealed with AES-256-GCM under a key derived (HKDF-SHA256)
// from a per-install secret, and the sealed bytes are kept in the user defaults. The secret lives
// in a file of its own that only the owner may read, so the settings file alone never yields an
// item. The service and account are bound into each seal, so an item cannot be moved to another
// name.
class SealedKeychain final : public Keychain
{
public:
    // `secretFile` is created (owner read/write only) with 32 random bytes when it does not exist.
    // A secret that cannot be read or made leaves every operation failing.
    SealedKeychain(Settings &settings, QString secretFile);

    Lookup find(const QString &service, const QString &account) const override;
    Status add(const QString &service, const QString &account, const QByteArray &data) override;
    Status remove(const QString &service, const QString &account) override;

    // Reads the secret of `path`, creating it when absent; empty when that fails.
    static QByteArray loadOrCreateSecret(const QString &path);

private:
    static QString settingsKey(const QString &service, const QString &account);

    Settings &m_settings;
    QByteArray m_secret;
};
