#pragma once

#include "backend/BackendError.h"

#include <QString>
#include <QVariantMap>

// Lets a test make the next calls of a local client fail, as a flaky network or server would.
class InjectedFailures
{
public:
    explicit InjectedFailures(QString domain) : m_domain(std::move(domain)) {}

    // The next `times` calls throw BackendError(domain, code, message, details); replaces an
    // earlier arming.
    void failNext(int code, QString message, int times = 1, QVariantMap details = {});
    // Throws the armed failure, if any, and counts it down.
    void throwIfArmed();

private:
    QString m_domain;
    int m_code = 0;
    QString m_message;
    QVariantMap m_details;
    int m_remaining = 0;
};

// The description the local clients give a failure of `code` when they have nothing more specific,
// in the device's language (German on a German device, English elsewhere).
QString describeBackendCode(BackendCode code);
