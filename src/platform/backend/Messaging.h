#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <qcorotask.h>

// The push messaging client: the registration token under which the backend reaches this
// installation. Failures throw BackendError with domain ErrorDomain::messaging and a BackendCode.
class Messaging : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~Messaging() override = default;

    // The registration token the client holds, empty when it holds none.
    virtual QString currentToken() const = 0;
    // The registration token, made when the client holds none.
    virtual QCoro::Task<QString> token() = 0;
    // The platform's device token for remote notifications.
    virtual void setDeviceToken(const QByteArray &deviceToken) = 0;
    // Withdraws the registration token; the next token() makes a new one.
    virtual QCoro::Task<> deleteToken() = 0;

Q_SIGNALS:
    // A new registration token came into being (first made or replaced).
    void tokenRefreshed(const QString &token);
};
