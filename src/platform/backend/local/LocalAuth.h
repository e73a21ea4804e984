#pragma once

#include "AccountStore.h"
#include "InjectedFailures.h"
#include "backend/Auth.h"

#include <memory>
#include <optional>

class Clock;
class GoogleTokenRegistry;

// The embedded authentication server and its client in one: e-mail and password accounts with
// salted PBKDF2 hashes, Google credentials checked against the local Google sign-in's tokens, and
// the signed-in account of this device, all kept in a JSON file (or in memory).
//
// Like the hosted client, currentAccount() is the state seen at the last sign-in or reload(): a
// change made on the server side (a verified address, a disabled or removed account) shows only
// after reload().
class LocalAuth final : public Auth
{
public:
    static constexpr int uidLength = 28;
    static constexpr int minimumPasswordLength = 6;
    static constexpr qint64 tokenLifetimeMs = 3'600'000;

    // `clock` must outlive the client. An empty `storeFile` keeps the accounts in memory.
    // `passwordIterations` is the PBKDF2 count for new hashes (tests lower it for speed); stored
    // hashes keep the count they were made with.
    LocalAuth(Clock &clock, std::shared_ptr<GoogleTokenRegistry> googleTokens, QString storeFile = {},
              int passwordIterations = PasswordHash::defaultIterations, QObject *parent = nullptr);

    std::optional<AuthAccount> currentAccount() const override;
    QCoro::Task<AuthAccount> createAccount(QString email, QString password) override;
    QCoro::Task<AuthAccount> signInWithPassword(QString email, QString password) override;
    QCoro::Task<AuthAccount> signInWithCredential(AuthCredential credential) override;
    void signOut() override;
    QCoro::Task<> reload() override;
    QCoro::Task<> deleteAccount() override;
    QCoro::Task<AuthTokenResult> idTokenResult(bool forceRefresh) override;

    // Why the store file could not be read; then every operation fails and the file stays as it was.
    const QString &loadError() const { return m_store.loadError(); }

    // The server's side, for local server functions and tests. Changes throw BackendError when the
    // store is out of service.
    std::optional<AuthAccount> account(const QString &uid) const;
    QString uidForEmail(const QString &email) const;
    void markEmailVerified(const QString &uid, bool verified = true);
    // Gives the account a new password (a password reset); throws WeakPassword when it is too short.
    void setPassword(const QString &uid, const QString &password);
    // Moves the account's last sign-in (the identity token's authentication time) to `authTimeMs`.
    void setAuthTime(const QString &uid, qint64 authTimeMs);
    void setDisabled(const QString &uid, bool disabled);
    // Deletes the account on the server; a device signed in with it notices at its next reload().
    bool removeAccount(const QString &uid);

    // The next `times` operations that reach the server (everything but currentAccount()) fail.
    void failNext(AuthErrorCode code, int times = 1);

private:
    void beginSession(const StoredAccount &account);
    void endSession();
    // The stored account of the signed-in session; signs a removed or disabled account out.
    StoredAccount requireLiveAccount();
    void changeAccount(const QString &uid, const std::function<void(StoredAccount &)> &change);
    QString newUid() const;

    Clock &m_clock;
    std::shared_ptr<GoogleTokenRegistry> m_googleTokens;
    int m_passwordIterations;
    AccountStore m_store;
    InjectedFailures m_failures{ErrorDomain::auth};
    std::optional<AuthAccount> m_session;
    std::optional<AuthTokenResult> m_cachedToken;
};
