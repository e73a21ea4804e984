/*
 * Wraps the three consent functions of the backend. Each request goes through call(), which
 * reduces the answer to a dictionary, and the two that yield a state pass it on to
 * LegalConsentState::fromAnswer. Exceptions are not caught here, so callers must handle them.
 */
#include "LegalConsentRepository.h"

#include "Platform.h"
#include "backend/Functions.h"

QCoro::Task<QVariantMap> LegalConsentRepository::call(QString name, QVariantMap payload)
{
    const QVariant answer = co_await Platform::current().backend().functions->call(name, payload);
    co_return answer.typeId() == QMetaType::QVariantMap ? answer.toMap() : QVariantMap();
}

QCoro::Task<LegalConsentState> LegalConsentRepository::fetch()
{
    const QVariantMap answer = co_await call(QStringLiteral("getLegalConsent"), QVariantMap());
    co_return LegalConsentState::fromAnswer(answer);
}

QCoro::Task<LegalConsentState> LegalConsentRepository::accept(QString version, bool emailUpdates)
{
    const QVariantMap request{{QStringLiteral("termsVersion"), version},
                              {QStringLiteral("accepted"), true},
                              {QStringLiteral("emailUpdates"), emailUpdates}};
    const QVariantMap answer = co_await call(QStringLiteral("acceptLegalTerms"), request);
    co_return LegalConsentState::fromAnswer(answer);
}

// The answer is discarded, so an exception is the only sign of failure a caller gets.
QCoro::Task<> LegalConsentRepository::setEmailUpdates(bool enabled)
{
    const QVariantMap request{{QStringLiteral("enabled"), enabled}};
    co_await call(QStringLiteral("setEmailUpdates"), request);
}
