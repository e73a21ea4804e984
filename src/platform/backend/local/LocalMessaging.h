#pragma once

#include "InjectedFailures.h"
#include "backend/Messaging.h"

// The embedded push messaging client: random registration tokens, kept for the run. Unlike the
// phone's client it makes a token without waiting for a device token, because nothing on this
// machine ever delivers one.
class LocalMessaging final : public Messaging
{
public:
    static constexpr int tokenLength = 64;

    using Messaging::Messaging;

    QString currentToken() const override;
    QCoro::Task<QString> token() override;
    void setDeviceToken(const QByteArray &deviceToken) override;
    QCoro::Task<> deleteToken() override;

    QByteArray deviceToken() const { return m_deviceToken; }
    // Replaces the registration token, as the backend does now and then, and announces it.
    QString refreshToken();
    // The next `times` calls of token() or deleteToken() fail.
    void failNext(BackendCode code, int times = 1);

private:
    QString m_token;
    QByteArray m_deviceToken;
    InjectedFailures m_failures{ErrorDomain::messaging};
};
