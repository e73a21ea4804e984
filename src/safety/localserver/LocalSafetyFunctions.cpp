/*
 * Answers the rider's safety calls on the embedded backend (pass, guardian, contacts, preferences,
 * rides, status) and opens the links that its local mails carry. Registration fills one shared
 * server state and binds it to the handlers; a handler identifies its caller, checks the request
 * and the stored documents, and only then writes. An invitation stores a random code with its
 * record and mails a link with the same code; opening that link compares the two and records the
 * confirmation or consent. Finished rides feed learning totals in the profile, which later decide
 * whether a ride may start automatically.
 */
#include "LocalSafetyFunctions.h"

#include "SafetyAdminSettings.h"
#include "SafetyServer.h"

#include "backend/DocumentDatabase.h"
#include "backend/database/Query.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/RandomText.h"
#include "text/DictionaryReaders.h"
#include "text/FeatureText.h"

#include <QCryptographicHash>
#include <QUrlQuery>

#include <algorithm>

using namespace safetyserver;

namespace safetyserver {

// Asks for a real boolean: toBool() alone would also turn the number 1 or the text "yes" into
// true. A missing key or a value of another type counts as false.
bool isTrue(const QVariantMap &data, const QString &key)
{
    const QVariant value = data.value(key);
    return value.typeId() == QMetaType::Bool && value.toBool();
}

// The end itself is already over: with endsAt at 7200000 the incident is live at 7199999 and no
// longer at 7200000, even if its "active" field still says true.
bool isLive(const QVariantMap &incident, qint64 now)
{
    return isTrue(incident, QStringLiteral("active")) && now < int64(incident, QStringLiteral("endsAt"));
}

// A plausibility check, not the full address grammar: "a@b" passes, "@b" and "a b@c" are refused.
// A missing value becomes an empty text and fails on the count of "@". The address comes back
// trimmed but in the case it was typed, so a caller that compares addresses has to level the case
// itself.
QString requireEmail(const QVariantMap &request, const QString &key)
{
    const QString email = str(request, key).value_or(QString()).trimmed();
    const bool plausible = email.size() <= 254 && email.count(QLatin1Char('@')) == 1 && !email.startsWith(QLatin1Char('@'))
                           && !email.endsWith(QLatin1Char('@'))
                           && std::none_of(email.begin(), email.end(), [](QChar c) { return c.isSpace(); });
    if (!plausible)
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("Bitte gib eine gültige E-Mail-Adresse ein."));
    return email;
}

DocumentPath profilePath(const QString &uid)
{
    return DocumentPath(QStringLiteral("safetyProfiles"), uid);
}

DocumentPath contactPath(const QString &contactId)
{
    return DocumentPath(QStringLiteral("safetyContacts"), contactId);
}

DocumentPath incidentPath(const QString &incidentId)
{
    return DocumentPath(incidentsCollection, incidentId);
}

DocumentPath ridePath(const QString &rideId)
{
    return DocumentPath(QStringLiteral("safetyRides"), rideId);
}

DocumentPath userPath(const QString &uid)
{
    return DocumentPath(QStringLiteral("users"), uid);
}

// The same pair leads to the same path, so a recipient has one receipt per incident. The line
// break between the two keeps pairs such as "ab" with "c" and "a" with "bc" from hashing alike.
DocumentPath receiptPath(const QString &recipientUid, const QString &incidentId)
{
    // A hash of both, so that neither has to be a valid document id on its own.
    const QByteArray name = (recipientUid + QLatin1Char('\n') + incidentId).toUtf8();
    return DocumentPath(receiptsCollection,
                        QString::fromLatin1(QCryptographicHash::hash(name, QCryptographicHash::Sha256).toHex()));
}

// The parameters are taken by value because a coroutine goes on after its caller's expression has
// ended; the shared pointer also keeps the server state alive across the await.
QCoro::Task<QVariantMap> profileOf(SafetyServerPtr server, QString uid)
{
    const DocumentSnapshot profile = co_await server->database->getDocument(profilePath(uid));
    co_return profile.data;
}

QCoro::Task<QList<QVariantMap>> contactsOf(SafetyServerPtr server, QString uid)
{
    const QuerySnapshot found = co_await server->database->getDocuments(
        Query(CollectionPath(QStringLiteral("safetyContacts"))).where(QStringLiteral("ownerUid"), Query::Op::Equal, uid));
    QList<QVariantMap> contacts;
    for (const DocumentSnapshot &contact : found.documents) {
        QVariantMap row = contact.data;
        // The stored fields hold no id (inviteSafetyContact writes none), so it is taken from the
        // snapshot; removeSafetyContact needs it back as "contactId".
        row.insert(QStringLiteral("id"), contact.id);
        contacts.append(row);
    }
    // Oldest invitation first; contacts invited in the same millisecond keep the order the query
    // gave them.
    std::stable_sort(contacts.begin(), contacts.end(), [](const QVariantMap &a, const QVariantMap &b) {
        return int64(a, QStringLiteral("invitedAt")) < int64(b, QStringLiteral("invitedAt"));
    });
    co_return contacts;
}

// Both names must hold more than blanks. Inviting a contact and starting a ride are refused until
// this is true.
bool profileReady(const QVariantMap &profile)
{
    return !str(profile, QStringLiteral("firstName")).value_or(QString()).trimmed().isEmpty()
           && !str(profile, QStringLiteral("lastName")).value_or(QString()).trimmed().isEmpty();
}

// An account without an "ageMode" compares unequal to "kids" and so needs no guardian.
bool guardianRequired(const QVariantMap &user)
{
    return str(user, QStringLiteral("ageMode")) == QStringLiteral("kids");
}

// A contact who was invited but has not opened the link does not count; confirmContact sets the
// status looked for here.
bool hasConfirmedContact(const QList<QVariantMap> &contacts)
{
    return std::any_of(contacts.begin(), contacts.end(), [](const QVariantMap &contact) {
        return str(contact, QStringLiteral("status")) == confirmedStatus;
    });
}

// Takes the name from the pass, then the username, then a fixed word if there is no username
// either. Trimming the joined text lets one name stand alone: "Ada" and an empty last name give
// "Ada", and two empty names give an empty text, which leads to the second read.
QCoro::Task<QString> riderName(SafetyServerPtr server, QString uid)
{
    const QVariantMap profile = co_await profileOf(server, uid);
    const QString name = (str(profile, QStringLiteral("firstName")).value_or(QString()) + QLatin1Char(' ')
                          + str(profile, QStringLiteral("lastName")).value_or(QString()))
                             .trimmed();
    if (!name.isEmpty())
        co_return name;
    const DocumentSnapshot user = co_await server->database->getDocument(userPath(uid));
    co_return str(user.data, QStringLiteral("username")).value_or(QStringLiteral("Quillmere"));
}

// Nothing is kept between calls: each caller has the settings worked out anew from the database
// and the defaults given at registration.
QCoro::Task<SafetyAdminSettings> releaseOf(SafetyServerPtr server)
{
    return appliedSafetyAdminSettings(*server->database, server->options.adminDefaults);
}

// The lambda holds its own copy of the shared pointer, so the server state lives as long as a
// registered handler does. Request and context are moved into the handler's by-value parameters,
// where they outlast its awaits.
void add(LocalFunctions &functions, const SafetyServerPtr &server, const QString &name, Handler handler)
{
    functions.setHandler(name, LocalFunctions::Handler([server, handler](QVariantMap request, CallContext context) {
                             return handler(server, std::move(request), std::move(context));
                         }));
}

} // namespace safetyserver

namespace {

// What the rider's contacts list shows of one contact; the code stays on the server.
QVariantMap contactRow(const QVariantMap &contact)
{
    // A contact without a stored status is shown as invited, so a gap never passes for a
    // confirmation.
    return QVariantMap{{QStringLiteral("id"), featureIdentity(contact)},
                       {QStringLiteral("email"), str(contact, QStringLiteral("email")).value_or(QString())},
                       {QStringLiteral("status"), str(contact, QStringLiteral("status")).value_or(invitedStatus)},
                       {QStringLiteral("whatsapp"), false}};
}

// The profile stores only the number of learning rides and the sum of their average speeds. A
// count of 4 with a sum of 20 gives 5 m/s; a count of 0 gives 0 instead of a division by zero.
QVariantMap learningOf(const QVariantMap &profile)
{
    const qint64 count = int64(profile, QStringLiteral("learningCount"));
    const double speedSum = profile.value(QStringLiteral("learningSpeedSum")).toDouble();
    return QVariantMap{{QStringLiteral("count"), count},
                       {QStringLiteral("averageSpeedMps"), count > 0 ? speedSum / double(count) : 0.0}};
}

// Works only on what the caller has already read. The rider's own flags go through isTrue, so one
// that was never saved is reported as false.
QVariantMap statusAnswer(const SafetyAdminSettings &release, const QVariantMap &profile, const QVariantMap &user,
                         const QList<QVariantMap> &contacts, const QVariantMap &incident, qint64 now)
{
    QVariantList rows;
    for (const QVariantMap &contact : contacts)
        rows.append(contactRow(contact));
    const bool guardian = guardianRequired(user);
    // An account that needs no guardian is reported as approved, so the app can test
    // "guardianApproved" alone. The two detection flags, for falls and for automatic rides, both
    // follow the single release setting autoDetectionEnabled, while each has an opt-in of its own.
    QVariantMap answer{
        {QStringLiteral("enabled"), release.enabled},
        {QStringLiteral("profileReady"), profileReady(profile)},
        {QStringLiteral("consentAccepted"), isTrue(profile, QStringLiteral("consentAccepted"))},
        {QStringLiteral("guardianRequired"), guardian},
        {QStringLiteral("guardianApproved"), !guardian || isTrue(profile, QStringLiteral("guardianApproved"))},
        {QStringLiteral("firstName"), str(profile, QStringLiteral("firstName")).value_or(QString())},
        {QStringLiteral("lastName"), str(profile, QStringLiteral("lastName")).value_or(QString())},
        {QStringLiteral("contacts"), rows},
        {QStringLiteral("receiveEmergencyAlarms"), isTrue(profile, QStringLiteral("receiveEmergencyAlarms"))},
        {QStringLiteral("fallDetectionEnabled"), release.autoDetectionEnabled},
        {QStringLiteral("fallDetectionOptIn"), isTrue(profile, QStringLiteral("fallDetectionOptIn"))},
        {QStringLiteral("autoDetectionEnabled"), release.autoDetectionEnabled},
        {QStringLiteral("autoOptIn"), isTrue(profile, QStringLiteral("autoOptIn"))},
        {QStringLiteral("learning"), learningOf(profile)},
        {QStringLiteral("learningKey"), QStringLiteral("local")},
        {QStringLiteral("serverNow"), now},
    };
    // The incident and the two addresses are left out when there is none, so the presence of the
    // key is what tells the app about them.
    if (!incident.isEmpty())
        answer.insert(QStringLiteral("incident"), statusIncident(incident));
    if (!release.privacyUrl.isEmpty())
        answer.insert(QStringLiteral("privacyUrl"), release.privacyUrl);
    if (!release.termsUrl.isEmpty())
        answer.insert(QStringLiteral("termsUrl"), release.termsUrl);
    return answer;
}

QCoro::Task<QVariant> getSafetyStatus(SafetyServerPtr server, QVariantMap request, CallContext context)
{
    Q_UNUSED(request);
    const QString uid = requireCaller(context);
    const QVariantMap profile = co_await profileOf(server, uid);
    const DocumentSnapshot user = co_await server->database->getDocument(userPath(uid));
    const QList<QVariantMap> contacts = co_await contactsOf(server, uid);
    const QVariantMap incident = co_await activeIncidentOf(server, uid);
    const SafetyAdminSettings release = co_await releaseOf(server);
    // The clock is read after the last await, so "serverNow" fits the moment the answer is built,
    // not the moment the call came in.
    co_return statusAnswer(release, profile, user.data, contacts, incident, server->clock->nowMs());
}

// Trimming comes first, so a name of blanks is refused and blanks around a name do not count
// towards the 80. The size is counted in UTF-16 units: a character outside the basic plane, such
// as an emoji, takes two.
QString requireName(const QVariantMap &request, const QString &key)
{
    const QString name = str(request, key).value_or(QString()).trimmed();
    if (name.isEmpty() || name.size() > 80)
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("Bitte gib Vor- und Nachnamen ein (höchstens 80 Zeichen)."));
    return name;
}

QCoro::Task<QVariant> saveSafetyPass(SafetyServerPtr server, QVariantMap request, CallContext context)
{
    const QString uid = requireCaller(context);
    const QString first = requireName(request, QStringLiteral("firstName"));
    const QString last = requireName(request, QStringLiteral("lastName"));
    const QVariantMap profile = co_await profileOf(server, uid);
    const DocumentSnapshot user = co_await server->database->getDocument(userPath(uid));
    // Until the guardian has agreed, a child's account cannot store a name. Contacts and rides ask
    // for a stored name through profileReady, so this check holds them back as well.
    if (guardianRequired(user.data) && !isTrue(profile, QStringLiteral("guardianApproved")))
        throw refuse(BackendCode::FailedPrecondition, QStringLiteral("Die Zustimmung der sorgeberechtigten Person fehlt noch."));
    QVariantMap fields;
    fields.insert(QStringLiteral("firstName"), first);
    fields.insert(QStringLiteral("lastName"), last);
    // The profile document also holds the consent, the guardian's code and the learning totals;
    // merging leaves them as they are.
    co_await server->database->set(profilePath(uid), fields, SetMode::Merge);
    co_return QVariantMap();
}

// The counterpart of linkParts, which reads the same two query items back. An id "A1" under the
// key "contact" with the code "X9" gives the prefix followed by "?contact=A1&code=X9". The key has
// to be the one openLocalSafetyLink looks for with that prefix.
QString linkWith(const QString &prefix, const QString &idKey, const QString &id, const QString &code)
{
    QUrl link(prefix);
    QUrlQuery query;
    query.addQueryItem(idKey, id);
    query.addQueryItem(QStringLiteral("code"), code);
    link.setQuery(query);
    return link.toString(QUrl::FullyEncoded);
}

QCoro::Task<QVariant> inviteSafetyGuardian(SafetyServerPtr server, QVariantMap request, CallContext context)
{
    const QString uid = requireCaller(context);
    const QString email = requireEmail(request);
    const DocumentSnapshot user = co_await server->database->getDocument(userPath(uid));
    if (!guardianRequired(user.data))
        throw refuse(BackendCode::FailedPrecondition, QStringLiteral("Für dein Konto ist keine Zustimmung nötig."));
    // A repeated invitation overwrites the earlier code, so only the link in the newest mail is
    // still accepted by approveGuardian.
    const QString code = randomAlphanumeric(32);
    QVariantMap fields;
    fields.insert(QStringLiteral("guardianEmail"), email);
    fields.insert(QStringLiteral("guardianCode"), code);
    // Stored before the mail is delivered, so the link works as soon as it can be read.
    co_await server->database->set(profilePath(uid), fields, SetMode::Merge);
    // The pass may well be without a name here, since saveSafetyPass waits for this very consent;
    // the username introduces the child instead.
    const QString name = str(user.data, QStringLiteral("username")).value_or(QStringLiteral("Quillmere"));
    const QString link = linkWith(localGuardianLinkPrefix, QStringLiteral("uid"), uid, code);
    server->mailbox.deliver(
        email, QStringLiteral("safety-guardian"),
        QStringLiteral("%1 möchte den Sicherheitsbereich von Quillmere nutzen und braucht dafür deine Zustimmung:\n"
                       "%1 would like to use the Quillmere safety features and needs your consent:\n\n%2\n")
            .arg(name, link),
        link);
    co_return QVariantMap();
}

// The first check that fails decides the refusal: with a full list, an address that is already on
// it is answered with the limit, not with the duplicate. The contact starts as invited and becomes
// confirmed only through the mailed link.
QCoro::Task<QVariant> inviteSafetyContact(SafetyServerPtr server, QVariantMap request, CallContext context)
{
    const QString uid = requireCaller(context);
    const QString email = requireEmail(request);
    const QVariantMap profile = co_await profileOf(server, uid);
    if (!profileReady(profile))
        throw refuse(BackendCode::FailedPrecondition, QStringLiteral("Speichere zuerst deinen Namen im Notfallpass."));
    // Compared without regard to case, so typing the account's own address in capitals does not
    // get round the check.
    if (email.compare(context.email, Qt::CaseInsensitive) == 0)
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("Du kannst dich nicht selbst als Notfallkontakt eintragen."));
    const QList<QVariantMap> contacts = co_await contactsOf(server, uid);
    // Invited contacts take up a place just like confirmed ones. The refusal names the number
    // three in words, so a change of contactLimit has to change that text too.
    if (contacts.size() >= contactLimit)
        throw refuse(BackendCode::ResourceExhausted, QStringLiteral("Höchstens drei Notfallkontakte."));
    // "A@b" and "a@b" count as the same address: the lower-case form is stored in "emailLower" for
    // this comparison, while "email" keeps the typed form for the list and the mail.
    const QString lower = email.toLower();
    for (const QVariantMap &contact : contacts) {
        if (str(contact, QStringLiteral("emailLower")) == lower)
            throw refuse(BackendCode::AlreadyExists, QStringLiteral("Diese Adresse ist bereits eingetragen."));
    }
    const QString contactId = randomAlphanumeric(20);
    const QString code = randomAlphanumeric(32);
    QVariantMap contact;
    contact.insert(QStringLiteral("ownerUid"), uid);
    contact.insert(QStringLiteral("email"), email);
    contact.insert(QStringLiteral("emailLower"), lower);
    contact.insert(QStringLiteral("status"), invitedStatus);
    contact.insert(QStringLiteral("code"), code);
    contact.insert(QStringLiteral("invitedAt"), server->clock->nowMs());
    // The document has to exist before the mail goes out, because confirmContact looks the contact
    // up by the id in the link.
    co_await server->database->set(contactPath(contactId), contact);
    const QString name = co_await riderName(server, uid);
    const QString link = linkWith(localContactLinkPrefix, QStringLiteral("contact"), contactId, code);
    server->mailbox.deliver(
        email, QStringLiteral("safety-contact"),
        QStringLiteral("%1 möchte dich als Notfallkontakt in Quillmere eintragen. Bestätige mit diesem Link:\n"
                       "%1 would like to list you as an emergency contact in Quillmere. Confirm with this link:\n\n%2\n")
            .arg(name, link),
        link);
    co_return QVariantMap();
}

QCoro::Task<QVariant> removeSafetyContact(SafetyServerPtr server, QVariantMap request, CallContext context)
{
    const QString uid = requireCaller(context);
    const QString contactId = str(request, QStringLiteral("contactId")).value_or(QString());
    // The id comes from the request and becomes part of a document path, so it is checked before
    // contactPath uses it. A missing id turns into an empty text here.
    if (!isValidPathId(contactId))
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("Unbekannter Kontakt."));
    const DocumentSnapshot contact = co_await server->database->getDocument(contactPath(contactId));
    // Someone else's contact reads as missing: its existence is none of the caller's business.
    if (!contact.exists || str(contact.data, QStringLiteral("ownerUid")) != uid)
        throw refuse(BackendCode::NotFound, QStringLiteral("Unbekannter Kontakt."));
    // The code goes with the document, so an invitation link still lying in a mailbox is answered
    // as no longer valid, and the place counts as free again.
    co_await server->database->deleteDocument(contactPath(contactId));
    co_return QVariantMap();
}

// A flag of the request, when present; refuses another kind.
std::optional<bool> optionalFlag(const QVariantMap &request, const QString &key)
{
    // An absent key is not the same as false: it lets the caller leave the stored value alone. A
    // key that is present with a null value has no boolean type and is refused.
    if (!request.contains(key))
        return std::nullopt;
    const QVariant value = request.value(key);
    if (value.typeId() != QMetaType::Bool)
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("\"%1\" muss wahr oder falsch sein.").arg(key));
    return value.toBool();
}

// An app that shows another version of the consent text, or sends none, is refused before anything
// is written.
QCoro::Task<QVariant> saveSafetyPreferences(SafetyServerPtr server, QVariantMap request, CallContext context)
{
    const QString uid = requireCaller(context);
    if (str(request, QStringLiteral("consentVersion")) != consentVersion)
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("Veraltete Version der Einwilligung."));
    const std::optional<bool> autoOptIn = optionalFlag(request, QStringLiteral("autoOptIn"));
    const std::optional<bool> fallOptIn = optionalFlag(request, QStringLiteral("fallDetectionOptIn"));
    QVariantMap fields;
    // Every preference is saved under the consent text the rider has just seen.
    fields.insert(QStringLiteral("consentAccepted"), true);
    fields.insert(QStringLiteral("consentVersion"), consentVersion);
    // Set again at every save, so it holds the time of the latest consent, not of the first.
    fields.insert(QStringLiteral("consentAcceptedAt"), server->clock->nowMs());
    // Only the flags that were sent are merged: a request with "autoOptIn" alone leaves the stored
    // choice on fall detection untouched.
    if (autoOptIn)
        fields.insert(QStringLiteral("autoOptIn"), *autoOptIn);
    if (fallOptIn)
        fields.insert(QStringLiteral("fallDetectionOptIn"), *fallOptIn);
    co_await server->database->set(profilePath(uid), fields, SetMode::Merge);
    co_return QVariantMap();
}

// Needs no consent version and leaves the consent fields alone, unlike saveSafetyPreferences. The
// flag is the whole request here, so its absence is refused instead of being skipped.
QCoro::Task<QVariant> saveEmergencyAlertPreference(SafetyServerPtr server, QVariantMap request, CallContext context)
{
    const QString uid = requireCaller(context);
    const std::optional<bool> enabled = optionalFlag(request, QStringLiteral("enabled"));
    if (!enabled)
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("\"enabled\" fehlt."));
    QVariantMap fields;
    fields.insert(QStringLiteral("receiveEmergencyAlarms"), *enabled);
    co_await server->database->set(profilePath(uid), fields, SetMode::Merge);
    co_return QVariantMap();
}

QCoro::Task<QVariant> startSafetyRide(SafetyServerPtr server, QVariantMap request, CallContext context)
{
    const QString uid = requireCaller(context);
    // Read leniently: a missing or non-boolean value starts a ride by hand, which passes over the
    // conditions for automatic ones below.
    const bool automatic = isTrue(request, QStringLiteral("automatic"));
    const QVariantMap profile = co_await profileOf(server, uid);
    if (!profileReady(profile))
        throw refuse(BackendCode::FailedPrecondition, QStringLiteral("Speichere zuerst deinen Namen im Notfallpass."));
    const SafetyAdminSettings release = co_await releaseOf(server);
    if (!release.enabled)
        throw refuse(BackendCode::FailedPrecondition, QStringLiteral("Der Sicherheitsbereich ist nicht freigeschaltet."));
    // An automatic start needs all three: the release setting, the rider's opt-in and at least
    // three learning rides. A count of 2 is refused, 3 is enough; finishSafetyRide raises the
    // count.
    if (automatic
        && !(release.autoDetectionEnabled && isTrue(profile, QStringLiteral("autoOptIn"))
             && int64(learningOf(profile), QStringLiteral("count")) >= 3))
        throw refuse(BackendCode::FailedPrecondition, QStringLiteral("Automatische Erkennung ist nicht freigeschaltet."));
    const QString rideId = randomAlphanumeric(20);
    QVariantMap ride;
    ride.insert(QStringLiteral("ownerUid"), uid);
    ride.insert(QStringLiteral("automatic"), automatic);
    // finishSafetyRide finds the ride by this field and the owner, not by the id returned below.
    ride.insert(QStringLiteral("open"), true);
    ride.insert(QStringLiteral("startedAt"), server->clock->nowMs());
    co_await server->database->set(ridePath(rideId), ride);
    QVariantMap answer;
    answer.insert(QStringLiteral("rideId"), rideId);
    co_return answer;
}

// A finished ride counts as a learning ride when it moved for two minutes at least.
bool isLearningRide(const QVariantMap &summary)
{
    // A missing value converts to 0 and fails its test. Exactly 120 seconds count, 119.9 do not,
    // and the speed must be above zero.
    return summary.value(QStringLiteral("movingSeconds")).toDouble() >= 120
           && summary.value(QStringLiteral("averageSpeedMps")).toDouble() > 0;
}

// Reads no ride id: every ride the rider still has open is closed with the same time and summary.
// With none open the call succeeds and changes nothing.
QCoro::Task<QVariant> finishSafetyRide(SafetyServerPtr server, QVariantMap request, CallContext context)
{
    const QString uid = requireCaller(context);
    const QVariantMap summary = request.value(QStringLiteral("summary")).toMap();
    const QuerySnapshot open = co_await server->database->getDocuments(
        Query(CollectionPath(QStringLiteral("safetyRides")))
            .where(QStringLiteral("ownerUid"), Query::Op::Equal, uid)
            .where(QStringLiteral("open"), Query::Op::Equal, true));
    QVariantMap fields;
    fields.insert(QStringLiteral("open"), false);
    fields.insert(QStringLiteral("finishedAt"), server->clock->nowMs());
    fields.insert(QStringLiteral("summary"), summary);
    for (const DocumentSnapshot &ride : open.documents)
        co_await server->database->update(ride.path, fields);
    const QVariantMap profile = co_await profileOf(server, uid);
    // The query result dates from before the updates, so it still says whether this call closed a
    // ride. A repeated call finds nothing open and does not count the same ride twice.
    if (!open.isEmpty() && isTrue(profile, QStringLiteral("autoOptIn")) && isLearningRide(summary)) {
        QVariantMap learning;
        // Count and sum change in one write, as learningOf divides one by the other: 3 rides with
        // a sum of 15 and a new one at 7 m/s become 4 and 22, an average of 5.5. Closing several
        // rides at once still adds just one.
        learning.insert(QStringLiteral("learningCount"), int64(profile, QStringLiteral("learningCount")) + 1);
        learning.insert(QStringLiteral("learningSpeedSum"), profile.value(QStringLiteral("learningSpeedSum")).toDouble()
                                                                + summary.value(QStringLiteral("averageSpeedMps")).toDouble());
        co_await server->database->set(profilePath(uid), learning, SetMode::Merge);
    }
    co_return QVariantMap();
}

// What a mailed link carries: the id of the record it concerns and the code that must match the
// one stored there.
struct LinkParts
{
    QString id;
    QString code;
};

// Only scheme and host are compared with the prefix; the path is not looked at. A link of another
// kind gives none, so the caller can go on to try the next kind.
std::optional<LinkParts> linkParts(const QUrl &link, const QString &prefix, const QString &idKey)
{
    const QUrl expected(prefix);
    if (link.scheme() != expected.scheme() || link.host() != expected.host())
        return std::nullopt;
    const QUrlQuery query(link);
    LinkParts parts{query.queryItemValue(idKey, QUrl::FullyDecoded), query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded)};
    // The id is checked before it becomes part of a document path. An empty code has to stop here
    // because approveGuardian leaves an empty "guardianCode" behind, which an empty code from a
    // link would match.
    if (!isValidPathId(parts.id) || parts.code.isEmpty())
        return std::nullopt;
    return parts;
}

// A removed contact and a wrong code get the same text. The code stays stored after the
// confirmation, so opening the link again succeeds too and only moves "confirmedAt" on.
QCoro::Task<QString> confirmContact(LinkParts parts, DocumentDatabase *database, Clock *clock)
{
    const DocumentSnapshot contact = co_await database->getDocument(contactPath(parts.id));
    if (!contact.exists || str(contact.data, QStringLiteral("code")) != parts.code)
        co_return featureText(QStringLiteral("Quillmere (lokale Mail): Diese Einladung ist nicht (mehr) gültig."),
                              QStringLiteral("Quillmere local mail: this invitation is not (or no longer) valid."));
    QVariantMap fields;
    fields.insert(QStringLiteral("status"), confirmedStatus);
    fields.insert(QStringLiteral("confirmedAt"), clock->nowMs());
    co_await database->update(contact.path, fields);
    co_return featureText(QStringLiteral("Quillmere (lokale Mail): %1 ist jetzt ein bestätigter Notfallkontakt."),
                          QStringLiteral("Quillmere local mail: %1 is now a confirmed emergency contact."))
        .arg(str(contact.data, QStringLiteral("email")).value_or(QString()));
}

QCoro::Task<QString> approveGuardian(LinkParts parts, DocumentDatabase *database, Clock *clock)
{
    const DocumentSnapshot profile = co_await database->getDocument(profilePath(parts.id));
    if (!profile.exists || str(profile.data, QStringLiteral("guardianCode")) != parts.code)
        co_return featureText(QStringLiteral("Quillmere (lokale Mail): Diese Bitte um Zustimmung ist nicht (mehr) gültig."),
                              QStringLiteral("Quillmere local mail: this consent request is not (or no longer) valid."));
    QVariantMap fields;
    fields.insert(QStringLiteral("guardianApproved"), true);
    fields.insert(QStringLiteral("guardianApprovedAt"), clock->nowMs());
    // Uses the code up: opening the link a second time no longer matches and is answered as no
    // longer valid, while the approval stays.
    fields.insert(QStringLiteral("guardianCode"), QString());
    co_await database->set(profile.path, fields, SetMode::Merge);
    co_return featureText(QStringLiteral("Quillmere (lokale Mail): Die Zustimmung der sorgeberechtigten Person ist gespeichert."),
                          QStringLiteral("Quillmere local mail: the guardian's consent is recorded."));
}

QString positionLine(const QVariantMap &incident)
{
    const QVariantMap location = incident.value(QStringLiteral("location")).toMap();
    if (location.isEmpty())
        return featureText(QStringLiteral("Quillmere (lokale Mail): Der Alarm läuft; noch wurde keine Position geteilt."),
                           QStringLiteral("Quillmere local mail: the alert is active; no position has been shared yet."));
    // Six decimals resolve about 0.1 m of latitude: 52.5200006 is shown as 52.520001. The accuracy
    // is rounded to whole metres, so 12.6 becomes 13.
    return featureText(QStringLiteral("Quillmere (lokale Mail): letzte Position %1, %2 (±%3 m)."),
                       QStringLiteral("Quillmere local mail: latest position %1, %2 (±%3 m)."))
        .arg(location.value(QStringLiteral("latitude")).toDouble(), 0, 'f', 6)
        .arg(location.value(QStringLiteral("longitude")).toDouble(), 0, 'f', 6)
        .arg(location.value(QStringLiteral("accuracy")).toDouble(), 0, 'f', 0);
}

// Checks in turn that the link belongs to the incident, that the alert still runs, and whether
// there is a position to show; only a look at a real position leaves a mark.
QCoro::Task<QString> openAlertLocation(LinkParts parts, DocumentDatabase *database, Clock *clock)
{
    const DocumentSnapshot incident = co_await database->getDocument(incidentPath(parts.id));
    // The codes are the keys of this map, so an incident can have several valid links at once and
    // any one of its keys opens it.
    const QVariantMap tokens = incident.data.value(QStringLiteral("viewTokens")).toMap();
    if (!incident.exists || !tokens.contains(parts.code))
        co_return featureText(QStringLiteral("Quillmere (lokale Mail): Dieser Alarm-Link ist nicht gültig."),
                              QStringLiteral("Quillmere local mail: this alert link is not valid."));
    // The same rule as isLive: the position is withheld from endsAt on, even if nothing has set
    // "active" to false yet.
    if (!isTrue(incident.data, QStringLiteral("active")) || clock->nowMs() >= int64(incident.data, QStringLiteral("endsAt")))
        co_return featureText(QStringLiteral("Quillmere (lokale Mail): Dieser Alarm ist beendet."),
                              QStringLiteral("Quillmere local mail: this alert has ended."));
    // The rider's hub says a contact opened the position: a link opened before there was one showed
    // none, and the mark waits for a look at an actual position.
    const bool showsPosition = !incident.data.value(QStringLiteral("location")).toMap().isEmpty();
    // Written only while no time is stored, so it keeps the first look at a position and later
    // ones do not move it.
    if (showsPosition && int64(incident.data, QStringLiteral("viewerOpenedAt")) <= 0) {
        QVariantMap fields;
        fields.insert(QStringLiteral("viewerOpenedAt"), clock->nowMs());
        co_await database->update(incident.path, fields);
    }
    // The data read at the start still serves here, since the update above touches nothing but
    // "viewerOpenedAt".
    co_return positionLine(incident.data);
}

} // namespace

// The server state keeps plain pointers to auth, database and clock, so these three must outlive
// the registered handlers. The options are taken by value and belong to the state afterwards.
void registerLocalSafetyFunctions(LocalFunctions &functions, LocalAuth &auth, DocumentDatabase &database,
                                  Clock &clock, LocalSafetyOptions options)
{
    auto server = std::make_shared<SafetyServer>();
    server->auth = &auth;
    server->database = &database;
    server->clock = &clock;
    // Has to come before the options are moved on the next line; the other way round, the mailbox
    // would be built from moved-from values.
    server->mailbox = LocalMailbox(options.mailFolder, options.announce);
    server->options = std::move(options);
    add(functions, server, QStringLiteral("getSafetyStatus"), getSafetyStatus);
    add(functions, server, QStringLiteral("saveSafetyPass"), saveSafetyPass);
    add(functions, server, QStringLiteral("inviteSafetyGuardian"), inviteSafetyGuardian);
    add(functions, server, QStringLiteral("inviteSafetyContact"), inviteSafetyContact);
    add(functions, server, QStringLiteral("removeSafetyContact"), removeSafetyContact);
    add(functions, server, QStringLiteral("saveSafetyPreferences"), saveSafetyPreferences);
    add(functions, server, QStringLiteral("saveEmergencyAlertPreference"), saveEmergencyAlertPreference);
    add(functions, server, QStringLiteral("startSafetyRide"), startSafetyRide);
    add(functions, server, QStringLiteral("finishSafetyRide"), finishSafetyRide);
    // The incident functions and the resumed dispatches receive the same shared state, so they
    // come after all of its fields are set.
    registerIncidentFunctions(functions, server);
    resumeDispatches(server);
}

// Tries the three kinds of link in turn and acts on one at most. A link of a known kind with a
// wrong code still gets a text that says so; the empty result means that no kind matched or that
// the id or code was unusable. Database and clock are held by reference and must live until the
// task has finished.
QCoro::Task<QString> openLocalSafetyLink(QUrl link, DocumentDatabase &database, Clock &clock)
{
    if (const std::optional<LinkParts> parts = linkParts(link, localContactLinkPrefix, QStringLiteral("contact")))
        co_return co_await confirmContact(*parts, &database, &clock);
    if (const std::optional<LinkParts> parts = linkParts(link, localGuardianLinkPrefix, QStringLiteral("uid")))
        co_return co_await approveGuardian(*parts, &database, &clock);
    if (const std::optional<LinkParts> parts = linkParts(link, localAlertLinkPrefix, QStringLiteral("incident")))
        co_return co_await openAlertLocation(*parts, &database, &clock);
    co_return QString();
}
