/*
 * Answers the three story calls on the embedded backend by reading and writing documents, with the
 * pictures kept apart in the file store. Each call first asks requireCaller for the uid, then
 * checks its request, and reaches the stores last; a refusal is thrown rather than returned.
 * Listing gathers followed, blocked and reported ids into sets and filters the live stories
 * against them in memory. Publishing writes the picture before the document that names it, and
 * deleting goes the other way round, so a listed story has its picture in place.
 */
#include "LocalStoryFunctions.h"

#include "backend/BackendError.h"
#include "backend/DocumentDatabase.h"
#include "backend/FileStorage.h"
#include "backend/local/FunctionRefusal.h"
#include "backend/local/LocalFunctions.h"
#include "core/Clock.h"
#include "text/DictionaryReaders.h"

#include <QBuffer>
#include <QImageReader>
#include <QSet>

#include <algorithm>
#include <memory>

namespace {

// Borrowed pointers, none owned here. The handlers share one constant instance, and each coroutine
// holds its own ServerPtr, so the struct stays alive across every co_await.
struct Server
{
    DocumentDatabase *database = nullptr;
    FileStorage *storage = nullptr;
    Clock *clock = nullptr;
};

using ServerPtr = std::shared_ptr<const Server>;

const QString storiesCollection = QStringLiteral("stories");
// Used twice: as the time until a story expires and as the sliding window in which publishStory
// counts a rider's stories.
constexpr qint64 storyLifetimeMs = 24 * 60 * 60 * 1000;
constexpr int storiesPerDay = 10;
constexpr qsizetype maxPictureBytes = 4 * 1024 * 1024;
// Base64 of the largest picture, with its fill.
constexpr qsizetype maxEncodedLength = (maxPictureBytes + 2) / 3 * 4;

// The id becomes a segment of a document path, so it is checked before a path is built from it. A
// missing key goes through the same check as an empty string.
QString requireId(const QVariantMap &request, const QString &key)
{
    const QString value = str(request, key).value_or(QString());
    if (!isValidPathId(value))
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("\"%1\" is missing or invalid.").arg(key));
    return value;
}

// The picture of a publish request: standard Base64 of a JPEG of at most maxPictureBytes.
QByteArray requirePicture(const QVariantMap &request)
{
    const std::optional<QString> encoded = str(request, QStringLiteral("imageBase64"));
    if (!encoded || encoded->isEmpty())
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("\"imageBase64\" is missing."));
    // Tested on the text, so an oversized request is refused before it is decoded. The bound is
    // (4,194,304 + 2) / 3 * 4 = 5,592,408 characters, which can still decode to 4,194,306 bytes,
    // two over the limit; hence the second size test after decoding.
    if (encoded->size() > maxEncodedLength)
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("The picture is larger than 4 MiB."));
    // Without the abort option Qt skips characters outside the alphabet and would return altered
    // bytes instead of an error.
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(encoded->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() > maxPictureBytes)
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("\"imageBase64\" is no valid picture."));
    QBuffer buffer;
    buffer.setData(decoded.decoded);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    // The format given to QImageReader is no strict demand, as it may also detect the type from
    // the content, so the leading JPEG bytes are compared as well. The size comes from the image's
    // header; the pixels are not decoded here.
    if (!decoded.decoded.startsWith("\xFF\xD8\xFF") || !reader.canRead() || !reader.size().isValid())
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("The picture is no JPEG."));
    return decoded.decoded;
}

// Collects one text field of every matching document, or the document ids when `field` is empty.
// Duplicates merge in the set, and a document without the field adds an empty string. The
// parameters are taken by value because a reference could dangle once the coroutine is suspended.
QCoro::Task<QSet<QString>> idsOf(ServerPtr server, Query query, QString field)
{
    const QuerySnapshot snapshot = co_await server->database->getDocuments(query);
    QSet<QString> ids;
    for (const DocumentSnapshot &document : snapshot.documents)
        ids.insert(field.isEmpty() ? document.id : str(document.data, field).value_or(QString()));
    co_return ids;
}

// Riders whose stories the caller never sees: blocked by the caller, or blocking the caller.
QCoro::Task<QSet<QString>> blockedEitherWay(ServerPtr server, QString uid)
{
    const CollectionPath blocks(QStringLiteral("blockedUsers"));
    // Each query fixes one side of the block and collects the other. For caller A, a document with
    // currentUserId A and blockedUserId B yields B from the first, and one with currentUserId C
    // and blockedUserId A yields C from the second.
    const Query byCaller = Query(blocks).where(QStringLiteral("currentUserId"), Query::Op::Equal, uid);
    const Query ofCaller = Query(blocks).where(QStringLiteral("blockedUserId"), Query::Op::Equal, uid);
    QSet<QString> blocked = co_await idsOf(server, byCaller, QStringLiteral("blockedUserId"));
    const QSet<QString> blockers = co_await idsOf(server, ofCaller, QStringLiteral("currentUserId"));
    blocked.unite(blockers);
    co_return blocked;
}

QCoro::Task<QSet<QString>> openStoryReports(ServerPtr server, QString uid)
{
    const Query query = Query(CollectionPath(QStringLiteral("contentReports")))
                            .where(QStringLiteral("reporterUid"), Query::Op::Equal, uid);
    const QuerySnapshot reports = co_await server->database->getDocuments(query);
    QSet<QString> reported;
    for (const DocumentSnapshot &report : reports.documents) {
        // An absent field reads as an empty optional, which equals no string, so a report lacking
        // its type or status is passed over.
        if (str(report.data, QStringLiteral("targetType")) == QStringLiteral("story")
            && str(report.data, QStringLiteral("status")) == QStringLiteral("OPEN"))
            reported.insert(str(report.data, QStringLiteral("targetId")).value_or(QString()));
    }
    co_return reported;
}

// Copies named fields only, so "imagePath" and the moderator's mark stay on the server. A missing
// text leaves its key out, while both times are always present.
QVariantMap storyEntry(const DocumentSnapshot &story, bool reported)
{
    QVariantMap entry{{QStringLiteral("id"), story.id},
                      {QStringLiteral("isReported"), reported}};
    for (const QString &key : {QStringLiteral("authorUid"), QStringLiteral("authorUsername"),
                               QStringLiteral("authorAvatarUrl"), QStringLiteral("imageUrl")}) {
        if (const std::optional<QString> text = str(story.data, key))
            entry.insert(key, *text);
    }
    for (const QString &key : {QStringLiteral("createdAtEpochMillis"), QStringLiteral("expiresAtEpochMillis")})
        entry.insert(key, int64(story.data, key));
    return entry;
}

QCoro::Task<QVariant> listStories(ServerPtr server, QVariantMap, CallContext context)
{
    const QString uid = requireCaller(context);
    const DocumentPath caller(QStringLiteral("users"), uid);
    const Query following(caller.collection(QStringLiteral("following")));
    // The ids of the "following" documents are themselves the uids of the riders followed, so no
    // field is named.
    QSet<QString> authors = co_await idsOf(server, following, QString());
    authors.insert(uid);
    const QSet<QString> blocked = co_await blockedEitherWay(server, uid);
    const QSet<QString> reported = co_await openStoryReports(server, uid);

    // Strictly greater: a story whose expiry equals the current time is already left out. The
    // query spans all authors; the loop below narrows it to the caller's.
    const Query live = Query(CollectionPath(storiesCollection))
                           .where(QStringLiteral("expiresAtEpochMillis"), Query::Op::Greater, server->clock->nowMs());
    const QuerySnapshot snapshot = co_await server->database->getDocuments(live);
    QList<DocumentSnapshot> visible;
    for (const DocumentSnapshot &story : snapshot.documents) {
        const QString author = str(story.data, QStringLiteral("authorUid")).value_or(QString());
        const QVariant hidden = story.data.value(QStringLiteral("isHiddenByModerator"));
        // Only a real boolean counts, since QVariant would also turn a number or a text into true.
        // Authors still see their own hidden stories.
        const bool hiddenFromCaller = hidden.typeId() == QMetaType::Bool && hidden.toBool() && author != uid;
        if (authors.contains(author) && !blocked.contains(author) && !hiddenFromCaller)
            visible.append(story);
    }
    // Newest first; the stable sort keeps stories of the same millisecond in the order the query
    // gave them.
    std::stable_sort(visible.begin(), visible.end(), [](const DocumentSnapshot &a, const DocumentSnapshot &b) {
        return int64(a.data, QStringLiteral("createdAtEpochMillis")) > int64(b.data, QStringLiteral("createdAtEpochMillis"));
    });
    QVariantList stories;
    for (const DocumentSnapshot &story : visible)
        stories.append(storyEntry(story, reported.contains(story.id)));
    co_return QVariantMap{{QStringLiteral("stories"), stories}};
}

QCoro::Task<QVariant> publishStory(ServerPtr server, QVariantMap request, CallContext context)
{
    const QString uid = requireCaller(context);
    // A request without "expectedUid" is refused too, as an empty optional never equals the uid.
    if (str(request, QStringLiteral("expectedUid")) != uid)
        throw refuse(BackendCode::PermissionDenied, QStringLiteral("The story belongs to another account."));
    const QByteArray picture = requirePicture(request);

    // Read once, so the window, the creation time and the expiry agree. With now = 100,000,000,
    // stories created after 13,600,000 count towards the limit and the new one expires at
    // 186,400,000.
    const qint64 now = server->clock->nowMs();
    const Query today = Query(CollectionPath(storiesCollection))
                            .where(QStringLiteral("authorUid"), Query::Op::Equal, uid)
                            .where(QStringLiteral("createdAtEpochMillis"), Query::Op::Greater, now - storyLifetimeMs);
    const QuerySnapshot recent = co_await server->database->getDocuments(today);
    // Nine recent stories let a tenth through; ten refuse the next.
    if (recent.documents.size() >= storiesPerDay)
        throw refuse(BackendCode::ResourceExhausted, QStringLiteral("Daily story limit reached."));

    const DocumentSnapshot author = co_await server->database->getDocument(DocumentPath(QStringLiteral("users"), uid));
    // The id is drawn before anything is stored because the picture's path contains it.
    const DocumentPath path = CollectionPath(storiesCollection).newDocument();
    // deleteStory removes a picture only under this "stories/{uid}/" prefix, so the two must
    // change together.
    const QString imagePath = QStringLiteral("stories/%1/%2.jpg").arg(uid, path.id());
    co_await server->storage->putData(imagePath, picture, QStringLiteral("image/jpeg"));
    const QUrl address = co_await server->storage->downloadUrl(imagePath);

    const qint64 expires = now + storyLifetimeMs;
    // The name and avatar are copied from the profile as it stands now; listing reads these copies
    // and never the profile.
    QVariantMap story{{QStringLiteral("authorUid"), uid},
                      {QStringLiteral("authorUsername"), str(author.data, QStringLiteral("username")).value_or(QString())},
                      {QStringLiteral("imagePath"), imagePath},
                      {QStringLiteral("imageUrl"), address.toString()},
                      {QStringLiteral("createdAtEpochMillis"), now},
                      {QStringLiteral("expiresAtEpochMillis"), expires}};
    if (const std::optional<QString> avatar = str(author.data, QStringLiteral("avatarUrl")); avatar && !avatar->isEmpty())
        story.insert(QStringLiteral("authorAvatarUrl"), *avatar);
    // Written last: if the upload or the address lookup throws, no story is listed.
    co_await server->database->set(path, story);
    co_return QVariantMap{{QStringLiteral("ok"), true},
                          {QStringLiteral("id"), path.id()},
                          {QStringLiteral("expiresAtEpochMillis"), expires}};
}

// Errors other than a missing object pass on to deleteStory and fail the call.
QCoro::Task<> deletePicture(ServerPtr server, QString imagePath)
{
    try {
        co_await server->storage->deleteObject(imagePath);
    } catch (const BackendError &error) {
        // Already gone is what deleting wants.
        if (error.code() != int(BackendCode::NotFound))
            throw;
    }
}

QCoro::Task<QVariant> deleteStory(ServerPtr server, QVariantMap request, CallContext context)
{
    const QString uid = requireCaller(context);
    const DocumentPath path(storiesCollection, requireId(request, QStringLiteral("id")));
    const DocumentSnapshot story = co_await server->database->getDocument(path);
    if (!story.exists)
        throw refuse(BackendCode::NotFound, QStringLiteral("Story not found."));
    // The author is taken from the stored document, never from the request.
    if (str(story.data, QStringLiteral("authorUid")) != uid)
        throw refuse(BackendCode::PermissionDenied, QStringLiteral("Only the author may delete a story."));
    // The document goes first, so no new listing can offer a story whose picture is being removed.
    co_await server->database->deleteDocument(path);
    const QString imagePath = str(story.data, QStringLiteral("imagePath")).value_or(QString());
    // The path comes from stored data, so it is matched against the caller's own folder before a
    // file is deleted; otherwise the picture step is skipped.
    if (imagePath.startsWith(QStringLiteral("stories/%1/").arg(uid)))
        co_await deletePicture(server, imagePath);
    co_return QVariantMap{{QStringLiteral("ok"), true}};
}

} // namespace

void registerLocalStoryFunctions(LocalFunctions &functions, DocumentDatabase &database, FileStorage &storage,
                                 Clock &clock)
{
    const ServerPtr server = std::make_shared<const Server>(Server{&database, &storage, &clock});
    functions.setHandler(QStringLiteral("listStories"),
                         LocalFunctions::Handler([server](QVariantMap request, CallContext context) {
                             // The lambda is no coroutine itself: it hands a copy of `server` to
                             // one and returns the task, so nothing in the running call depends on
                             // the lambda's captures.
                             return listStories(server, std::move(request), std::move(context));
                         }));
    functions.setHandler(QStringLiteral("publishStory"),
                         LocalFunctions::Handler([server](QVariantMap request, CallContext context) {
                             return publishStory(server, std::move(request), std::move(context));
                         }));
    functions.setHandler(QStringLiteral("deleteStory"),
                         LocalFunctions::Handler([server](QVariantMap request, CallContext context) {
                             return deleteStory(server, std::move(request), std::move(context));
                         }));
}
