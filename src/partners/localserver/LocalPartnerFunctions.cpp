/*
 * Answers the administrator's calls about safety partners, the safety release settings and the
 * feed search on the embedded backend. Each handler first has the caller checked as administrator,
 * then validates the request, then reads or writes the database, and reports a refusal by
 * throwing. A partner record moves from PENDING to APPROVED, REJECTED or REVOKED; the last two are
 * final, because approval accepts only the first two. The handlers share one read-only
 * PartnerServer, held through a shared pointer that is passed by value, so it stays alive while a
 * coroutine is suspended.
 */
#include "LocalPartnerFunctions.h"

#include "LocalAdminRoles.h"

#include "backend/DocumentDatabase.h"
#include "backend/FieldValue.h"
#include "backend/local/FunctionRefusal.h"
#include "backend/local/LocalFunctions.h"
#include "backend/local/RandomText.h"
#include "core/Clock.h"
#include "text/DictionaryReaders.h"
#include "text/WebAddress.h"

#include <QCryptographicHash>

#include <algorithm>
#include <memory>

namespace {

// What the handlers share. The two pointers are borrowed, not owned; the defaults are a copy of
// their own, and both reading and saving the settings must use this same copy.
struct PartnerServer
{
    DocumentDatabase *database = nullptr;
    Clock *clock = nullptr;
    SafetyAdminSettings adminDefaults;
};

using PartnerServerPtr = std::shared_ptr<const PartnerServer>;

const QString partnersCollection = QStringLiteral("safetyPartners");
const QString statusKey = QStringLiteral("status");
// The one field that getSafetyPartners strips from a record; approval writes it and revocation
// deletes it.
const QString keyHashKey = QStringLiteral("apiKeyHash");
// 90 days of 86,400,000 ms make 7,776,000,000 ms, more than 32 bits can hold, hence the LL.
constexpr qint64 declinedLifetimeMs = 90LL * 86'400'000;
constexpr int keyBytes = 32;
constexpr qsizetype maxPartnerTextLength = 500;

// The collections the feed search reads, in the order a rebuild walks them.
const QStringList searchCollections{QStringLiteral("shorts"), QStringLiteral("posts")};

// Returns a required text exactly as it was sent. Trimming serves only to detect a blank value, so
// surrounding spaces are kept and count towards the 500 UTF-16 units allowed: 500 pass, 501 are
// refused.
QString partnerText(const QVariantMap &request, const QString &key)
{
    const QString value = str(request, key).value_or(QString());
    if (value.trimmed().isEmpty() || value.size() > maxPartnerTextLength)
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("\"%1\" fehlt oder ist ungültig.").arg(key));
    return value;
}

QString partnerAddress(const QVariantMap &request, const QString &key)
{
    const QString value = partnerText(request, key);
    const std::optional<QUrl> address = webAddress(value);
    if (!value.startsWith(QLatin1String("https://")) || !address)
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("\"%1\" muss eine HTTPS-Adresse sein.").arg(key));
    return value;
}

// Loads the partner a request names, or throws, so callers never get a snapshot that does not
// exist. The request is taken by reference and read before the first suspension; the server
// pointer is a copy because it is needed for the call itself.
QCoro::Task<DocumentSnapshot> storedPartner(PartnerServerPtr server, const QVariantMap &request)
{
    const QString id = str(request, QStringLiteral("partnerId")).value_or(QString());
    // The id comes from the caller and becomes part of a document path, so it must be checked
    // before the path is built.
    if (!isValidPathId(id))
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("\"partnerId\" fehlt oder ist ungültig."));
    DocumentSnapshot partner = co_await server->database->getDocument(DocumentPath(partnersCollection, id));
    if (!partner.exists)
        throw refuse(BackendCode::NotFound, QStringLiteral("Partner-App nicht gefunden."));
    co_return partner;
}

// A record without a readable status counts as an open application, so it can still be approved or
// rejected.
QString statusOf(const DocumentSnapshot &partner)
{
    return str(partner.data, statusKey).value_or(QStringLiteral("PENDING"));
}

// True only for a real boolean true. A missing value, the text "true" or the number 1 count as
// false, so a confirmation can't come about by conversion.
bool flagIn(const QVariantMap &data, const QString &key)
{
    const QVariant value = data.value(key);
    return value.typeId() == QMetaType::Bool && value.toBool();
}

// A new server key: 32 bytes of the system's generator, as URL-safe text. Only its hash is stored.
QString newServerKey()
{
    // 32 bytes give 44 base64 characters, 43 without the padding, so a key is 47 characters long
    // including its prefix.
    return QStringLiteral("qmp_")
        + QString::fromLatin1(randomBytes(keyBytes).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The SHA-256 of the key's UTF-8 bytes as 64 lowercase hex digits. Whatever compares a presented
// key with the stored hash must hash the whole text, prefix included, in the same way.
QString keyHash(const QString &key)
{
    return QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Reads the whole collection, sorts it in memory and returns copies of the records without their
// key hash.
QCoro::Task<QVariant> getSafetyPartners(PartnerServerPtr server, QVariantMap, CallContext context)
{
    co_await LocalAdminRoles::requireAdministrator(server->database, context);
    QuerySnapshot stored = co_await server->database->getDocuments(Query(CollectionPath(partnersCollection)));
    std::stable_sort(stored.documents.begin(), stored.documents.end(), [](const DocumentSnapshot &a, const DocumentSnapshot &b) {
        const qint64 first = int64(a.data, QStringLiteral("createdAt"));
        const qint64 second = int64(b.data, QStringLiteral("createdAt"));
        // Newest first, with equal times ordered by id so that the list keeps a steady order:
        // times 200 (b), 200 (a) and 100 (c) come out as a, b, c.
        return first != second ? first > second : a.id < b.id;
    });
    QVariantList partners;
    for (const DocumentSnapshot &partner : stored.documents) {
        QVariantMap record = partner.data;
        record.remove(keyHashKey);
        // Inserted after the stored fields were copied, so the document's id wins over a stored
        // field named "id".
        record.insert(QStringLiteral("id"), partner.id);
        partners.append(record);
    }
    const QVariantMap answer{{QStringLiteral("partners"), partners}};
    co_return answer;
}

// Stores a new open application. All checks run before the write, so a refused request leaves
// nothing behind. No key is made here; that happens on approval.
QCoro::Task<QVariant> registerSafetyPartner(PartnerServerPtr server, QVariantMap request, CallContext context)
{
    co_await LocalAdminRoles::requireAdministrator(server->database, context);
    const QString name = partnerText(request, QStringLiteral("name"));
    const QString website = partnerAddress(request, QStringLiteral("website"));
    const QString privacyUrl = partnerAddress(request, QStringLiteral("privacyUrl"));
    const QString email = partnerText(request, QStringLiteral("developerEmail"));
    if (!email.contains(u'@'))
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("\"developerEmail\" fehlt oder ist ungültig."));
    const QString id = randomAlphanumeric(20);
    const qint64 now = server->clock->nowMs();
    // With "websiteApplication" false, approvePartner asks for neither a confirmed e-mail nor a
    // test video, and hands the key back in its answer.
    const QVariantMap partner{{QStringLiteral("name"), name},
                              {QStringLiteral("website"), website},
                              {QStringLiteral("privacyUrl"), privacyUrl},
                              {QStringLiteral("developerEmail"), email},
                              {statusKey, QStringLiteral("PENDING")},
                              {QStringLiteral("websiteApplication"), false},
                              {QStringLiteral("createdAt"), now},
                              {QStringLiteral("submittedAt"), now},
                              {QStringLiteral("registeredBy"), context.uid}};
    co_await server->database->set(DocumentPath(partnersCollection, id), partner);
    const QVariantMap answer{{QStringLiteral("partnerId"), id}};
    co_return answer;
}

// Approves an open application or issues a new key to an approved one. It does no administrator
// check itself and relies on reviewSafetyPartner having done it. On a second approval the new hash
// replaces the old one, so the earlier key no longer matches the record.
QCoro::Task<QVariant> approvePartner(PartnerServerPtr server, DocumentSnapshot partner, QVariantMap request, QString uid)
{
    if (!flagIn(request, QStringLiteral("reviewAccepted")))
        throw refuse(BackendCode::FailedPrecondition, QStringLiteral("Bitte zuerst die Prüfung bestätigen."));
    const QString status = statusOf(partner);
    if (status != QLatin1String("PENDING") && status != QLatin1String("APPROVED"))
        throw refuse(BackendCode::FailedPrecondition, QStringLiteral("Dieser Antrag ist abgeschlossen."));
    // Only applications marked as coming from the website must show a confirmed e-mail time and a
    // review video.
    const bool website = flagIn(partner.data, QStringLiteral("websiteApplication"));
    if (website && (int64(partner.data, QStringLiteral("emailVerifiedAt")) < 1
                    || str(partner.data, QStringLiteral("reviewVideoUrl")).value_or(QString()).isEmpty()))
        throw refuse(BackendCode::FailedPrecondition, QStringLiteral("E-Mail-Bestätigung oder Testvideo fehlt."));

    const QString key = newServerKey();
    const qint64 now = server->clock->nowMs();
    QVariantMap fields{{statusKey, QStringLiteral("APPROVED")},
                       {keyHashKey, keyHash(key)},
                       {QStringLiteral("keyIssuedAt"), now},
                       {QStringLiteral("approvedAt"), now},
                       {QStringLiteral("approvedBy"), uid}};
    // A website application gets its key through the retrieval link the developer is e-mailed.
    const bool byMail = website && flagIn(request, QStringLiteral("deliveryOnly"));
    if (byMail) {
        fields.insert(QStringLiteral("accessEmailState"), QStringLiteral("SENT"));
        fields.insert(QStringLiteral("accessEmailSentAt"), now);
    }
    // The hash is stored before the key is handed out. If the update throws, the caller gets no
    // key that the record doesn't know.
    co_await server->database->update(partner.path, fields);
    QVariantMap answer{{QStringLiteral("partnerId"), partner.id}};
    // Only the hash was stored, so this answer is the one place where the plain key leaves the
    // function.
    if (!byMail)
        answer.insert(QStringLiteral("apiKey"), key);
    co_return answer;
}

// Checks the action before it looks up the partner, then either hands over to approvePartner or
// writes the rejection or revocation here.
QCoro::Task<QVariant> reviewSafetyPartner(PartnerServerPtr server, QVariantMap request, CallContext context)
{
    co_await LocalAdminRoles::requireAdministrator(server->database, context);
    const QString action = str(request, QStringLiteral("action")).value_or(QString());
    if (action != QLatin1String("approve") && action != QLatin1String("reject") && action != QLatin1String("revoke"))
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("\"action\" fehlt oder ist ungültig."));
    const DocumentSnapshot partner = co_await storedPartner(server, request);
    if (action == QLatin1String("approve"))
        co_return co_await approvePartner(server, partner, request, context.uid);

    const qint64 now = server->clock->nowMs();
    const QString status = statusOf(partner);
    if (action == QLatin1String("reject")) {
        // An approved partner can't be rejected, only revoked; that path also removes its key
        // hash.
        if (status != QLatin1String("PENDING"))
            throw refuse(BackendCode::FailedPrecondition, QStringLiteral("Nur offene Anträge können abgelehnt werden."));
        // "deleteAfter" lies 90 days after the rejection: rejected at 1,000,000,000,000, the
        // record is marked for 1,007,776,000,000.
        const QVariantMap fields{{statusKey, QStringLiteral("REJECTED")},
                                 {QStringLiteral("rejectedAt"), now},
                                 {QStringLiteral("deleteAfter"), now + declinedLifetimeMs}};
        // The action was checked above, so the other branch can only be "revoke". It takes open,
        // approved and already revoked partners; revoking again just renews the time.
        co_await server->database->update(partner.path, fields);
    } else {
        if (status == QLatin1String("REJECTED"))
            throw refuse(BackendCode::FailedPrecondition, QStringLiteral("Dieser Antrag ist abgeschlossen."));
        // Deleting the hash along with the status change, in one update, leaves no stored hash
        // that an issued key could match.
        const QVariantMap fields{{statusKey, QStringLiteral("REVOKED")},
                                 {keyHashKey, FieldValue::deleteField()},
                                 {QStringLiteral("revokedAt"), now}};
        co_await server->database->update(partner.path, fields);
    }
    const QVariantMap answer{{QStringLiteral("partnerId"), partner.id}};
    co_return answer;
}

// Marks the access e-mail as sent anew, with the current time. Status and key hash stay as they
// are, so this issues no new key.
QCoro::Task<QVariant> reissueAccessEmail(PartnerServerPtr server, QVariantMap request, CallContext context)
{
    co_await LocalAdminRoles::requireAdministrator(server->database, context);
    const DocumentSnapshot partner = co_await storedPartner(server, request);
    if (statusOf(partner) != QLatin1String("APPROVED") || !flagIn(partner.data, QStringLiteral("websiteApplication")))
        throw refuse(BackendCode::FailedPrecondition, QStringLiteral("Nur freigegebene Web-Anträge erhalten einen Abruflink."));
    const QVariantMap fields{{QStringLiteral("accessEmailState"), QStringLiteral("SENT")},
                             {QStringLiteral("accessEmailSentAt"), server->clock->nowMs()}};
    co_await server->database->update(partner.path, fields);
    const QVariantMap answer{{QStringLiteral("ok"), true}};
    co_return answer;
}

// What applies, not merely what is stored: the panel must show what riders get, and a save of
// what it showed must change nothing.
QCoro::Task<QVariant> getSafetyAdminSettings(PartnerServerPtr server, QVariantMap, CallContext context)
{
    co_await LocalAdminRoles::requireAdministrator(server->database, context);
    const SafetyAdminSettings applied = co_await appliedSafetyAdminSettings(*server->database, server->adminDefaults);
    const QVariantMap answer{{QStringLiteral("settings"), applied.asFirestoreData()}};
    co_return answer;
}

// Takes a complete set of settings or none: each switch must be a real boolean and each address
// must be present, so a partial request is refused before anything is written.
QCoro::Task<QVariant> saveSafetyAdminSettings(PartnerServerPtr server, QVariantMap request, CallContext context)
{
    co_await LocalAdminRoles::requireAdministrator(server->database, context);
    for (const QString &key : SafetyAdminSettings::switchKeys()) {
        if (request.value(key).typeId() != QMetaType::Bool)
            throw refuse(BackendCode::InvalidArgument, QStringLiteral("\"%1\" fehlt oder ist ungültig.").arg(key));
    }
    for (const QString &key : SafetyAdminSettings::addressKeys()) {
        const std::optional<QString> value = str(request, key);
        // An empty address is allowed and means that none is given; a missing one is refused.
        if (!value || (!value->isEmpty() && !webAddress(*value)))
            throw refuse(BackendCode::InvalidArgument, QStringLiteral("\"%1\" fehlt oder ist ungültig.").arg(key));
    }
    // The request is read over blank settings, so no default slips into it, and then turned into a
    // record relative to adminDefaults, the same defaults getSafetyAdminSettings applies when it
    // reads the record back.
    QVariantMap settings = SafetyAdminSettings::applied(request, SafetyAdminSettings{}).storedOver(server->adminDefaults);
    // Time and author are added last, from the server's clock and the call's context, so the
    // request can't set them.
    settings.insert(QStringLiteral("updatedAt"), server->clock->nowMs());
    settings.insert(QStringLiteral("updatedBy"), context.uid);
    co_await server->database->set(DocumentPath::parse(QLatin1String(localSafetyAdminSettingsPath)), settings);
    const QVariantMap answer{{QStringLiteral("ok"), true}};
    co_return answer;
}

// Handles one collection per call and tells the caller which to ask for next. It only counts
// documents and writes nothing. Without a "collection" it starts with the first one.
QCoro::Task<QVariant> rebuildFeedSearchIndex(PartnerServerPtr server, QVariantMap request, CallContext context)
{
    co_await LocalAdminRoles::requireAdministrator(server->database, context);
    const QString collection = str(request, QStringLiteral("collection")).value_or(searchCollections.first());
    const qsizetype at = searchCollections.indexOf(collection);
    if (at < 0)
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("\"collection\" fehlt oder ist ungültig."));
    const QuerySnapshot stored = co_await server->database->getDocuments(Query(CollectionPath(collection)));
    // For "shorts", at is 0 and 1 >= 2 is false, so the answer names "posts" as next; for "posts",
    // 2 >= 2 is true and the walk is done. Testing done first also keeps at(at + 1) inside the
    // list.
    const bool done = at + 1 >= searchCollections.size();
    const QVariantMap answer{{QStringLiteral("indexed"), qint64(stored.size())},
                             {QStringLiteral("done"), done},
                             {QStringLiteral("collection"), done ? QString() : searchCollections.at(at + 1)},
                             {QStringLiteral("cursor"), QString()}};
    co_return answer;
}

} // namespace

void registerLocalPartnerFunctions(LocalFunctions &functions, DocumentDatabase &database, Clock &clock,
                                   SafetyAdminSettings adminDefaults)
{
    // One shared state for all the handlers below. The names they are registered under are what
    // clients call, so they must stay the same even where the C++ function is named differently.
    auto server = std::make_shared<const PartnerServer>(PartnerServer{&database, &clock, std::move(adminDefaults)});
    functions.setHandler(QStringLiteral("getSafetyPartners"), localAdminHandler(server, getSafetyPartners));
    functions.setHandler(QStringLiteral("registerSafetyPartner"), localAdminHandler(server, registerSafetyPartner));
    functions.setHandler(QStringLiteral("reviewSafetyPartner"), localAdminHandler(server, reviewSafetyPartner));
    functions.setHandler(QStringLiteral("reissueSafetyPartnerAccessEmail"), localAdminHandler(server, reissueAccessEmail));
    functions.setHandler(QStringLiteral("getSafetyAdminSettings"), localAdminHandler(server, getSafetyAdminSettings));
    functions.setHandler(QStringLiteral("saveSafetyAdminSettings"), localAdminHandler(server, saveSafetyAdminSettings));
    functions.setHandler(QStringLiteral("rebuildFeedSearchIndex"), localAdminHandler(server, rebuildFeedSearchIndex));
}
