#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <qcorotask.h>

#include <utility>

// The callable server-function client of one region. A request is a dictionary of null, flags,
// integers, doubles, texts, lists and dictionaries; the answer is any such value. Failures throw
// BackendError with domain ErrorDomain::functions, a BackendCode, the server's message and the
// details dictionary the server attached; no answer within the time-out gives DeadlineExceeded.
class Functions
{
public:
    static constexpr qint64 defaultTimeoutMs = 70'000;

    virtual ~Functions() = default;

    virtual QString region() const = 0;

    QCoro::Task<QVariant> call(QString name, QVariantMap data, qint64 timeoutMs = defaultTimeoutMs)
    {
        return invoke(std::move(name), std::move(data), timeoutMs);
    }

protected:
    virtual QCoro::Task<QVariant> invoke(QString name, QVariantMap data, qint64 timeoutMs) = 0;
};
