/*
 * Points the delivered list at the signed-in account, once at the call and again on every
 * accountChanged signal.
 */
#include "Notifications.h"

#include "backend/Auth.h"

namespace {

QString signedInAccountId(const Auth &auth)
{
    const std::optional<AuthAccount> account = auth.currentAccount();
    // No account becomes an empty id, which showAccount takes as nobody.
    return account ? account->uid : QString();
}

} // namespace

void showDeliveredOfSignedInAccount(Notifications &notifications, Auth &auth)
{
    notifications.showAccount(signedInAccountId(auth));
    QObject::connect(&auth, &Auth::accountChanged, &notifications,
                     [&notifications, &auth] { notifications.showAccount(signedInAccountId(auth)); });
}
