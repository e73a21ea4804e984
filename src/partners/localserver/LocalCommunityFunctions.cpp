/*
 * Answers four named functions for display names and community badges on top of a document
 * database, a file store and a clock. Registration binds the handlers to one shared set of these
 * clients. Each handler first settles who is calling, then checks the request, and writes only
 * after its checks have passed; a failed check throws a refusal that ends the coroutine. A badge
 * lives as a picture file plus a catalogue document, and a rider's document holds both the ids and
 * copies of the entries of the badges awarded.
 */
#include "LocalCommunityFunctions.h"

#include "LocalAdminRoles.h"

#include "backend/DocumentDatabase.h"
#include "backend/FieldValue.h"
#include "backend/FileStorage.h"
#include "backend/local/FunctionRefusal.h"
#include "backend/local/LocalFunctions.h"
#include "backend/local/RandomText.h"
#include "core/Clock.h"
#include "text/DictionaryReaders.h"
#include "text/Graphemes.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <memory>

namespace {

// Borrowed pointers: the database, file store and clock must outlive the registered handlers and
// any call still suspended. Coroutines take the shared pointer by value, so the struct itself
// lasts as long as they do.
struct CommunityServer
{
    DocumentDatabase *database = nullptr;
    FileStorage *files = nullptr;
    Clock *clock = nullptr;
};

using CommunityServerPtr = std::shared_ptr<const CommunityServer>;

const QString badgesCollection = QStringLiteral("profileBadges");
// This and the name length below equal the constants of CommunityToolsModel, which predicts from
// them what is accepted here; change both sides together.
constexpr qint64 nameChangeIntervalMs = 86'400'000;
constexpr int maxCommunityNameLength = 40;
constexpr qsizetype maxBadgePictureBytes = 1'000'000;
constexpr int maxBadgePictureSide = 512;

// The value becomes part of a document path, so it is checked before a path is built. A missing
// key or one without text is read as empty text and takes the same check.
QString communityId(const QVariantMap &request, const QString &key)
{
    const QString value = str(request, key).value_or(QString());
    if (!isValidPathId(value))
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("\"%1\" fehlt oder ist ungültig.").arg(key));
    return value;
}

// The name as stored: trimmed, 1 to 40 characters as a reader counts them.
QString communityName(const QVariantMap &request, const QString &key)
{
    const QString name = str(request, key).value_or(QString()).trimmed();
    const int length = Graphemes::count(name);
    if (length < 1 || length > maxCommunityNameLength)
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("Der Name muss 1 bis 40 Zeichen lang sein."));
    return name;
}

bool isBadgePicture(const QByteArray &png)
{
    QBuffer buffer;
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    // The size is asked for before the pixels are decoded, and the conditions below stop at the
    // first failure, so an image declared as 513 x 1 is turned down without being decoded. The
    // final read catches data whose header is fine but whose content is not.
    const QSize size = reader.size();
    return reader.canRead() && size.isValid() && size.width() <= maxBadgePictureSide
        && size.height() <= maxBadgePictureSide && !reader.read().isNull();
}

// Used both for the catalogue answer and for the copies stored in rider documents, so a changed
// key alters stored data as well. The id is the document's own, not a field.
QVariantMap badgeEntry(const DocumentSnapshot &badge)
{
    return {{QStringLiteral("id"), badge.id},
            {QStringLiteral("name"), str(badge.data, QStringLiteral("name")).value_or(QString())},
            {QStringLiteral("imageUrl"), str(badge.data, QStringLiteral("imageUrl")).value_or(QString())},
            {QStringLiteral("kind"), QStringLiteral("COMMUNITY")}};
}

QCoro::Task<QVariant> updateDisplayName(CommunityServerPtr server, QVariantMap request, CallContext context)
{
    const QString uid = requireCaller(context);
    const QString name = communityName(request, QStringLiteral("displayName"));
    const DocumentPath path(QStringLiteral("users"), uid);
    const DocumentSnapshot user = co_await server->database->getDocument(path);
    if (!user.exists)
        throw refuse(BackendCode::NotFound, QStringLiteral("Profil nicht gefunden."));
    // Read once, so the check, the stored time and the answer agree on the same moment.
    const qint64 now = server->clock->nowMs();
    const std::optional<qint64> last = optInt64(user.data, QStringLiteral("displayNameChangedAtEpochMillis"));
    // With a last change at 1,000,000 the name is refused up to 87,399,999 and accepted from
    // 87,400,000 on, the same boundary as nameChangeAllowed() in the model. Without a recorded
    // change there is no wait.
    if (last && now < *last + nameChangeIntervalMs)
        throw refuse(BackendCode::FailedPrecondition, QStringLiteral("Du kannst deinen Anzeigenamen nur alle 24 Stunden ändern."));
    const QVariantMap fields{{QStringLiteral("displayName"), name}, {QStringLiteral("displayNameChangedAtEpochMillis"), now}};
    co_await server->database->update(path, fields);
    const QVariantMap answer{{QStringLiteral("ok"), true}, {QStringLiteral("displayNameChangedAtEpochMillis"), now}};
    co_return answer;
}

// Moderators may read the catalogue, while creating and assigning badges need the administrator.
QCoro::Task<QVariant> getProfileBadges(CommunityServerPtr server, QVariantMap, CallContext context)
{
    co_await LocalAdminRoles::requireModerator(server->database, context);
    QuerySnapshot stored = co_await server->database->getDocuments(Query(CollectionPath(badgesCollection)));
    // Oldest first, with the id deciding between equal times, so the order does not depend on how
    // the database returns the documents: b at 5, a at 5 and c at 3 become c, a, b.
    std::stable_sort(stored.documents.begin(), stored.documents.end(), [](const DocumentSnapshot &a, const DocumentSnapshot &b) {
        const qint64 first = int64(a.data, QStringLiteral("createdAtEpochMillis"));
        const qint64 second = int64(b.data, QStringLiteral("createdAtEpochMillis"));
        return first != second ? first < second : a.id < b.id;
    });
    QVariantList badges;
    for (const DocumentSnapshot &badge : stored.documents)
        badges.append(badgeEntry(badge));
    const QVariantMap answer{{QStringLiteral("badges"), badges}};
    co_return answer;
}

QCoro::Task<QVariant> createProfileBadge(CommunityServerPtr server, QVariantMap request, CallContext context)
{
    co_await LocalAdminRoles::requireAdministrator(server->database, context);
    const QString name = communityName(request, QStringLiteral("name"));
    const QString encoded = str(request, QStringLiteral("imageBase64")).value_or(QString());
    // Base64 spends 4 characters on 3 bytes, so the limit is (333,333 + 1) * 4 = 1,333,336
    // characters, which hold at most 1,000,002 bytes. Testing the text first avoids decoding an
    // oversized one.
    if (encoded.size() > (maxBadgePictureBytes / 3 + 1) * 4)
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("Das Bild ist zu groß."));
    // Strict decoding: a character outside the alphabet makes the result fail instead of being
    // skipped.
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(encoded.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty() || !isBadgePicture(decoded.decoded))
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("Das Bild konnte nicht gelesen werden."));

    // One id names both the picture file and the catalogue document.
    const QString id = randomAlphanumeric(20);
    const QString path = badgesCollection + u'/' + id + QStringLiteral(".png");
    // The file is stored first and the document last, so a catalogue entry appears only once its
    // picture has an address; if a step fails before that, no entry is written.
    co_await server->files->putData(path, decoded.decoded, QStringLiteral("image/png"));
    const QUrl address = co_await server->files->downloadUrl(path);
    const QVariantMap badge{{QStringLiteral("name"), name},
                            {QStringLiteral("imageUrl"), address.toString()},
                            {QStringLiteral("kind"), QStringLiteral("COMMUNITY")},
                            {QStringLiteral("storagePath"), path},
                            {QStringLiteral("createdBy"), context.uid},
                            {QStringLiteral("createdAtEpochMillis"), server->clock->nowMs()}};
    co_await server->database->set(DocumentPath(badgesCollection, id), badge);
    const QVariantMap answer{{QStringLiteral("id"), id}, {QStringLiteral("imageUrl"), address.toString()}};
    co_return answer;
}

QCoro::Task<QVariant> assignProfileBadge(CommunityServerPtr server, QVariantMap request, CallContext context)
{
    co_await LocalAdminRoles::requireAdministrator(server->database, context);
    const QString uid = communityId(request, QStringLiteral("uid"));
    const QString badgeId = communityId(request, QStringLiteral("badgeId"));
    const QVariant enabled = request.value(QStringLiteral("enabled"));
    // A missing "enabled" is refused and not taken as false, which would withdraw the badge.
    if (enabled.typeId() != QMetaType::Bool)
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("\"enabled\" fehlt oder ist ungültig."));
    const DocumentPath userPath(QStringLiteral("users"), uid);
    const DocumentSnapshot user = co_await server->database->getDocument(userPath);
    if (!user.exists)
        throw refuse(BackendCode::NotFound, QStringLiteral("Profil nicht gefunden."));
    const DocumentSnapshot badge = co_await server->database->getDocument(DocumentPath(badgesCollection, badgeId));
    // Only an award needs the badge to exist; a badge gone from the catalogue can still be taken
    // from a rider.
    if (enabled.toBool() && !badge.exists)
        throw refuse(BackendCode::NotFound, QStringLiteral("Abzeichen nicht gefunden."));

    // The profile shows the badges it holds by their stored entries; the ids decide which they are.
    QVariantList shown;
    const QVariant stored = user.data.value(QStringLiteral("profileBadges"));
    if (stored.typeId() == QMetaType::QVariantList) {
        for (const QVariant &entry : stored.toList()) {
            // The badge's old entry is left out in both cases and a fresh one is appended only for
            // an award. With A, B, C stored, awarding B gives A, C, B without a duplicate and with
            // its current name and picture; withdrawing B gives A, C. Entries that are no
            // dictionaries are kept as they are.
            if (entry.typeId() != QMetaType::QVariantMap || featureIdentity(entry.toMap()) != badgeId)
                shown.append(entry);
        }
    }
    if (enabled.toBool())
        shown.append(badgeEntry(badge));
    const QVariantList ids{badgeId};
    // Ids and entries change in one update, so they do not drift apart. The union adds an id only
    // if it is absent, which makes a repeated award harmless.
    const QVariantMap fields{
        {QStringLiteral("profileBadgeIds"), enabled.toBool() ? FieldValue::arrayUnion(ids) : FieldValue::arrayRemove(ids)},
        {QStringLiteral("profileBadges"), shown}};
    co_await server->database->update(userPath, fields);
    const QVariantMap answer{{QStringLiteral("ok"), true}};
    co_return answer;
}

} // namespace

// The names must match those the clients call, as CommunityToolsModel does with these four.
void registerLocalCommunityFunctions(LocalFunctions &functions, DocumentDatabase &database, FileStorage &files,
                                     Clock &clock)
{
    auto server = std::make_shared<const CommunityServer>(CommunityServer{&database, &files, &clock});
    functions.setHandler(QStringLiteral("updateDisplayName"), localAdminHandler(server, updateDisplayName));
    functions.setHandler(QStringLiteral("getProfileBadges"), localAdminHandler(server, getProfileBadges));
    functions.setHandler(QStringLiteral("createProfileBadge"), localAdminHandler(server, createProfileBadge));
    functions.setHandler(QStringLiteral("assignProfileBadge"), localAdminHandler(server, assignProfileBadge));
}
