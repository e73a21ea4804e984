#pragma once

#include "SafetyAdminSettings.h"
#include "backend/local/LocalPushService.h"
#include "localserver/LocalMailbox.h"

#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <qcorotask.h>

#include <functional>
#include <memory>

class Clock;
class DocumentDatabase;
class LocalAuth;
class LocalFunctions;

// What the embedded backend's safety functions need beyond the clients.
struct LocalSafetyOptions
{
    // The folder that receives the safety mails (contact invitations, guardian requests, alerts);
    // empty writes none.
    QString mailFolder;
    // Called with one line per mail (the app prints it); may be empty.
    LocalMailbox::Announce announce;
    // Hands a push to the device of the rider `recipientUid`, as the push service would; the
    // payload carries "type", "incidentId", "recipientUid" and, for a countdown, "dispatchAt". A
    // push expires when it is of no use any more (a countdown at the dispatch, the rest when the
    // incident ends) and replaces an undelivered one of the same incident. Empty: no pushes.
    std::function<void(const QString &recipientUid, const QVariantMap &payload, const PushTerms &terms)> push;
    // The SOS administration's settings where its administrator has saved none (key by key). The
    // administrator's panel shows what applies only when registerLocalPartnerFunctions gets the
    // same value.
    SafetyAdminSettings adminDefaults;
};

// Registers the server functions of the safety area on the embedded backend: the rider's status
// ("getSafetyStatus"), the emergency pass ("saveSafetyPass", "inviteSafetyGuardian",
// "inviteSafetyContact", "removeSafetyContact", "saveSafetyPreferences",
// "saveEmergencyAlertPreference"), rides ("startSafetyRide", "finishSafetyRide"), the rider's own
// incidents ("triggerSafetyAlert", "updateSafetyLocation", "stopSafetyAlert") and the contacts' side
// ("getReceivedSafetyAlert", "acknowledgeSafetyAlert", and "getReceivedSafetyAlertEnded", which
// answers {"ended": flag} for a kept notification). Every time is the server's clock. The
// clients and the clock must outlive the handlers; contacts are alerted on the clock at the
// incident's dispatch time, and reading an incident catches up on a dispatch that is due. Incidents
// that a previous run left counting down are dispatched on time again (or at once when overdue).
void registerLocalSafetyFunctions(LocalFunctions &functions, LocalAuth &auth, DocumentDatabase &database,
                                  Clock &clock, LocalSafetyOptions options = {});

// The scheme and hosts of the links in local safety mails.
inline const QString localContactLinkPrefix = QStringLiteral("quillmere-local://confirm-safety-contact");
inline const QString localGuardianLinkPrefix = QStringLiteral("quillmere-local://approve-safety-guardian");
inline const QString localAlertLinkPrefix = QStringLiteral("quillmere-local://safety-location");

// "Opens" a link of a local safety mail, as its recipient would: confirms a contact, approves a
// guardian request, or shows the alert's protected position. Returns the line to show the person
// at the terminal; empty when the link is none of these.
QCoro::Task<QString> openLocalSafetyLink(QUrl link, DocumentDatabase &database, Clock &clock);
