#pragma once

#include <QHash>
#include <QString>
#include <QUrl>

#include <optional>

class Clock;

// A Google identity as the provider vouches for it.
struct GoogleIdentity
{
    QString subject; // the provider's stable user id
    QString email;   // empty when the Google account shares none
    bool emailVerified = true;
    QString name;
    QUrl photoUrl;
};

// The tokens that the local Google sign-in hands out, so that the local authentication server can
// check a credential instead of believing any text. Tokens live for an hour of clock time, like the
// provider's identity tokens.
class GoogleTokenRegistry
{
public:
    static constexpr qint64 lifetimeMs = 3'600'000;

    struct Tokens
    {
        QString idToken;
        QString accessToken;
    };

    // `clock` must outlive the registry.
    explicit GoogleTokenRegistry(Clock &clock) : m_clock(clock) {}

    Tokens issue(const GoogleIdentity &identity);
    // The identity behind an issued, unexpired identity token; an access token, when given, must
    // be the one issued with it.
    std::optional<GoogleIdentity> verify(const QString &idToken, const QString &accessToken) const;

private:
    struct Grant
    {
        GoogleIdentity identity;
        QString accessToken;
        qint64 expiresAtMs = 0;
    };

    Clock &m_clock;
    QHash<QString, Grant> m_grants; // by identity token
};
