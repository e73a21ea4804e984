#include "ReceivedSafetyAlert.h"

#include "Platform.h"
#include "ReceivedAlertMapLink.h"
#include "ReceivedSafetyRouter.h"
#include "SafetyAnswerReaders.h"
#include "SafetyViewModel.h"
#include "SignedInRider.h"
#include "device/UrlOpener.h"
#include "text/DictionaryReaders.h"

namespace {

bool isTrue(const QVariantMap &dictionary, const QString &key)
{
    const QVariant value = dictionary.value(key);
    return value.typeId() == QMetaType::Bool && value.toBool();
}

QVariantMap incidentRequest(const QString &incidentId)
{
    return QVariantMap{{QStringLiteral("incidentId"), incidentId}};
}

// The poll of the alert; "onScreen" says that the contact is looking at it.
QVariantMap pollRequest(const QString &incidentId, bool onScreen)
{
    QVariantMap request = incidentRequest(incidentId);
    if (onScreen)
        request.insert(QStringLiteral("onScreen"), true);
    return request;
}

QCoro::Task<> sendAcknowledgement(QString incidentId)
{
    co_await SafetyViewModel::call(QStringLiteral("acknowledgeSafetyAlert"), incidentRequest(incidentId));
}

} // namespace

ReceivedSafetyAlert::ReceivedSafetyAlert(QObject *parent)
    : QObject(parent), m_api(new SafetyViewModel(this))
{
    connect(m_api, &SafetyViewModel::busyChanged, this, &ReceivedSafetyAlert::busyChanged);
}

ReceivedSafetyAlert::~ReceivedSafetyAlert() = default;

void ReceivedSafetyAlert::setIncidentId(const QString &incidentId)
{
    if (m_incidentId == incidentId)
        return;
    m_incidentId = incidentId;
    Q_EMIT incidentIdChanged();
}

void ReceivedSafetyAlert::setOnScreen(bool onScreen)
{
    if (m_onScreen == onScreen)
        return;
    m_onScreen = onScreen;
    Q_EMIT onScreenChanged();
    // Coming into sight, the alert is asked for at once, so the rider hears without waiting for the
    // next poll that a contact now sees the position. A failed alert waits for "Try again".
    if (m_onScreen && m_complete && !m_failed) {
        ++m_generation;
        m_nextPoll.stop();
        pollNow();
    }
}

QString ReceivedSafetyAlert::displayName() const
{
    return str(m_state, QStringLiteral("displayName")).value_or(QString());
}

bool ReceivedSafetyAlert::pending() const
{
    return isTrue(m_state, QStringLiteral("pending"));
}

QUrl ReceivedSafetyAlert::mapLink() const
{
    return receivedAlertMapLink(featureRecord(m_state, QStringLiteral("location")), configuredMapsHost());
}

bool ReceivedSafetyAlert::iAmCaring() const
{
    return isTrue(m_state, QStringLiteral("iAmCaring"));
}

QStringList ReceivedSafetyAlert::caretakers() const
{
    QStringList labels;
    const QVariantList entries = m_state.value(QStringLiteral("caretakers")).toList();
    for (const QVariant &entry : entries) {
        if (entry.typeId() != QMetaType::QVariantMap)
            continue;
        if (const std::optional<QString> label = str(entry.toMap(), QStringLiteral("label")))
            labels.append(*label);
    }
    return labels;
}

bool ReceivedSafetyAlert::busy() const
{
    return m_api->busy();
}

void ReceivedSafetyAlert::componentComplete()
{
    m_complete = true;
    retry();
}

void ReceivedSafetyAlert::retry()
{
    ++m_generation;
    m_nextPoll.stop();
    // Looking at the incident is the answer to its alarm: it stops, and no later countdown push of
    // this incident sounds again.
    Platform::current().shared<ReceivedSafetyRouter>().stop(m_incidentId);
    pollNow();
}

void ReceivedSafetyAlert::pollNow()
{
    const std::optional<QString> rider = signedInRiderId();
    if (!rider)
        return;
    fetch(Self(this), m_generation, pollRequest(m_incidentId, m_onScreen), *rider);
}

QCoro::Task<> ReceivedSafetyAlert::fetch(Self self, quint64 generation, QVariantMap request, QString rider)
{
    QVariantMap answer;
    bool answered = false;
    try {
        answer = co_await SafetyViewModel::call(QStringLiteral("getReceivedSafetyAlert"), request);
        answered = true;
    } catch (...) {
        // Refused, ended, not shared with this contact or unreachable: the sheet says so as one.
    }
    if (!self || self->m_generation != generation)
        co_return;
    // The alert was shared with the rider who asked; another rider signed in since must not see it.
    if (signedInRiderId() != rider)
        co_return;
    self->setAnswer(answered ? answer : QVariantMap(), !answered);
    if (answered) {
        ReceivedSafetyAlert *alert = self.data();
        self->m_nextPoll = Platform::current().clock().schedule(pollIntervalMs, [alert] { alert->pollNow(); });
    }
}

void ReceivedSafetyAlert::acknowledge()
{
    acknowledgeOn(Self(this), m_incidentId);
}

QCoro::Task<> ReceivedSafetyAlert::acknowledgeOn(Self self, QString incidentId)
{
    if (self->m_api->busy())
        co_return;
    const QPointer<SafetyViewModel> api = self->m_api;
    // A named job: g++ 12 destroys a lambda converted to std::function in an awaited operand twice.
    SafetyViewModel::Action acknowledgement = [incidentId] { return sendAcknowledgement(incidentId); };
    co_await api->perform(std::move(acknowledgement));
    // Whatever the outcome, the next poll shows the server's view of who takes care.
    if (self)
        self->retry();
}

bool ReceivedSafetyAlert::openMap() const
{
    const QUrl link = mapLink();
    if (link.isEmpty() || link.scheme() != QLatin1String("https"))
        return false;
    return Platform::current().urlOpener().open(link);
}

void ReceivedSafetyAlert::setAnswer(QVariantMap state, bool failed)
{
    m_state = std::move(state);
    m_failed = failed;
    Q_EMIT stateChanged();
}

#include "moc_ReceivedSafetyAlert.cpp"
