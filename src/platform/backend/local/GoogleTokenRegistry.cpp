/*
 * Issues token pairs for Google identities and later maps an identity token back to its identity.
 * Expired grants are purged only in issue, so verify, which is const, has to test the expiry
 * itself.
 */
#include "GoogleTokenRegistry.h"

#include "RandomText.h"
#include "core/Clock.h"

#include <iterator>

GoogleTokenRegistry::Tokens GoogleTokenRegistry::issue(const GoogleIdentity &identity)
{
    const qint64 now = m_clock.uptimeMs();
    for (auto it = m_grants.begin(); it != m_grants.end();)
        it = it->expiresAtMs <= now ? m_grants.erase(it) : std::next(it);

    Tokens tokens{QStringLiteral("local-google-id.") + randomAlphanumeric(40),
                  QStringLiteral("local-google-access.") + randomAlphanumeric(40)};
    m_grants.insert(tokens.idToken, Grant{identity, tokens.accessToken, now + lifetimeMs});
    return tokens;
}

std::optional<GoogleIdentity> GoogleTokenRegistry::verify(const QString &idToken, const QString &accessToken) const
{
    const auto found = m_grants.constFind(idToken);
    // A grant ends at the exact millisecond: issued at uptime 1000, it is refused from 3601000 on.
    if (found == m_grants.constEnd() || found->expiresAtMs <= m_clock.uptimeMs())
        return std::nullopt;
    if (!accessToken.isEmpty() && accessToken != found->accessToken)
        return std::nullopt;
    return found->identity;
}
