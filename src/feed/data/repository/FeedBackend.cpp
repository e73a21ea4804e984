/*
 * Looks up the current platform's clients on each call and keeps nothing between calls.
 * database(), functions() and storage() dereference their pointers, so those clients must be set
 * before use; a missing auth client merely reads as nobody signed in.
 */
#include "FeedBackend.h"

#include "Platform.h"
#include "backend/Auth.h"
#include "core/Clock.h"

namespace FeedBackend {

DocumentDatabase &database()
{
    return *Platform::current().backend().database;
}

Functions &functions()
{
    return *Platform::current().backend().functions;
}

FileStorage &storage()
{
    return *Platform::current().backend().storage;
}

std::optional<QString> signedInUid()
{
    const Auth *auth = Platform::current().backend().auth.get();
    if (!auth)
        return std::nullopt;
    const std::optional<AuthAccount> account = auth->currentAccount();
    if (!account)
        return std::nullopt;
    return account->uid;
}

qint64 nowMs()
{
    return Platform::current().clock().nowMs();
}

} // namespace FeedBackend
