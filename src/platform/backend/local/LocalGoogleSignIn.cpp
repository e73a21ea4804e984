/*
 * Completes a sign-in at once for a preset account, with tokens issued by a shared registry. Armed
 * failures are checked before any token is issued, so a failed attempt changes nothing but the
 * failure state. The signed-in flag is separate from the tokens.
 */
#include "LocalGoogleSignIn.h"

namespace {

QString describe(GoogleSignInErrorCode code)
{
    switch (code) {
    case GoogleSignInErrorCode::Canceled:
        return QStringLiteral("The user canceled the sign-in flow.");
    case GoogleSignInErrorCode::Keychain:
        return QStringLiteral("The sign-in could not be stored on this device.");
    case GoogleSignInErrorCode::HasNoAuthInKeychain:
        return QStringLiteral("There is no earlier sign-in to restore.");
    case GoogleSignInErrorCode::Unknown:
        break;
    }
    // Reached by Unknown and by a value outside the enumeration.
    return QStringLiteral("The sign-in failed.");
}

} // namespace

LocalGoogleSignIn::LocalGoogleSignIn(std::shared_ptr<GoogleTokenRegistry> tokens, GoogleIdentity testAccount)
    : m_tokens(std::move(tokens)), m_testAccount(std::move(testAccount))
{
}

QCoro::Task<GoogleUser> LocalGoogleSignIn::signIn(QString clientId)
{
    // Checked before the armed failures, so a call without an identifier reports this error even
    // when a cancellation is pending.
    if (clientId.isEmpty())
        throw BackendError(ErrorDomain::googleSignIn, static_cast<int>(GoogleSignInErrorCode::Unknown),
                           QStringLiteral("No OAuth client identifier was configured."));
    m_failures.throwIfArmed();

    const GoogleTokenRegistry::Tokens tokens = m_tokens->issue(m_testAccount);
    m_signedIn = true;
    // Withholding affects only what is returned: the registry has issued both tokens, and the
    // access token is still handed over.
    co_return GoogleUser{m_withholdsIdToken ? QString() : tokens.idToken, tokens.accessToken, m_testAccount.name,
                         m_testAccount.email, m_testAccount.photoUrl};
}

void LocalGoogleSignIn::signOut()
{
    // Clears the flag only; the registry is not told, and the test account stays set for the next
    // sign-in.
    m_signedIn = false;
}

bool LocalGoogleSignIn::isSignedIn() const
{
    return m_signedIn;
}

bool LocalGoogleSignIn::handleRedirect(const QUrl &)
{
    return false;
}

void LocalGoogleSignIn::setTestAccount(GoogleIdentity testAccount)
{
    // Takes effect at the next signIn(); an existing sign-in stays marked as signed in.
    m_testAccount = std::move(testAccount);
}

void LocalGoogleSignIn::cancelNext(int times)
{
    failNext(GoogleSignInErrorCode::Canceled, times);
}

void LocalGoogleSignIn::setWithholdsIdToken(bool withholds)
{
    m_withholdsIdToken = withholds;
}

void LocalGoogleSignIn::failNext(GoogleSignInErrorCode code, int times)
{
    m_failures.failNext(static_cast<int>(code), describe(code), times);
}
