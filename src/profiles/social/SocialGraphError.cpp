/*
 * Builds the refusals that the follow and block code throws on its own checks, each with a backend
 * code and a text in German and English. Their own domain keeps them apart from database errors
 * that carry the same code.
 */
#include "SocialGraphError.h"

#include "text/FeatureText.h"

namespace SocialGraphError {

BackendError notSignedIn()
{
    return BackendError(domain, BackendCode::Unauthenticated,
                        featureText(QStringLiteral("Bitte melde dich an."), QStringLiteral("Please sign in.")));
}

BackendError ownProfile()
{
    return BackendError(domain, BackendCode::FailedPrecondition,
                        featureText(QStringLiteral("Das ist dein eigenes Profil."),
                                    QStringLiteral("This is your own profile.")));
}

BackendError invalidUid()
{
    // The text speaks of a missing profile, but the code is InvalidArgument: a caller that tests
    // for NotFound does not catch this.
    return BackendError(domain, BackendCode::InvalidArgument,
                        featureText(QStringLiteral("Dieses Profil gibt es nicht."),
                                    QStringLiteral("This profile does not exist.")));
}

} // namespace SocialGraphError
