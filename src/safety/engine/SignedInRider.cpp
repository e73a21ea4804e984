/*
 * Reads the account id straight from the authentication client; no client, no account and an empty
 * uid all give none.
 */
#include "SignedInRider.h"

#include "Platform.h"
#include "backend/Auth.h"

std::optional<QString> signedInRiderId()
{
    const Auth *auth = Platform::current().backend().auth.get();
    if (!auth)
        return std::nullopt;
    const std::optional<AuthAccount> account = auth->currentAccount();
    if (!account || account->uid.isEmpty())
        return std::nullopt;
    return account->uid;
}
