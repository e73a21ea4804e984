#include "AlertRemoteStop.h"

#include "SafetyAnswerReaders.h"
#include "SafetyViewModel.h"
#include "SignedInRider.h"

#include "Platform.h"
#include "backend/BackendError.h"
#include "core/Clock.h"
#include "text/DictionaryReaders.h"

namespace {

constexpr int attempts = 6;

bool isSignedIn(const QString &uid)
{
    const std::optional<QString> current = signedInRiderId();
    return current && *current == uid;
}

} // namespace

bool isDefinitive(const std::exception &error)
{
    const auto *backendError = dynamic_cast<const BackendError *>(&error);
    if (!backendError || backendError->domain() != ErrorDomain::functions)
        return false;
    switch (static_cast<BackendCode>(backendError->code())) {
    case BackendCode::InvalidArgument:
    case BackendCode::PermissionDenied:
    case BackendCode::ResourceExhausted:
    case BackendCode::FailedPrecondition:
    case BackendCode::Unauthenticated:
        return true;
    default:
        return false;
    }
}

QString describeFailure(const std::exception &error)
{
    if (const auto *backendError = dynamic_cast<const BackendError *>(&error))
        return backendError->message();
    return QString::fromUtf8(error.what());
}

qint64 retryDelayMs(int failedAttempts)
{
    return failedAttempts <= 1 ? 2000 : failedAttempts == 2 ? 4000 : 8000;
}

QCoro::Task<RemoteStop> stopRemote(std::optional<QString> incidentId, QString uid)
{
    for (int attempt = 1;; ++attempt) {
        if (!isSignedIn(uid))
            co_return RemoteStop{RemoteStop::Outcome::riderChanged, {}};
        try {
            QString id = incidentId.value_or(QString());
            if (id.isEmpty()) {
                const QVariantMap status = co_await SafetyViewModel::call(QStringLiteral("getSafetyStatus"), QVariantMap());
                // Another rider's status names another rider's incident.
                if (!isSignedIn(uid))
                    co_return RemoteStop{RemoteStop::Outcome::riderChanged, {}};
                id = featureIdentity(featureRecord(status, QStringLiteral("incident")));
                if (id.isEmpty())
                    co_return RemoteStop{RemoteStop::Outcome::ended, {}};
            }
            const QVariantMap request{{QStringLiteral("incidentId"), id}};
            co_await SafetyViewModel::call(QStringLiteral("stopSafetyAlert"), request);
            co_return RemoteStop{RemoteStop::Outcome::ended, {}};
        } catch (const std::exception &error) {
            // A refusal is final, but it does not end the alert: the rider must hear that it runs on.
            if (isDefinitive(error))
                co_return RemoteStop{RemoteStop::Outcome::refused, describeFailure(error)};
        }
        co_await Platform::current().clock().sleep(retryDelayMs(attempt));
        if (attempt == attempts)
            co_return RemoteStop{RemoteStop::Outcome::unreachable, {}};
    }
}
