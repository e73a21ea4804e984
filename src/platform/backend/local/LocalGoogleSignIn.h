#pragma once

#include "InjectedFailures.h"
#include "GoogleTokenRegistry.h"
#include "backend/GoogleSignIn.h"

#include <memory>

// A Google sign-in without a browser: it "signs in" a configured test account at once and hands
// out tokens that LocalAuth accepts as a credential. Tests can make it cancel or fail.
class LocalGoogleSignIn final : public GoogleSignIn
{
public:
    LocalGoogleSignIn(std::shared_ptr<GoogleTokenRegistry> tokens, GoogleIdentity testAccount);

    // Fails with Unknown when `clientId` is empty, as an unconfigured client does.
    QCoro::Task<GoogleUser> signIn(QString clientId) override;
    void signOut() override;
    bool isSignedIn() const override;
    // The local flow has no browser round trip, so no address is ever its redirect.
    bool handleRedirect(const QUrl &url) override;

    void setTestAccount(GoogleIdentity testAccount);
    // The rider backs out of the next `times` sign-ins.
    void cancelNext(int times = 1);
    // Makes sign-ins finish without an identity token, as a misconfigured provider does.
    void setWithholdsIdToken(bool withholds);
    void failNext(GoogleSignInErrorCode code, int times = 1);

private:
    std::shared_ptr<GoogleTokenRegistry> m_tokens;
    GoogleIdentity m_testAccount;
    bool m_withholdsIdToken = false;
    bool m_signedIn = false;
    InjectedFailures m_failures{ErrorDomain::googleSignIn};
};
