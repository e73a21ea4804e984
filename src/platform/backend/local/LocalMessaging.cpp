#include "LocalMessaging.h"

#include "RandomText.h"

QString LocalMessaging::currentToken() const
{
    return m_token;
}

QCoro::Task<QString> LocalMessaging::token()
{
    m_failures.throwIfArmed();
    if (m_token.isEmpty())
        refreshToken();
    // QCoro 0.8 moves from an lvalue given to co_return: hand out a copy of the member.
    co_return QString(m_token);
}

void LocalMessaging::setDeviceToken(const QByteArray &deviceToken)
{
    m_deviceToken = deviceToken;
    // The phone's client completes its registration once the device token arrives.
    if (m_token.isEmpty())
        refreshToken();
}

QCoro::Task<> LocalMessaging::deleteToken()
{
    m_failures.throwIfArmed();
    m_token.clear();
    co_return;
}

QString LocalMessaging::refreshToken()
{
    const QString fresh = randomAlphanumeric(tokenLength);
    m_token = fresh;
    Q_EMIT tokenRefreshed(fresh);
    return fresh;
}

void LocalMessaging::failNext(BackendCode code, int times)
{
    m_failures.failNext(static_cast<int>(code), describeBackendCode(code), times);
}
