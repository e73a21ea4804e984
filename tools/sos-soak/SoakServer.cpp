/*
 * Plays the backend's safety functions with faults drawn from a seed. install() routes each
 * function name to serve(), which draws a fate for the call, waits on the virtual clock, lets
 * process() change the incidents and then returns, spoils or drops the answer. What the server
 * holds can thus differ from what the caller hears, and the query methods expose the server's side
 * for comparison. Outages and call times use the device's uptime, while incidents use server time,
 * which is skewed against the device's clock.
 */
#include "SoakServer.h"

#include "Platform.h"
#include "backend/BackendError.h"
#include "backend/local/LocalFunctions.h"
#include "core/Clock.h"
#include "testing/TestClock.h"

#include <QJsonDocument>

#include <algorithm>

namespace {

// Five codes the engine takes as final, three it retries.
constexpr BackendCode refusalCodes[] = {
    BackendCode::InvalidArgument, BackendCode::PermissionDenied, BackendCode::ResourceExhausted,
    BackendCode::FailedPrecondition, BackendCode::Unauthenticated, BackendCode::Unavailable,
    BackendCode::DeadlineExceeded, BackendCode::Internal,
};

// The longest answer delay drawn; the server's own processing is kept below it.
constexpr qint64 clientTimeoutMs = 70'000;

// A name added here also needs a branch in process(), which otherwise answers with an invalid
// QVariant.
const QStringList safetyFunctions{
    QStringLiteral("getSafetyStatus"), QStringLiteral("startSafetyRide"), QStringLiteral("finishSafetyRide"),
    QStringLiteral("triggerSafetyAlert"), QStringLiteral("updateSafetyLocation"), QStringLiteral("stopSafetyAlert"),
};

const char *fateName(CallFate::Kind kind)
{
    switch (kind) {
    case CallFate::Kind::normal:
        return "ok";
    case CallFate::Kind::delayed:
        return "delayed";
    case CallFate::Kind::refused:
        return "refused";
    case CallFate::Kind::lost:
        return "answer lost";
    case CallFate::Kind::malformed:
        return "malformed";
    case CallFate::Kind::outage:
        return "outage";
    }
    return "?";
}

} // namespace

// These draws come before those of the calls, so a change here shifts the fates of all calls for
// the same seed. The skew of up to two hours either way stays fixed for the server's lifetime.
SoakServer::SoakServer(TestClock &clock, quint64 seed) : m_clock(clock), m_random(seed)
{
    std::uniform_int_distribution<qint64> skew(-2 * 3'600'000, 2 * 3'600'000);
    m_skewMs = skew(m_random);
    // Some incidents end on the server long before the usual two hours, so that expiry is met.
    std::uniform_int_distribution<int> percent(0, 99);
    // 15 percent of the servers use a lifetime of 120 to 500 s for all their incidents; the rest
    // use two hours.
    m_lifetimeMs = percent(m_random) < 15 ? std::uniform_int_distribution<qint64>(120'000, 500'000)(m_random)
                                          : 7'200'000;
    // Up to two outages begin within 300 s of construction and last 5 to 300 s each; they may
    // overlap.
    const int outages = std::uniform_int_distribution<int>(0, 2)(m_random);
    for (int i = 0; i < outages; ++i) {
        const qint64 from = m_clock.uptimeMs() + std::uniform_int_distribution<qint64>(0, 300'000)(m_random);
        m_outages.append({from, from + std::uniform_int_distribution<qint64>(5'000, 300'000)(m_random)});
    }
}

void SoakServer::install(LocalFunctions &functions, const std::shared_ptr<SoakServer> &self)
{
    for (const QString &name : safetyFunctions) {
        // The handler shares ownership of the server, and serve() takes its own copies, because a
        // coroutine can outlive both the handler call and its arguments.
        functions.setHandler(name, LocalFunctions::Handler([self, name](QVariantMap request, CallContext) {
                                 return serve(self, name, std::move(request));
                             }));
    }
}

qint64 SoakServer::serverNowMs() const
{
    return m_clock.nowMs() + m_skewMs;
}

bool SoakServer::reachable() const
{
    if (m_healed)
        return true;
    const qint64 now = m_clock.uptimeMs();
    for (const Outage &outage : m_outages) {
        // The start is included and the end is not: an outage from 100 s to 150 s is over at
        // exactly 150 s.
        if (now >= outage.fromMs && now < outage.untilMs)
            return false;
    }
    return true;
}

std::optional<SoakServer::Incident> SoakServer::active() const
{
    const qint64 now = serverNowMs();
    for (const Incident &incident : m_incidents) {
        if (!incident.stopped && now < incident.endsAtMs)
            return incident;
    }
    return std::nullopt;
}

bool SoakServer::anyRanOut() const
{
    const qint64 now = serverNowMs();
    return std::any_of(m_incidents.cbegin(), m_incidents.cend(), [now](const Incident &incident) {
        // A stopped incident is judged by its stop time, so one stopped before its end does not
        // count as run out however much time passes. One stopped only after its end does.
        return (incident.stopped ? incident.stoppedAtMs : now) >= incident.endsAtMs;
    });
}

// The pointer refers into m_incidents and is good only until that list changes. A new incident is
// refused while one is active, so there is at most one match.
SoakServer::Incident *SoakServer::activeIncident()
{
    const qint64 now = serverNowMs();
    for (Incident &incident : m_incidents) {
        if (!incident.stopped && now < incident.endsAtMs)
            return &incident;
    }
    return nullptr;
}

CallFate SoakServer::drawFate(int number)
{
    // Every draw is made whatever the outcome, so that forcing one call to normal leaves the fates
    // of all the others as they were.
    std::uniform_int_distribution<int> percent(0, 99);
    // New draws belong here, ahead of the first return; a draw made on only some paths would shift
    // the fates of later calls.
    const int roll = percent(m_random);
    const qint64 shortDelay = std::uniform_int_distribution<qint64>(0, 1'500)(m_random);
    const qint64 longDelay = std::uniform_int_distribution<qint64>(2'000, clientTimeoutMs)(m_random);
    const double processShare = std::uniform_real_distribution<double>(0, 1)(m_random);
    // The range has to match the eight entries of refusalCodes, which this value indexes.
    const int code = std::uniform_int_distribution<int>(0, 7)(m_random);
    const int variant = std::uniform_int_distribution<int>(0, 3)(m_random);

    CallFate fate;
    fate.answerAfterMs = shortDelay;
    fate.processAfterMs = qint64(processShare * shortDelay);
    if (m_healed || m_forcedNormal.contains(number))
        return fate;
    if (!reachable()) {
        fate.kind = CallFate::Kind::outage;
        // A negative time means that the request does not reach the server: serve() then skips
        // process() and no incident changes. The failure still arrives after the short delay.
        fate.processAfterMs = -1;
        return fate;
    }
    // The roll splits as 0 to 69 normal, 70 to 77 delayed, 78 to 85 refused, 86 to 92 lost and 93
    // to 99 malformed.
    if (roll < 70)
        return fate;
    if (roll < 78) {
        fate.kind = CallFate::Kind::delayed;
        fate.answerAfterMs = longDelay;
    } else if (roll < 86) {
        fate.kind = CallFate::Kind::refused;
        fate.code = int(refusalCodes[code]);
        fate.processAfterMs = -1;
        return fate;
    } else if (roll < 93) {
        // A lost call is still processed, so a trigger can create an incident although its caller
        // sees only an error.
        fate.kind = CallFate::Kind::lost;
        fate.answerAfterMs = longDelay;
    } else {
        fate.kind = CallFate::Kind::malformed;
        fate.variant = variant;
    }
    // The server acts before the caller hears back, and before the caller's client gives up.
    fate.processAfterMs = std::min<qint64>(qint64(processShare * fate.answerAfterMs), clientTimeoutMs - 1);
    return fate;
}

QCoro::Task<QVariant> SoakServer::serve(std::shared_ptr<SoakServer> self, QString name, QVariantMap request)
{
    // Numbers start at 1 in the order of arrival. The forced-normal set and the list of faulty
    // calls use the same numbers.
    const int number = ++self->m_calls;
    const CallFate fate = self->drawFate(number);
    if (fate.kind != CallFate::Kind::normal)
        self->m_faulty.append(number);
    ++self->m_inFlight;
    self->m_events.append(QStringLiteral("call #%1 %2 %3 (%4, answer after %5 ms)")
                              .arg(number)
                              .arg(name, QString::fromUtf8(QJsonDocument::fromVariant(request).toJson(QJsonDocument::Compact)),
                                   QString::fromLatin1(fateName(fate.kind)))
                              .arg(fate.answerAfterMs));
    // This reference is used across the waits, so the platform's clock has to live until the last
    // call has finished.
    Clock &clock = Platform::current().clock();
    QVariant answer;
    if (fate.processAfterMs >= 0) {
        co_await clock.sleep(fate.processAfterMs);
        // Runs between the two waits, so the rules see the incidents as they are at this moment,
        // not when the call was made or answered.
        answer = self->process(name, request);
        co_await clock.sleep(fate.answerAfterMs - fate.processAfterMs);
    } else {
        co_await clock.sleep(fate.answerAfterMs);
    }
    // Done before any of the throws below, so failed calls also leave the in-flight count and
    // update the time of the last call.
    --self->m_inFlight;
    self->m_lastCallEndedMs = self->m_clock.uptimeMs();

    // A refusal by the server's rules stays a refusal, whatever else befalls the answer.
    const bool ruleRefusal = answer.typeId() == QMetaType::QVariantMap && answer.toMap().contains(QStringLiteral("__refuse"));
    // Only a malformed fate gives way, because malformed() would spoil the "__refuse" marker. A
    // lost answer is still reported as lost, even when the rules refused the request.
    switch (ruleRefusal && fate.kind == CallFate::Kind::malformed ? CallFate::Kind::normal : fate.kind) {
    case CallFate::Kind::refused:
        throw BackendError(ErrorDomain::functions, BackendCode(fate.code), QStringLiteral("refused (%1)").arg(fate.code));
    case CallFate::Kind::outage:
        throw BackendError(ErrorDomain::functions, BackendCode::Unavailable, QStringLiteral("no connection"));
    case CallFate::Kind::lost:
        throw BackendError(ErrorDomain::functions, BackendCode::Unavailable, QStringLiteral("connection lost"));
    case CallFate::Kind::malformed:
        co_return self->malformed(name, answer, fate.variant);
    default:
        break;
    }
    // A server-side refusal of the request itself (an alert that already runs, an unknown incident).
    if (ruleRefusal)
        throw BackendError(ErrorDomain::functions, BackendCode(answer.toMap().value(QStringLiteral("__refuse")).toInt()),
                           QStringLiteral("refused by the server's rules"));
    co_return answer;
}

QVariantMap SoakServer::statusAnswer() const
{
    QVariantMap status{
        {QStringLiteral("enabled"), true},
        {QStringLiteral("profileReady"), true},
        {QStringLiteral("consentAccepted"), true},
        {QStringLiteral("fallDetectionEnabled"), true},
        {QStringLiteral("fallDetectionOptIn"), true},
        {QStringLiteral("serverNow"), serverNowMs()},
    };
    // The key is present only while an incident is active. Its dispatch time is in server time,
    // hence the serverNow sent along.
    if (const std::optional<Incident> incident = active())
        status.insert(QStringLiteral("incident"), QVariantMap{{QStringLiteral("id"), incident->id},
                                                              {QStringLiteral("dispatchAt"), incident->dispatchAtMs}});
    return status;
}

QVariant SoakServer::process(const QString &name, const QVariantMap &request)
{
    // A refusal is returned as a marked map instead of thrown, so that serve() can still wait out
    // the delay and do its bookkeeping before it throws.
    const auto refuse = [](BackendCode code) { return QVariant(QVariantMap{{QStringLiteral("__refuse"), int(code)}}); };
    const qint64 now = serverNowMs();
    if (name == QStringLiteral("getSafetyStatus"))
        return statusAnswer();
    if (name == QStringLiteral("startSafetyRide"))
        return QVariantMap{{QStringLiteral("rideId"), QStringLiteral("ride%1").arg(m_calls)}};
    if (name == QStringLiteral("finishSafetyRide"))
        return QVariantMap();
    if (name == QStringLiteral("triggerSafetyAlert")) {
        if (activeIncident())
            return refuse(BackendCode::FailedPrecondition);
        const qint64 countdownMs = request.value(QStringLiteral("automatic")).toBool() ? 30'000 : 60'000;
        // Time already counted down on the device is taken off: 12'000 of 60'000 ms leave 48'000
        // until dispatch. A missing or negative value counts as 0, and anything beyond the
        // countdown means dispatch at once.
        const qint64 elapsedMs = std::clamp<qint64>(request.value(QStringLiteral("localElapsedMs")).toLongLong(), 0,
                                                    countdownMs);
        // Incidents are not removed from the list, so its size plus one gives an unused id.
        Incident incident{QStringLiteral("inc%1").arg(m_incidents.size() + 1), now + countdownMs - elapsedMs,
                          now + m_lifetimeMs, false, 0};
        m_incidents.append(incident);
        m_events.append(QStringLiteral("server: incident %1 created").arg(incident.id));
        return QVariantMap{{QStringLiteral("incidentId"), incident.id},
                           {QStringLiteral("serverNow"), now},
                           {QStringLiteral("dispatchAt"), incident.dispatchAtMs},
                           {QStringLiteral("endsAt"), incident.endsAtMs}};
    }
    const QString id = request.value(QStringLiteral("incidentId")).toString();
    if (name == QStringLiteral("updateSafetyLocation")) {
        const Incident *incident = activeIncident();
        return QVariantMap{{QStringLiteral("active"), incident && incident->id == id}};
    }
    if (name == QStringLiteral("stopSafetyAlert")) {
        for (Incident &incident : m_incidents) {
            if (incident.id != id)
                continue;
            // Stopping again succeeds and keeps the first stop time. An incident that has run out
            // can be stopped as well; only an unknown id is refused.
            if (!incident.stopped) {
                m_events.append(QStringLiteral("server: incident %1 stopped").arg(id));
                incident.stopped = true;
                incident.stoppedAtMs = now;
            }
            return QVariantMap();
        }
        return refuse(BackendCode::PermissionDenied);
    }
    return QVariant();
}

// Spoils the answer only; whatever process() changed stays changed. An answer that is not a map is
// treated as an empty one, except in variant 0, which wraps it as it is.
QVariant SoakServer::malformed(const QString &name, const QVariant &answer, int variant) const
{
    QVariantMap broken = answer.toMap();
    switch (variant) {
    case 0:
        return QVariantList{answer};
    case 1:
        return QVariantMap();
    case 2:
        // Every value of the wrong kind.
        for (auto it = broken.begin(); it != broken.end(); ++it)
            it.value() = QVariantList{it.value()};
        return broken;
    default:
        // Damages a single field and leaves the rest readable. Without an incident to spoil,
        // serverNow becomes text, and it is added even to answers that had no such field.
        if (name == QStringLiteral("getSafetyStatus") && broken.contains(QStringLiteral("incident")))
            broken.insert(QStringLiteral("incident"), QStringLiteral("unreadable"));
        else
            broken.insert(QStringLiteral("serverNow"), QStringLiteral("soon"));
        return broken;
    }
}
