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

// Thrown inside stopRemote() when the status lists an incident it cannot read: the lookup is then
// as good as a failed call and is tried again.
struct UnreadableIncident
{
};

QVariantMap stopRequest(const QString &id)
{
    return QVariantMap{{QStringLiteral("incidentId"), id}};
}

} // namespace

ListedIncident listedIncident(const QVariantMap &status)
{
    const auto found = status.constFind(QStringLiteral("incident"));
    if (found == status.constEnd() || found->isNull()) {
        // Only a status the server really sent proves that nothing runs: one without its own time
        // (a broken answer, or one that was no dictionary at all) proves nothing.
        if (!(featureNumber(status, QStringLiteral("serverNow")) > 0))
            return {ListedIncident::Kind::unreadable, {}, {}};
        return {};
    }
    if (found->typeId() != QMetaType::QVariantMap)
        return {ListedIncident::Kind::unreadable, {}, {}};
    const QVariantMap record = found->toMap();
    if (record.isEmpty())
        return featureNumber(status, QStringLiteral("serverNow")) > 0 ? ListedIncident{}
                                                                       : ListedIncident{ListedIncident::Kind::unreadable, {}, {}};
    const QVariant id = record.value(QStringLiteral("id"));
    if (id.typeId() != QMetaType::QString || id.toString().isEmpty())
        return {ListedIncident::Kind::unreadable, {}, record};
    return {ListedIncident::Kind::found, id.toString(), record};
}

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

QCoro::Task<RemoteStop> stopRemote(std::optional<QString> incidentId, QString uid, StopConditions conditions)
{
    // Asked before every call: a stop sent for a rider who has left, or against a new alert, would
    // end what the rider wants running.
    const auto blocked = [&uid, &conditions]() -> std::optional<RemoteStop::Outcome> {
        if (!isSignedIn(uid))
            return RemoteStop::Outcome::riderChanged;
        if (conditions.wanted && !conditions.wanted())
            return RemoteStop::Outcome::superseded;
        return std::nullopt;
    };
    std::optional<QString> known = incidentId && !incidentId->isEmpty() ? incidentId : std::nullopt;
    for (int attempt = 1;; ++attempt) {
        if (const auto outcome = blocked())
            co_return RemoteStop{*outcome, {}, known};
        std::shared_ptr<Settlement> landing;
        try {
            QString id = known.value_or(QString());
            if (id.isEmpty()) {
                const QVariantMap status = co_await SafetyViewModel::call(QStringLiteral("getSafetyStatus"), QVariantMap());
                // Another rider's status names another rider's incident.
                if (const auto outcome = blocked())
                    co_return RemoteStop{*outcome, {}, known};
                const ListedIncident listed = listedIncident(status);
                if (listed.kind == ListedIncident::Kind::none)
                    co_return RemoteStop{RemoteStop::Outcome::ended, {}, QString()};
                if (listed.kind == ListedIncident::Kind::unreadable)
                    throw UnreadableIncident();
                id = listed.id;
                known = id;
            }
            if (conditions.stopCall) {
                landing = std::make_shared<Settlement>();
                *conditions.stopCall = landing;
            }
            const QVariantMap request = stopRequest(id);
            co_await SafetyViewModel::call(QStringLiteral("stopSafetyAlert"), request);
            if (landing)
                landing->settle();
            co_return RemoteStop{RemoteStop::Outcome::ended, {}, known};
        } catch (const UnreadableIncident &) {
        } catch (const std::exception &error) {
            if (landing)
                landing->settle();
            // A refusal is final, but it does not end the alert: the rider must hear that it runs on.
            if (isDefinitive(error))
                co_return RemoteStop{RemoteStop::Outcome::refused, describeFailure(error), known};
        }
        co_await Platform::current().clock().sleep(retryDelayMs(attempt));
        if (attempt == attempts)
            co_return RemoteStop{RemoteStop::Outcome::unreachable, {}, known};
    }
}
