// The rider's own incidents and the contacts' side of them on the embedded backend.

#include "SafetyServer.h"

#include "backend/DocumentDatabase.h"
#include "backend/database/Query.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/RandomText.h"
#include "text/DictionaryReaders.h"

#include <QRegularExpression>
#include <QUrlQuery>

#include <cmath>
#include <memory>

using namespace safetyserver;

namespace {

const QString acceptedDelivery = QStringLiteral("ACCEPTED_BY_MAIL_PROVIDER");
const QString relaySource = QStringLiteral("relay");
// On a position from a relayed packet: when its fix was taken, on the rider's phone's clock.
const QString relayedFixKey = QStringLiteral("relayedFixAt");
// On an incident: the relay keys (one per phone) whose packets raised or joined it, an empty entry
// for a packet that named none, and whether the rider's app joined it online. Only a phone whose
// packets alone made the incident may withdraw it.
const QString relayKeyIdsKey = QStringLiteral("relayKeyIds");
const QString joinedOnlineKey = QStringLiteral("joinedOnline");

// The relay key a relayed trigger names (lower-case hex), empty when it names none (a packet held
// by an earlier run of the backend); refuses anything else.
QString relayKeyIdOf(const QVariantMap &request)
{
    const QVariant value = request.value(QStringLiteral("relayKeyId"));
    if (!value.isValid())
        return {};
    static const QRegularExpression keyIdPattern(QStringLiteral("^[0-9a-f]{16}$"));
    if (value.typeId() != QMetaType::QString || !keyIdPattern.match(value.toString()).hasMatch())
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("Unbekannter Relay-Schlüssel."));
    return value.toString();
}

// What a trigger adds to the running incident it joins: its relay key, or that the app came online.
QVariantMap joinFields(const QVariantMap &running, const std::optional<QString> &relayKeyId)
{
    if (!relayKeyId) {
        const bool relayed = str(running, QStringLiteral("source")) == relaySource;
        return relayed && !isTrue(running, joinedOnlineKey) ? QVariantMap{{joinedOnlineKey, true}} : QVariantMap();
    }
    QVariantList keys = running.value(relayKeyIdsKey).toList();
    if (keys.contains(*relayKeyId))
        return {};
    keys.append(*relayKeyId);
    return {{relayKeyIdsKey, keys}};
}

QVariantList caretakerLabels(const QVariantMap &incident)
{
    QVariantList labels;
    const QVariantList caretakers = incident.value(QStringLiteral("caretakers")).toList();
    for (const QVariant &caretaker : caretakers)
        labels.append(QVariantMap{{QStringLiteral("label"), caretaker.toMap().value(QStringLiteral("label"))}});
    return labels;
}

// The confirmed contacts' accounts on this backend: a contact counts only once its address is
// verified there, so an account that merely claims the address hears nothing.
QList<QString> contactRiders(const SafetyServer &server, const QList<QVariantMap> &contacts)
{
    QList<QString> riders;
    for (const QVariantMap &contact : contacts) {
        if (str(contact, QStringLiteral("status")) != confirmedStatus)
            continue;
        const QString uid = server.auth->uidForEmail(str(contact, QStringLiteral("email")).value_or(QString()));
        const std::optional<AuthAccount> account = uid.isEmpty() ? std::nullopt : server.auth->account(uid);
        if (account && account->emailVerified && !riders.contains(uid))
            riders.append(uid);
    }
    return riders;
}

QVariantMap pushPayload(const QString &type, const QString &incidentId, const QString &recipientUid)
{
    return QVariantMap{{QStringLiteral("type"), type},
                       {QStringLiteral("incidentId"), incidentId},
                       {QStringLiteral("recipientUid"), recipientUid}};
}

// A push about `incidentId` that is of no use after `expiresAtMs`; a later one about the same
// incident replaces it while it waits for its device.
void push(const SafetyServer &server, const QString &recipientUid, const QVariantMap &payload, qint64 expiresAtMs)
{
    if (server.options.push)
        server.options.push(recipientUid, payload,
                            PushTerms{expiresAtMs, payload.value(QStringLiteral("incidentId")).toString()});
}

// A push that tells the contact `recipientUid` of the alert `incidentId`, which their device may keep
// listed: the receipt lets that device ask later whether the alert is over.
QCoro::Task<> pushAlert(SafetyServerPtr server, QString recipientUid, QString incidentId, QVariantMap payload,
                        qint64 expiresAtMs)
{
    co_await server->database->set(receiptPath(recipientUid, incidentId),
                                   {{QStringLiteral("recipientUid"), recipientUid},
                                    {QStringLiteral("incidentId"), incidentId}});
    push(*server, recipientUid, payload, expiresAtMs);
}

QString alertLink(const QString &incidentId, const QString &token)
{
    QUrl link(localAlertLinkPrefix);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("incident"), incidentId);
    query.addQueryItem(QStringLiteral("code"), token);
    link.setQuery(query);
    return link.toString(QUrl::FullyEncoded);
}

// The contacts are alerted: a mail with a protected position link to every confirmed contact, and a
// push that opens the alert to every contact who rides with Quillmere.
QCoro::Task<> dispatchIncident(SafetyServerPtr server, QString incidentId)
{
    const DocumentSnapshot incident = co_await server->database->getDocument(incidentPath(incidentId));
    if (!incident.exists || isTrue(incident.data, QStringLiteral("dispatched"))
        || !isLive(incident.data, server->clock->nowMs()))
        co_return;
    const QString owner = str(incident.data, QStringLiteral("ownerUid")).value_or(QString());
    const QList<QVariantMap> contacts = co_await contactsOf(server, owner);
    const QString name = co_await riderName(server, owner);
    QVariantMap tokens;
    for (const QVariantMap &contact : contacts) {
        if (str(contact, QStringLiteral("status")) != confirmedStatus)
            continue;
        const QString email = str(contact, QStringLiteral("email")).value_or(QString());
        const QString token = randomAlphanumeric(32);
        tokens.insert(token, email);
        const QString link = alertLink(incidentId, token);
        server->mailbox.deliver(
            email, QStringLiteral("safety-alert"),
            QStringLiteral("SOS von %1: Es wurde eine Sicherheitsmeldung ausgelöst. Die letzte Position siehst du hier:\n"
                           "SOS from %1: a safety alert was triggered. See the latest position here:\n\n%2\n\n"
                           "Bei akuter Gefahr 112. / In an emergency call local emergency services.\n")
                .arg(name, link),
            link);
    }
    QVariantMap fields;
    fields.insert(QStringLiteral("dispatched"), true);
    fields.insert(QStringLiteral("dispatchedAt"), server->clock->nowMs());
    fields.insert(QStringLiteral("viewTokens"), tokens);
    if (!tokens.isEmpty())
        fields.insert(QStringLiteral("deliveryState"), acceptedDelivery);
    co_await server->database->update(incident.path, fields);
    for (const QString &rider : contactRiders(*server, contacts))
        co_await pushAlert(server, rider, incidentId, pushPayload(QStringLiteral("safety_alert"), incidentId, rider),
                           int64(incident.data, QStringLiteral("endsAt")));
}

void scheduleDispatch(const SafetyServerPtr &server, const QString &incidentId, qint64 delayMs)
{
    // The timer lives in the server it would keep alive: hold it weakly.
    std::weak_ptr<SafetyServer> weak = server;
    server->dispatches.insert_or_assign(incidentId, server->clock->schedule(delayMs, [weak, incidentId] {
        if (SafetyServerPtr alive = weak.lock())
            dispatchIncident(alive, incidentId);
    }));
}

// Closes an incident whose time is over; true when it was.
QCoro::Task<bool> closeIfExpired(SafetyServerPtr server, DocumentSnapshot incident)
{
    const qint64 now = server->clock->nowMs();
    if (!isTrue(incident.data, QStringLiteral("active")) || now < int64(incident.data, QStringLiteral("endsAt")))
        co_return false;
    QVariantMap fields;
    fields.insert(QStringLiteral("active"), false);
    fields.insert(QStringLiteral("endedAt"), now);
    fields.insert(QStringLiteral("endReason"), QStringLiteral("expired"));
    co_await server->database->update(incident.path, fields);
    co_return true;
}

QVariantMap locationFrom(const QVariantMap &request, qint64 now)
{
    const QVariant value = request.value(QStringLiteral("location"));
    if (!value.isValid() || value.isNull())
        return {};
    const QVariantMap location = value.toMap();
    const QVariant latitude = location.value(QStringLiteral("latitude"));
    const QVariant longitude = location.value(QStringLiteral("longitude"));
    const auto isNumber = [](const QVariant &v) {
        return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int;
    };
    if (value.typeId() != QMetaType::QVariantMap || !isNumber(latitude) || !isNumber(longitude)
        || !std::isfinite(latitude.toDouble()) || !std::isfinite(longitude.toDouble())
        || std::abs(latitude.toDouble()) > 90 || std::abs(longitude.toDouble()) > 180)
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("Ungültige Position."));
    const double accuracy = location.value(QStringLiteral("accuracy")).toDouble();
    return QVariantMap{{QStringLiteral("latitude"), latitude.toDouble()},
                       {QStringLiteral("longitude"), longitude.toDouble()},
                       {QStringLiteral("accuracy"), std::isfinite(accuracy) ? accuracy : -1.0},
                       {QStringLiteral("receivedAt"), now}};
}

// A relayed packet can be older than what the rider's phone has reported itself since: its position
// replaces none, or one from another relayed packet whose fix is older (both fixes were stamped by
// the same phone's clock, so they compare).
bool takesPosition(const QVariantMap &incident, const QVariantMap &location)
{
    if (!location.contains(relayedFixKey))
        return true;
    const QVariantMap current = incident.value(QStringLiteral("location")).toMap();
    return current.isEmpty()
           || (current.contains(relayedFixKey) && int64(current, relayedFixKey) < int64(location, relayedFixKey));
}

QVariantMap triggerAnswer(const QString &incidentId, const QVariantMap &incident, qint64 now)
{
    return QVariantMap{{QStringLiteral("incidentId"), incidentId},
                       {QStringLiteral("serverNow"), now},
                       {QStringLiteral("dispatchAt"), int64(incident, QStringLiteral("dispatchAt"))},
                       {QStringLiteral("endsAt"), int64(incident, QStringLiteral("endsAt"))}};
}

// The owner's consent covers what the alert shares: a fall alert needs fall detection switched on
// by the administration and by the rider, a manual one the rider's safety consent.
void requireAlertAllowed(const SafetyAdminSettings &release, const QVariantMap &profile, const QList<QVariantMap> &contacts,
                         bool automatic)
{
    if (!profileReady(profile) || !hasConfirmedContact(contacts))
        throw refuse(BackendCode::FailedPrecondition,
                     QStringLiteral("Notfallpass unvollständig: Name und ein bestätigter Kontakt fehlen."));
    if (automatic && !(release.autoDetectionEnabled && isTrue(profile, QStringLiteral("fallDetectionOptIn"))))
        throw refuse(BackendCode::FailedPrecondition, QStringLiteral("Die Sturzerkennung ist nicht eingeschaltet."));
    if (!automatic && !isTrue(profile, QStringLiteral("consentAccepted")))
        throw refuse(BackendCode::FailedPrecondition, QStringLiteral("Die Einwilligung für Sicherheitsmeldungen fehlt."));
}

QCoro::Task<QVariant> triggerSafetyAlert(SafetyServerPtr server, QVariantMap request, CallContext context)
{
    // The owner is whoever calls, never a name in the request: the offline relay's server side calls
    // here on the owner's behalf after verifying the relayed packet.
    const QString uid = requireCaller(context);
    const std::optional<QString> source = str(request, QStringLiteral("source"));
    if (request.contains(QStringLiteral("source")) && source != relaySource)
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("Unbekannte Quelle."));
    const std::optional<QString> relayKeyId =
        source == relaySource ? std::optional<QString>(relayKeyIdOf(request)) : std::nullopt;
    const bool automatic = isTrue(request, QStringLiteral("automatic"));
    const qint64 now = server->clock->nowMs();
    QVariantMap location = locationFrom(request, now);
    if (source == relaySource && !location.isEmpty())
        location.insert(relayedFixKey, int64(request.value(QStringLiteral("location")).toMap(), QStringLiteral("capturedAt")));
    const QVariantMap profile = co_await profileOf(server, uid);
    const QList<QVariantMap> contacts = co_await contactsOf(server, uid);
    const SafetyAdminSettings release = co_await releaseOf(server);
    requireAlertAllowed(release, profile, contacts, automatic);

    const qint64 countdown = automatic ? fallCountdownMs : manualCountdownMs;
    const qint64 reportedElapsed = int64(request, QStringLiteral("localElapsedMs"));
    const qint64 elapsed = std::clamp<qint64>(reportedElapsed, 0, countdown);

    // A retry whose first answer was lost gets the incident that already runs, not a second one; so
    // does a relayed packet of an alert that reached us online.
    const QVariantMap running = co_await activeIncidentOf(server, uid);
    if (!running.isEmpty()) {
        const QString runningId = featureIdentity(running);
        QVariantMap fields = joinFields(running, relayKeyId);
        if (!location.isEmpty() && takesPosition(running, location))
            fields.insert(QStringLiteral("location"), location);
        if (reportedElapsed >= countdown - answerAllowanceMs && !isTrue(running, dueBeforeConfirmedKey))
            fields.insert(dueBeforeConfirmedKey, true);
        if (!fields.isEmpty())
            co_await server->database->update(incidentPath(runningId), fields);
        co_return triggerAnswer(runningId, running, now);
    }

    const QString incidentId = randomAlphanumeric(24);
    QVariantMap incident;
    incident.insert(QStringLiteral("ownerUid"), uid);
    incident.insert(QStringLiteral("automatic"), automatic);
    incident.insert(QStringLiteral("source"), source.value_or(QStringLiteral("app")));
    incident.insert(QStringLiteral("active"), true);
    incident.insert(QStringLiteral("dispatched"), false);
    incident.insert(QStringLiteral("createdAt"), now);
    incident.insert(QStringLiteral("dispatchAt"), now + countdown - elapsed);
    incident.insert(QStringLiteral("endsAt"), now + incidentLifetimeMs);
    incident.insert(QStringLiteral("deliveryState"), QStringLiteral("SCHEDULED"));
    incident.insert(QStringLiteral("viewerOpenedAt"), 0);
    incident.insert(QStringLiteral("caretakers"), QVariantList());
    if (!location.isEmpty())
        incident.insert(QStringLiteral("location"), location);
    if (relayKeyId)
        incident.insert(relayKeyIdsKey, QVariantList{*relayKeyId});
    co_await server->database->set(incidentPath(incidentId), incident);
    scheduleDispatch(server, incidentId, countdown - elapsed);

    const QString dispatchAt = QString::number(now + countdown - elapsed);
    for (const QString &rider : contactRiders(*server, contacts)) {
        const QVariantMap riderProfile = co_await profileOf(server, rider);
        if (!isTrue(riderProfile, QStringLiteral("receiveEmergencyAlarms")))
            continue;
        QVariantMap payload = pushPayload(QStringLiteral("safety_countdown"), incidentId, rider);
        payload.insert(QStringLiteral("dispatchAt"), dispatchAt);
        co_await pushAlert(server, rider, incidentId, payload, now + countdown - elapsed);
    }
    co_return triggerAnswer(incidentId, incident, now);
}

// The incident the caller owns; someone else's reads as missing.
QCoro::Task<DocumentSnapshot> ownIncident(SafetyServerPtr server, QVariantMap request, QString uid)
{
    const QString incidentId = str(request, QStringLiteral("incidentId")).value_or(QString());
    if (!isValidPathId(incidentId))
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("Unbekannte Sicherheitsmeldung."));
    const DocumentSnapshot incident = co_await server->database->getDocument(incidentPath(incidentId));
    if (!incident.exists || str(incident.data, QStringLiteral("ownerUid")) != uid)
        throw refuse(BackendCode::NotFound, QStringLiteral("Unbekannte Sicherheitsmeldung."));
    co_return incident;
}

QCoro::Task<QVariant> updateSafetyLocation(SafetyServerPtr server, QVariantMap request, CallContext context)
{
    const QString uid = requireCaller(context);
    const DocumentSnapshot incident = co_await ownIncident(server, request, uid);
    const qint64 now = server->clock->nowMs();
    const QVariantMap location = locationFrom(request, now);
    const bool expired = co_await closeIfExpired(server, incident);
    QVariantMap answer;
    if (expired || !isTrue(incident.data, QStringLiteral("active"))) {
        answer.insert(QStringLiteral("active"), false);
        co_return answer;
    }
    if (!location.isEmpty()) {
        QVariantMap fields;
        fields.insert(QStringLiteral("location"), location);
        co_await server->database->update(incident.path, fields);
    }
    answer.insert(QStringLiteral("active"), true);
    co_return answer;
}

QCoro::Task<QVariant> stopSafetyAlert(SafetyServerPtr server, QVariantMap request, CallContext context)
{
    const QString uid = requireCaller(context);
    const DocumentSnapshot incident = co_await ownIncident(server, request, uid);
    if (!isTrue(incident.data, QStringLiteral("active")))
        co_return QVariantMap();
    QVariantMap fields;
    fields.insert(QStringLiteral("active"), false);
    fields.insert(QStringLiteral("endedAt"), server->clock->nowMs());
    fields.insert(QStringLiteral("endReason"), endedByRider);
    co_await server->database->update(incident.path, fields);
    server->dispatches.erase(incident.id);

    const QList<QVariantMap> contacts = co_await contactsOf(server, uid);
    for (const QString &rider : contactRiders(*server, contacts))
        push(*server, rider, pushPayload(QStringLiteral("safety_cancelled"), incident.id, rider),
             int64(incident.data, QStringLiteral("endsAt")));
    if (isTrue(incident.data, QStringLiteral("dispatched"))) {
        const QString name = co_await riderName(server, uid);
        const QVariantMap tokens = incident.data.value(QStringLiteral("viewTokens")).toMap();
        for (const QVariant &email : tokens)
            server->mailbox.deliver(email.toString(), QStringLiteral("safety-ended"),
                                    QStringLiteral("%1 hat die Sicherheitsmeldung beendet.\n%1 has ended the safety alert.\n").arg(name),
                                    {});
    }
    co_return QVariantMap();
}

// Whether the caller is a confirmed contact of the rider whose incident `incident` is. The contacts
// are looked up also for an id that names no incident (those of the empty owner, whom no contact
// has), so that a refusal takes the same path and tells nobody whether the id is an incident's.
QCoro::Task<bool> isContactOfOwner(SafetyServerPtr server, DocumentSnapshot incident, CallContext context)
{
    const QString owner = incident.exists ? str(incident.data, QStringLiteral("ownerUid")).value_or(QString()) : QString();
    const QList<QVariantMap> contacts = co_await contactsOf(server, owner);
    if (!incident.exists || !context.emailVerified || context.email.isEmpty() || owner == context.uid)
        co_return false;
    for (const QVariantMap &contact : contacts) {
        if (str(contact, QStringLiteral("status")) == confirmedStatus
            && str(contact, QStringLiteral("emailLower")) == context.email.trimmed().toLower())
            co_return true;
    }
    co_return false;
}

QString notSharedText()
{
    return QStringLiteral("Diese Sicherheitsmeldung ist nicht für dich freigegeben.");
}

// The incident named in `request`, not yet looked up when its id is not one.
QCoro::Task<DocumentSnapshot> requestedIncident(SafetyServerPtr server, QVariantMap request)
{
    const QString incidentId = str(request, QStringLiteral("incidentId")).value_or(QString());
    if (!isValidPathId(incidentId))
        co_return DocumentSnapshot();
    co_return co_await server->database->getDocument(incidentPath(incidentId));
}

// The incident as a confirmed contact of its owner may see it; refuses everybody else alike.
QCoro::Task<DocumentSnapshot> contactIncident(SafetyServerPtr server, QVariantMap request, CallContext context)
{
    requireCaller(context);
    const DocumentSnapshot incident = co_await requestedIncident(server, request);
    if (!co_await isContactOfOwner(server, incident, context))
        throw refuse(BackendCode::PermissionDenied, notSharedText());
    const bool expired = co_await closeIfExpired(server, incident);
    if (expired || !isTrue(incident.data, QStringLiteral("active")))
        throw refuse(BackendCode::NotFound, QStringLiteral("Die Sicherheitsmeldung ist beendet."));
    if (!isTrue(incident.data, QStringLiteral("dispatched"))
        && server->clock->nowMs() >= int64(incident.data, QStringLiteral("dispatchAt")))
        co_await dispatchIncident(server, incident.id);
    co_return co_await server->database->getDocument(incident.path);
}

QCoro::Task<QVariant> getReceivedSafetyAlert(SafetyServerPtr server, QVariantMap request, CallContext context)
{
    const DocumentSnapshot incident = co_await contactIncident(server, request, context);
    const qint64 now = server->clock->nowMs();
    const bool pending = now < int64(incident.data, QStringLiteral("dispatchAt"));
    const QVariantList caretakers = incident.data.value(QStringLiteral("caretakers")).toList();
    bool caring = false;
    for (const QVariant &caretaker : caretakers)
        caring = caring || str(caretaker.toMap(), QStringLiteral("uid")) == context.uid;
    QVariantMap answer;
    answer.insert(QStringLiteral("displayName"),
                  co_await riderName(server, str(incident.data, QStringLiteral("ownerUid")).value_or(QString())));
    answer.insert(QStringLiteral("pending"), pending);
    answer.insert(QStringLiteral("iAmCaring"), caring);
    answer.insert(QStringLiteral("caretakers"), caretakerLabels(incident.data));
    const QVariantMap location = incident.data.value(QStringLiteral("location")).toMap();
    // No position leaves the server before the countdown is over.
    if (!pending && !location.isEmpty()) {
        answer.insert(QStringLiteral("location"),
                      QVariantMap{{QStringLiteral("latitude"), location.value(QStringLiteral("latitude"))},
                                  {QStringLiteral("longitude"), location.value(QStringLiteral("longitude"))}});
        // The rider's hub says a contact opened the position once one has it before their eyes: the
        // contact's own app says so ("onScreen"), for itself only. A poll of a sheet hidden beneath
        // something else, or made without looking, does not count.
        if (isTrue(request, QStringLiteral("onScreen")) && int64(incident.data, QStringLiteral("viewerOpenedAt")) <= 0) {
            QVariantMap fields;
            fields.insert(QStringLiteral("viewerOpenedAt"), now);
            co_await server->database->update(incident.path, fields);
        }
    }
    co_return answer;
}

// Whether a received alert is over, for a contact's device that kept its notification and asks
// without the contact looking at it: unlike "getReceivedSafetyAlert" it neither marks the position
// as opened nor sends the alert out. It answers a contact whose device received the alert's pushes,
// or a confirmed contact of the incident's rider (an alert pushed before receipts were kept);
// everybody else gets one refusal, whether or not the id names an incident. An incident that no
// longer exists (erased with its rider's account) is over for the contacts it reached.
QCoro::Task<QVariant> getReceivedSafetyAlertEnded(SafetyServerPtr server, QVariantMap request, CallContext context)
{
    const QString uid = requireCaller(context);
    const QString incidentId = str(request, QStringLiteral("incidentId")).value_or(QString());
    if (!isValidPathId(incidentId))
        throw refuse(BackendCode::PermissionDenied, notSharedText());
    const bool received = (co_await server->database->getDocument(receiptPath(uid, incidentId))).exists;
    const DocumentSnapshot incident = co_await requestedIncident(server, request);
    if (!received && !co_await isContactOfOwner(server, incident, context))
        throw refuse(BackendCode::PermissionDenied, notSharedText());
    if (!incident.exists)
        co_return QVariantMap{{QStringLiteral("ended"), true}};
    const bool expired = co_await closeIfExpired(server, incident);
    co_return QVariantMap{{QStringLiteral("ended"), expired || !isTrue(incident.data, QStringLiteral("active"))}};
}

QCoro::Task<QVariant> acknowledgeSafetyAlert(SafetyServerPtr server, QVariantMap request, CallContext context)
{
    const DocumentSnapshot incident = co_await contactIncident(server, request, context);
    QVariantList caretakers = incident.data.value(QStringLiteral("caretakers")).toList();
    for (const QVariant &caretaker : caretakers) {
        if (str(caretaker.toMap(), QStringLiteral("uid")) == context.uid)
            co_return QVariantMap();
    }
    const DocumentSnapshot user = co_await server->database->getDocument(userPath(context.uid));
    const QString label = str(user.data, QStringLiteral("username")).value_or(context.email);
    caretakers.append(QVariantMap{{QStringLiteral("uid"), context.uid}, {QStringLiteral("label"), label}});
    QVariantMap fields;
    fields.insert(QStringLiteral("caretakers"), caretakers);
    co_await server->database->update(incident.path, fields);
    co_return QVariantMap();
}

} // namespace

namespace safetyserver {

QCoro::Task<QVariantMap> activeIncidentOf(SafetyServerPtr server, QString uid)
{
    const QuerySnapshot found = co_await server->database->getDocuments(
        Query(CollectionPath(incidentsCollection))
            .where(QStringLiteral("ownerUid"), Query::Op::Equal, uid)
            .where(QStringLiteral("active"), Query::Op::Equal, true));
    QVariantMap newest;
    for (const DocumentSnapshot &incident : found.documents) {
        if (co_await closeIfExpired(server, incident))
            continue;
        if (!isTrue(incident.data, QStringLiteral("dispatched"))
            && server->clock->nowMs() >= int64(incident.data, QStringLiteral("dispatchAt")))
            co_await dispatchIncident(server, incident.id);
        if (newest.isEmpty() || int64(incident.data, QStringLiteral("createdAt")) > int64(newest, QStringLiteral("createdAt"))) {
            const DocumentSnapshot fresh = co_await server->database->getDocument(incident.path);
            newest = fresh.data;
            newest.insert(QStringLiteral("id"), incident.id);
        }
    }
    co_return newest;
}

QVariantMap statusIncident(const QVariantMap &incident)
{
    // "relayed", "createdAt" and "relayKeyId" let the phone, once its rider is safe, withdraw an
    // incident that packets it passed on offline raised recently, and none that another phone's
    // packets or the app had a part in ("relayKeyId" is then empty).
    const QVariantList relayKeys = incident.value(relayKeyIdsKey).toList();
    const bool onePhonesPackets =
        relayKeys.size() == 1 && !relayKeys.first().toString().isEmpty() && !isTrue(incident, joinedOnlineKey);
    return QVariantMap{{QStringLiteral("id"), featureIdentity(incident)},
                       {QStringLiteral("relayed"), str(incident, QStringLiteral("source")) == relaySource},
                       {QStringLiteral("relayKeyId"), onePhonesPackets ? relayKeys.first().toString() : QString()},
                       {QStringLiteral("createdAt"), int64(incident, QStringLiteral("createdAt"))},
                       {QStringLiteral("dispatchAt"), int64(incident, QStringLiteral("dispatchAt"))},
                       {QStringLiteral("viewerOpenedAt"), int64(incident, QStringLiteral("viewerOpenedAt"))},
                       {QStringLiteral("deliveryState"), str(incident, QStringLiteral("deliveryState")).value_or(QString())},
                       {QStringLiteral("caretakers"), caretakerLabels(incident)}};
}

QCoro::Task<> resumeDispatches(SafetyServerPtr server)
{
    // The timers of a previous run ended with it; its incidents still count down on the server.
    const QuerySnapshot counting = co_await server->database->getDocuments(
        Query(CollectionPath(incidentsCollection))
            .where(QStringLiteral("active"), Query::Op::Equal, true)
            .where(QStringLiteral("dispatched"), Query::Op::Equal, false));
    const qint64 now = server->clock->nowMs();
    for (const DocumentSnapshot &incident : counting.documents) {
        if (!server->dispatches.contains(incident.id))
            scheduleDispatch(server, incident.id, std::max<qint64>(0, int64(incident.data, QStringLiteral("dispatchAt")) - now));
    }
}

void registerIncidentFunctions(LocalFunctions &functions, const SafetyServerPtr &server)
{
    add(functions, server, QStringLiteral("triggerSafetyAlert"), triggerSafetyAlert);
    add(functions, server, QStringLiteral("updateSafetyLocation"), updateSafetyLocation);
    add(functions, server, QStringLiteral("stopSafetyAlert"), stopSafetyAlert);
    add(functions, server, QStringLiteral("getReceivedSafetyAlert"), getReceivedSafetyAlert);
    add(functions, server, QStringLiteral("getReceivedSafetyAlertEnded"), getReceivedSafetyAlertEnded);
    add(functions, server, QStringLiteral("acknowledgeSafetyAlert"), acknowledgeSafetyAlert);
}

} // namespace safetyserver
