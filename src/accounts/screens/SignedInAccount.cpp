/*
 * Reads the address from the authentication client at each call and keeps no copy; the client's
 * account changes are passed on as changed(), so bindings read it again.
 */
#include "SignedInAccount.h"

#include "Platform.h"
#include "backend/Auth.h"

SignedInAccount::SignedInAccount(QObject *parent) : QObject(parent)
{
    if (Auth *auth = Platform::current().backend().auth.get())
        connect(auth, &Auth::accountChanged, this, &SignedInAccount::changed);
}

QString SignedInAccount::email() const
{
    const Auth *auth = Platform::isInstalled() ? Platform::current().backend().auth.get() : nullptr;
    const std::optional<AuthAccount> account = auth ? auth->currentAccount() : std::nullopt;
    return account ? account->email : QString();
}

#include "moc_SignedInAccount.cpp"
