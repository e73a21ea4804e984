#pragma once

#include "BackendError.h"

#include <QString>
#include <QUrl>
#include <qcorotask.h>

// The Google sign-in client's own error codes (domain ErrorDomain::googleSignIn).
enum class GoogleSignInErrorCode : int {
    Unknown = -1,
    Keychain = -2,
    HasNoAuthInKeychain = -4,
    Canceled = -5,
};

inline bool isGoogleSignInError(const BackendError &error, GoogleSignInErrorCode code)
{
    return error.domain() == ErrorDomain::googleSignIn && error.code() == static_cast<int>(code);
}

// The Google user of a finished interactive sign-in; the tokens become an AuthCredential.
struct GoogleUser
{
    QString idToken; // empty when the provider gave none
    QString accessToken;
    QString profileName; // empty when the user has no profile
    QString email;
    QUrl photoUrl;
};

// The Google account sign-in client. Failures throw BackendError with domain
// ErrorDomain::googleSignIn; a rider who backs out gives GoogleSignInErrorCode::Canceled.
class GoogleSignIn
{
public:
    virtual ~GoogleSignIn() = default;

    // Runs the interactive sign-in for the OAuth client `clientId` of the backend configuration.
    virtual QCoro::Task<GoogleUser> signIn(QString clientId) = 0;
    virtual void signOut() = 0;
    virtual bool isSignedIn() const = 0;
    // Takes the redirect address that ends an interactive sign-in; false when `url` is not one.
    virtual bool handleRedirect(const QUrl &url) = 0;
};
