#pragma once

#include "PasswordHash.h"
#include "backend/Auth.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// One account as the local authentication server keeps it.
struct StoredAccount
{
    QString uid;
    QString email; // lower case; empty when the account has none
    bool emailVerified = false;
    bool disabled = false;
    QString displayName;
    QUrl photoUrl;
    QString photoUrlText; // the address as the file held it, kept so that rewriting the file loses nothing
    std::optional<PasswordHash> password; // set while the account can sign in with a password
    QString googleSubject;                // the linked Google identity, empty when none
    qint64 createdAtMs = 0;
    qint64 lastSignInAtMs = 0;

    QStringList providerIds() const;
    // The address to write: as it was read, unless photoUrl was changed since.
    QString storedPhotoUrl() const;
    AuthAccount toAccount() const;
};

// Everything the local authentication server keeps: the accounts and who is signed in on this
// device.
struct AccountData
{
    QMap<QString, StoredAccount> accounts; // by uid
    QString currentUid;                    // empty when nobody is signed in
    QString currentProvider;               // AuthProvider of the current sign-in

    const StoredAccount *find(const QString &uid) const;
    const StoredAccount *findByEmail(const QString &email) const;
    const StoredAccount *findByGoogleSubject(const QString &subject) const;
};

// Keeps AccountData in a JSON file, or in memory when the path is empty. A file that cannot be read
// puts the store out of service: it is never overwritten, and every change throws.
class AccountStore
{
public:
    explicit AccountStore(QString filePath);

    // The accounts that the bytes of an accounts file hold (an empty object holds none); none, with
    // `error` set, unless every key is there with the right type and nothing else is.
    static std::optional<AccountData> parse(const QByteArray &contents, QString *error);
    // The bytes of an accounts file that holds `data`.
    static QByteArray serialize(const AccountData &data);

    // Why the file could not be read; empty when the store is in service.
    const QString &loadError() const { return m_loadError; }
    const AccountData &data() const { return m_data; }

    // Applies `change` to a copy and keeps it only when it was saved; throws BackendError (auth,
    // InternalError) when the store is out of service or the file cannot be written.
    void update(const std::function<void(AccountData &)> &change);
    // Throws when the store is out of service.
    void requireInService() const;

private:
    QString m_filePath;
    QString m_loadError;
    AccountData m_data;
};
