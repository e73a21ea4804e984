#pragma once

#include "BackendError.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <qcorotask.h>

#include <optional>

// The authentication client's own error codes (domain ErrorDomain::auth), in its usual numbering.
enum class AuthErrorCode : int {
    InvalidCredential = 17004,
    UserDisabled = 17005,
    OperationNotAllowed = 17006,
    EmailAlreadyInUse = 17007,
    InvalidEmail = 17008,
    WrongPassword = 17009,
    TooManyRequests = 17010,
    UserNotFound = 17011,
    AccountExistsWithDifferentCredential = 17012,
    RequiresRecentLogin = 17014,
    NetworkError = 17020,
    UserTokenExpired = 17021,
    WeakPassword = 17026,
    MissingEmail = 17034,
    NullUser = 17067,
    InternalError = 17999,
};

inline bool isAuthError(const BackendError &error, AuthErrorCode code)
{
    return error.domain() == ErrorDomain::auth && error.code() == static_cast<int>(code);
}

// Identifiers of the ways an account can sign in.
namespace AuthProvider {
inline const QString password = QStringLiteral("password");
inline const QString google = QStringLiteral("google.com");
} // namespace AuthProvider

// The signed-in account as the client last saw it; reload() brings it up to date.
struct AuthAccount
{
    QString uid;
    QString email;           // empty when the account has none
    QUrl photoUrl;           // empty when the account has no photo
    QStringList providerIds; // AuthProvider identifiers, in the order they were added
    bool emailVerified = false;
    QString displayName; // empty when none

    bool operator==(const AuthAccount &other) const = default;
};

// Proof of an identity from another provider, handed to signInWithCredential().
struct AuthCredential
{
    QString providerId;
    QString idToken;
    QString accessToken;

    static AuthCredential google(QString idToken, QString accessToken)
    {
        return {AuthProvider::google, std::move(idToken), std::move(accessToken)};
    }
};

// The identity token of the current account and its claims, times in ms since 1970.
struct AuthTokenResult
{
    QString token;
    qint64 authTimeMs = 0; // the account's last sign-in
    qint64 issuedAtMs = 0;
    qint64 expirationMs = 0;
    QString signInProvider; // AuthProvider identifier of that sign-in
};

// The account authentication client. Failures throw BackendError with domain ErrorDomain::auth and
// an AuthErrorCode. Everything runs on the main thread.
class Auth : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~Auth() override = default;

    // The signed-in account, none when nobody is signed in.
    virtual std::optional<AuthAccount> currentAccount() const = 0;

    // Creates an e-mail and password account and signs it in.
    virtual QCoro::Task<AuthAccount> createAccount(QString email, QString password) = 0;
    virtual QCoro::Task<AuthAccount> signInWithPassword(QString email, QString password) = 0;
    // Signs in with another provider's identity, creating the account on its first sign-in.
    virtual QCoro::Task<AuthAccount> signInWithCredential(AuthCredential credential) = 0;
    // Forgets the signed-in account on this device; may throw.
    virtual void signOut() = 0;
    // Fetches the current account's state from the server (verification flag, providers, ...). A
    // deleted or disabled account is signed out and the error is thrown.
    virtual QCoro::Task<> reload() = 0;
    // Deletes the current account and signs it out.
    virtual QCoro::Task<> deleteAccount() = 0;
    // The current account's identity token; a cached one unless `forceRefresh`.
    virtual QCoro::Task<AuthTokenResult> idTokenResult(bool forceRefresh) = 0;

Q_SIGNALS:
    // currentAccount() changed: a sign-in, a sign-out, a deletion, or a reload with new values.
    void accountChanged();
};
