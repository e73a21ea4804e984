#pragma once

#include "LocalSafetyFunctions.h"

#include "backend/BackendError.h"
#include "backend/database/DocumentPath.h"
#include "backend/local/FunctionRefusal.h"
#include "backend/local/LocalFunctions.h"
#include "core/Clock.h"
#include "localserver/LocalMailbox.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <qcorotask.h>

#include <map>
#include <memory>

// The state every safety handler of the embedded backend shares. Handlers hold it through a
// shared pointer, so scheduled dispatches end with the last handler.
struct SafetyServer
{
    LocalAuth *auth = nullptr;
    DocumentDatabase *database = nullptr;
    Clock *clock = nullptr;
    LocalMailbox mailbox{QString(), {}};
    LocalSafetyOptions options;
    // The pending dispatch of each incident whose countdown runs.
    std::map<QString, TimerHandle> dispatches;
};

using SafetyServerPtr = std::shared_ptr<SafetyServer>;

namespace safetyserver {

// Emergency contacts a rider may list at most.
constexpr int contactLimit = 3;
// How long a countdown runs on the server when the phone has not counted any of it.
constexpr qint64 fallCountdownMs = 30'000;
constexpr qint64 manualCountdownMs = 60'000;
// How long our answer to "triggerSafetyAlert" is allowed to take to reach the phone. A trigger that
// reached us with no more of its countdown left than this may have been confirmed only after the
// countdown ran out, the phone meanwhile passing the alert on as a relay packet; one with more left
// counts as confirmed in time (a slower answer leaves a late packet of it raised: the cautious side).
constexpr qint64 answerAllowanceMs = 15'000;
// Set on an incident when a later trigger of it came with the phone's countdown (nearly) over.
inline const QString dueBeforeConfirmedKey = QStringLiteral("dueBeforeConfirmed");
// How long the contacts may follow an incident.
constexpr qint64 incidentLifetimeMs = 7'200'000;
// The consent text the rider's opt-ins must refer to.
inline const QString consentVersion = QStringLiteral("safety-de-v2");
inline const QString invitedStatus = QStringLiteral("INVITED");
inline const QString confirmedStatus = QStringLiteral("CONFIRMED");
inline const QString incidentsCollection = QStringLiteral("safetyIncidents");
// Which contact's device an incident's countdown or alert was pushed to, one document each (field
// "recipientUid"): that contact may later ask whether the alert is over, also once the incident went
// with its rider's account. The record goes with the contact's account.
inline const QString receiptsCollection = QStringLiteral("safetyAlertReceipts");
// The "endReason" of an incident its rider ended (see LastEndedAlert.h).
inline const QString endedByRider = QStringLiteral("stopped");

// A flag counts only when it is a real boolean true.
bool isTrue(const QVariantMap &data, const QString &key);
// The incident still reaches its contacts: active, and its two hours not over on our clock (one past
// them is closed by the next look).
bool isLive(const QVariantMap &incident, qint64 now);
// A trimmed address that looks like one (one "@", no blanks, at most 254 characters), lower-cased
// for comparison; refuses anything else.
QString requireEmail(const QVariantMap &request, const QString &key = QStringLiteral("email"));

DocumentPath profilePath(const QString &uid);
DocumentPath contactPath(const QString &contactId);
DocumentPath incidentPath(const QString &incidentId);
DocumentPath ridePath(const QString &rideId);
DocumentPath userPath(const QString &uid);
// The receipt of `incidentId`'s pushes to the contact `recipientUid`.
DocumentPath receiptPath(const QString &recipientUid, const QString &incidentId);

QCoro::Task<QVariantMap> profileOf(SafetyServerPtr server, QString uid);
// The rider's contacts, oldest invitation first; each row with its document id under "id".
QCoro::Task<QList<QVariantMap>> contactsOf(SafetyServerPtr server, QString uid);
// First and last name are on file.
bool profileReady(const QVariantMap &profile);
bool guardianRequired(const QVariantMap &user);
bool hasConfirmedContact(const QList<QVariantMap> &contacts);
// The name on the rider's emergency pass, or the username while the pass has none.
QCoro::Task<QString> riderName(SafetyServerPtr server, QString uid);

// What the SOS administration releases now: its saved settings over the machine's own
// (LocalSafetyOptions::adminDefaults). Fall detection and automatic ride detection are released
// together by its automatic detection switch.
QCoro::Task<SafetyAdminSettings> releaseOf(SafetyServerPtr server);

// Handlers of the rider's own incidents and of the contacts' side.
void registerIncidentFunctions(LocalFunctions &functions, const SafetyServerPtr &server);
// Schedules the dispatch of every incident that still counts down, as after a restart.
QCoro::Task<> resumeDispatches(SafetyServerPtr server);
// The rider's running incident (ended ones are closed on the way), or an empty record.
QCoro::Task<QVariantMap> activeIncidentOf(SafetyServerPtr server, QString uid);
// The incident record the rider's own status shows.
QVariantMap statusIncident(const QVariantMap &incident);

using Handler = QCoro::Task<QVariant> (*)(SafetyServerPtr, QVariantMap, CallContext);
void add(LocalFunctions &functions, const SafetyServerPtr &server, const QString &name, Handler handler);

} // namespace safetyserver
