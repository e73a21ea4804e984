#pragma once

#include "Platform.h"
#include "backend/Auth.h"
#include "backend/DocumentDatabase.h"
#include "backend/Functions.h"

// The backend clients of the installed platform, as the account code reaches them. Looked up at
// every use, so work that suspends never holds a client of a platform that was replaced.
namespace accountBackend {

inline Auth &auth()
{
    return *Platform::current().backend().auth;
}

inline DocumentDatabase &database()
{
    return *Platform::current().backend().database;
}

inline Functions &functions()
{
    return *Platform::current().backend().functions;
}

inline DocumentPath userPath(const QString &uid)
{
    return DocumentPath(QStringLiteral("users"), uid);
}

// Signs out, ignoring a failure: the callers' outcome does not depend on it.
inline void signOutQuietly()
{
    try {
        auth().signOut();
    } catch (const std::exception &) {
    }
}

} // namespace accountBackend
