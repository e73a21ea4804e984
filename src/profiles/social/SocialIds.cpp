/*
 * Checks rider ids, finds the signed-in rider and builds the document paths of follows and blocks.
 * The path builders take ids as they come, so callers run `isValidUid` first.
 */
#include "SocialIds.h"

#include "Platform.h"
#include "backend/Auth.h"

namespace SocialIds {

bool isValidUid(const QString &uid)
{
    if (uid.isEmpty() || uid.size() > maxUidLength)
        return false;
    for (const QChar c : uid) {
        // Plain ranges instead of QChar::isLetter, which would also take "ä" and letters of other
        // scripts. "_" stays out because `blockRecord` joins with it: "a_b" with "c" and "a" with
        // "b_c" would both give "a_b_c".
        const bool allowed = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                             || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-');
        if (!allowed)
            return false;
    }
    return true;
}

std::optional<QString> signedInRider()
{
    const Auth *auth = Platform::current().backend().auth.get();
    // A platform without an authentication client counts as nobody signed in.
    const std::optional<AuthAccount> account = auth ? auth->currentAccount() : std::nullopt;
    return account ? std::optional<QString>(account->uid) : std::nullopt;
}

DocumentPath userDocument(const QString &uid)
{
    return DocumentPath(QStringLiteral("users"), uid);
}

DocumentPath followingEdge(const QString &follower, const QString &followed)
{
    return userDocument(follower).collection(QStringLiteral("following")).document(followed);
}

DocumentPath followerEdge(const QString &followed, const QString &follower)
{
    return userDocument(followed).collection(QStringLiteral("followers")).document(follower);
}

DocumentPath blockRecord(const QString &blocker, const QString &blocked)
{
    return blockRecords().document(blocker + QLatin1Char('_') + blocked);
}

CollectionPath blockRecords()
{
    return CollectionPath(QStringLiteral("blockedUsers"));
}

} // namespace SocialIds
