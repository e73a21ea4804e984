#pragma once

#include "backend/BackendError.h"

#include <QString>

// The refusals of the social graph's own checks, as BackendErrors of their own domain whose message
// is the rider's text in the device language.
namespace SocialGraphError {

inline const QString domain = QStringLiteral("SocialGraph");

// Nobody is signed in.
BackendError notSignedIn();
// The rider's own id where another rider's is needed.
BackendError ownProfile();
// An id our authentication never issues.
BackendError invalidUid();

} // namespace SocialGraphError
