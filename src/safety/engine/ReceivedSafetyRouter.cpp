#include "ReceivedSafetyRouter.h"

#include "CountdownAudio.h"
#include "SignedInRider.h"

#include "Platform.h"
#include "backend/Auth.h"
#include "core/Clock.h"

#include <QJSEngine>

namespace {

CountdownAudio &alarms()
{
    return CountdownAudio::shared();
}

// Received alarms sound under keys of their own, so that no incident id a push carries can ever
// name, stop or shorten the rider's own countdown alarm.
QString alarmKey(const QString &incidentId)
{
    return QStringLiteral("incident:") + incidentId;
}

bool isAsciiAlphanumeric(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

} // namespace

ReceivedSafetyRouter *ReceivedSafetyRouterSingleton::create(QQmlEngine *, QJSEngine *)
{
    ReceivedSafetyRouter *router = &Platform::current().shared<ReceivedSafetyRouter>();
    // The platform owns the router; the engine must never delete it.
    QJSEngine::setObjectOwnership(router, QJSEngine::CppOwnership);
    return router;
}

ReceivedSafetyRouter::ReceivedSafetyRouter()
{
    if (Auth *auth = Platform::current().backend().auth.get())
        connect(auth, &Auth::accountChanged, this, &ReceivedSafetyRouter::onAccountChanged);
}

bool ReceivedSafetyRouter::isValidIncidentId(const QString &id)
{
    return id.size() >= minimumIdLength && id.size() <= maximumIdLength
        && std::all_of(id.cbegin(), id.cend(), isAsciiAlphanumeric);
}

void ReceivedSafetyRouter::clearIncident()
{
    m_openedFor.clear();
    if (m_incidentId.isEmpty())
        return;
    m_incidentId.clear();
    Q_EMIT incidentIdChanged();
}

void ReceivedSafetyRouter::onAccountChanged()
{
    // Another rider must never see an alert that reached this one: it is theirs alone, and it
    // comes back for them from their notifications when they sign in again.
    if (!m_openedFor.isEmpty() && signedInRiderId().value_or(QString()) != m_openedFor)
        clearIncident();
}

void ReceivedSafetyRouter::open(const QString &incidentId)
{
    if (!isValidIncidentId(incidentId))
        return;
    alarms().stop(alarmKey(incidentId));
    m_openedFor = signedInRiderId().value_or(QString());
    if (m_incidentId == incidentId)
        return;
    m_incidentId = incidentId;
    Q_EMIT incidentIdChanged();
}

void ReceivedSafetyRouter::stop(const QString &incidentId)
{
    if (!isValidIncidentId(incidentId))
        return;
    m_ended.insert(incidentId);
    alarms().stop(alarmKey(incidentId));
    if (m_ended.size() > endedLimit)
        m_ended = QSet<QString>{incidentId};
}

bool ReceivedSafetyRouter::soundCountdown(const QString &incidentId, const QString &dispatchAtMs)
{
    if (!isValidIncidentId(incidentId) || isEnded(incidentId))
        return false;
    // The whole text must be the number: blanks around it or a unit after it make it unreadable.
    bool ok = false;
    const double dispatchAt = dispatchAtMs.toDouble(&ok);
    if (!ok || dispatchAtMs.trimmed() != dispatchAtMs)
        return false;
    const double seconds = dispatchAt / 1000.0 - double(Platform::current().clock().nowMs()) / 1000.0;
    if (!(seconds > 0 && seconds <= countdownWindowSeconds))
        return false;
    alarms().start(alarmKey(incidentId), seconds);
    return true;
}

#include "moc_ReceivedSafetyRouter.cpp"
