/*
 * Answers the feed's server functions from the local database: moderation, pins, likes, sticker
 * comments and uploads of shorts. A handler takes the caller's uid from the call context, checks
 * the request and throws a refusal before it writes anything; otherwise it returns a map. An
 * upload has an order: reserveShortUpload creates the reservation that prepareBunnyShortUpload and
 * finalizeShortUpload demand, and checkBunnyShortStatus reports how it stands.
 */
#include "LocalFeedFunctions.h"

#include "ItemAuthorBlocks.h"
#include "LocalFeedSearch.h"
#include "LocalLinkPreview.h"

#include "Comment.h"
#include "CommentSticker.h"
#include "FeedItem.h"
#include "FeedWrittenFields.h"
#include "RiderBlocks.h"

#include "backend/DocumentDatabase.h"
#include "backend/FieldValue.h"
#include "backend/local/FunctionRefusal.h"
#include "backend/local/LocalFunctions.h"
#include "core/Clock.h"
#include "session/User.h"
#include "text/DictionaryReaders.h"

#include <memory>

namespace {

// What the handlers share. Both pointers are borrowed, so the database and the clock must outlive
// the registered handlers.
struct Server
{
    DocumentDatabase *database = nullptr;
    Clock *clock = nullptr;
};

using ServerPtr = std::shared_ptr<const Server>;

// Reservations live outside the shorts collection, so an unfinished upload does not turn up where
// shorts are listed.
const QString reservations = QStringLiteral("shortUploadReservations");

// Demands more than text: the values read through it become document ids, so each has to be a
// valid path id. A missing value is tested as empty text.
QString requireText(const QVariantMap &request, const QString &key)
{
    const QString value = str(request, key).value_or(QString());
    if (!isValidPathId(value))
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("\"%1\" fehlt oder ist ungültig.").arg(key));
    return value;
}

bool requireFlag(const QVariantMap &request, const QString &key)
{
    const QVariant value = request.value(key);
    // toBool would read a missing value as false, and a request without "liked" would then take a
    // like back.
    if (value.typeId() != QMetaType::Bool)
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("\"%1\" fehlt.").arg(key));
    return value.toBool();
}

// "shorts" or "posts", nothing else.
QString requireCollection(const QVariantMap &request)
{
    const QString collection = str(request, QStringLiteral("collection")).value_or(QString());
    // The text becomes the first part of the path a handler updates, so it is held to the two feed
    // collections.
    if (collection != FeedItem::shortsCollection && collection != FeedItem::postsCollection)
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("Unbekannte Sammlung."));
    return collection;
}

// For documents a handler cannot do without: a missing one ends the call with NotFound. The shared
// pointer is a parameter by value, so the coroutine frame keeps the server alive while the read is
// pending.
QCoro::Task<DocumentSnapshot> requireDocument(ServerPtr server, DocumentPath path)
{
    DocumentSnapshot snapshot = co_await server->database->getDocument(path);
    if (!snapshot.exists)
        throw refuse(BackendCode::NotFound, QStringLiteral("Inhalt nicht gefunden."));
    co_return snapshot;
}

// Role, name, avatar and verified mark are taken from the stored user and not from the request, so
// a device cannot claim them for itself.
QCoro::Task<User> callerRecord(ServerPtr server, QString uid)
{
    const DocumentSnapshot snapshot = co_await server->database->getDocument(DocumentPath(QStringLiteral("users"), uid));
    co_return User::fromDocument(uid, snapshot.data);
}

QCoro::Task<QVariant> setFeedContentModeration(ServerPtr server, QVariantMap request, CallContext context)
{
    const User caller = co_await callerRecord(server, requireCaller(context));
    // Either is enough: a role other than member, or the isModerator flag on a plain member.
    if (caller.role == UserRole::member && !caller.isModerator)
        throw refuse(BackendCode::PermissionDenied, QStringLiteral("Nur für Moderatoren."));
    const DocumentPath path(requireCollection(request), requireText(request, QStringLiteral("contentId")));
    // The snapshot is not needed, only the refusal when the item does not exist.
    co_await requireDocument(server, path);
    const QVariantMap change{{QStringLiteral("isHiddenByModerator"), requireFlag(request, QStringLiteral("hidden"))}};
    co_await server->database->update(path, change);
    const QVariantMap answer{{QStringLiteral("ok"), true}};
    co_return answer;
}

// How many items one rider may pin on the profile, short videos and posts together.
constexpr int profilePinLimit = 3;

// Adds up both collections because the limit spans them: two shorts and one post make 3. The query
// filters by author alone and the flag is tested afterwards.
QCoro::Task<int> pinnedItemCount(ServerPtr server, QString uid)
{
    int pinned = 0;
    for (const QString &collection : {QStringLiteral("shorts"), QStringLiteral("posts")}) {
        const QuerySnapshot items = co_await server->database->getDocuments(
            Query(CollectionPath(collection)).where(QStringLiteral("authorUid"), Query::Op::Equal, uid));
        for (const DocumentSnapshot &entry : items.documents) {
            const QVariant flag = entry.data.value(QStringLiteral("isSpotlight"));
            // A missing or non-boolean flag counts as not pinned, the same reading
            // setProfileSpotlight uses for the item itself.
            if (flag.typeId() == QMetaType::Bool && flag.toBool())
                ++pinned;
        }
    }
    co_return pinned;
}

QCoro::Task<QVariant> setProfileSpotlight(ServerPtr server, QVariantMap request, CallContext context)
{
    const QString uid = requireCaller(context);
    const DocumentPath path(requireCollection(request), requireText(request, QStringLiteral("id")));
    const DocumentSnapshot item = co_await requireDocument(server, path);
    // An item without an author gives an empty optional, which equals no uid, so it is refused as
    // well.
    if (str(item.data, QStringLiteral("authorUid")) != uid)
        throw refuse(BackendCode::PermissionDenied, QStringLiteral("Nur eigene Inhalte lassen sich anheften."));
    const bool spotlight = requireFlag(request, QStringLiteral("spotlight"));
    const bool pinned = item.data.value(QStringLiteral("isSpotlight")).typeId() == QMetaType::Bool &&
                        item.data.value(QStringLiteral("isSpotlight")).toBool();
    // The limit applies just when an unpinned item is to be pinned. Unpinning passes with 3 in
    // place, and so does repeating the request for the third pin, which would otherwise be refused
    // for counting itself. The order of the conditions also spares both queries in those cases.
    if (spotlight && !pinned && co_await pinnedItemCount(server, uid) >= profilePinLimit)
        throw refuse(BackendCode::FailedPrecondition, QStringLiteral("Du kannst höchstens 3 Beiträge anpinnen."));
    const QVariantMap change{{QStringLiteral("isSpotlight"), spotlight}};
    co_await server->database->update(path, change);
    const QVariantMap answer{{QStringLiteral("ok"), true}};
    co_return answer;
}

// Sets the wanted state instead of flipping it, so a repeated request leaves the same likers and
// the same count.
QCoro::Task<QVariant> setFeedLike(ServerPtr server, QVariantMap request, CallContext context)
{
    const QString uid = requireCaller(context);
    const DocumentPath path(requireCollection(request), requireText(request, QStringLiteral("contentId")));
    const bool liked = requireFlag(request, QStringLiteral("liked"));
    const DocumentSnapshot item = co_await requireDocument(server, path);
    // Taking a like back stays open: it only undoes what the rider did before the block.
    if (liked && co_await itemAuthorBlocked(*server->database, path, uid))
        throw RiderBlocks::refusal(QStringLiteral("Dieser Beitrag nimmt kein Like von dir an."));
    QStringList uids = item.data.value(QStringLiteral("likedUids")).toStringList();
    // Removing before appending keeps the uid in the list at most once: [a, b] liked by a becomes
    // [b, a] with a count of 2, and taken back it becomes [b] with 1.
    uids.removeAll(uid);
    if (liked)
        uids.append(uid);
    QVariantList stored;
    for (const QString &entry : uids)
        stored.append(entry);
    // The count is taken from the list in the same update, so the two fields agree whatever count
    // was stored before.
    const QVariantMap change{{QStringLiteral("likedUids"), stored}, {QStringLiteral("likeCount"), qint64(uids.size())}};
    co_await server->database->update(path, change);
    // The answer repeats what was stored, so the client can show the new state without reading the
    // item again.
    const QVariantMap answer{{QStringLiteral("likedUids"), stored}, {QStringLiteral("likeCount"), qint64(uids.size())}};
    co_return answer;
}

// Stores a sticker as a comment, on its own or in a thread, and raises the item's comment count.
// All refusals come before the first write, so a refused sticker leaves neither a comment nor a
// changed count.
QCoro::Task<QVariant> sendCommentSticker(ServerPtr server, QVariantMap request, CallContext context)
{
    const User author = co_await callerRecord(server, requireCaller(context));
    const DocumentPath itemPath(requireCollection(request), requireText(request, QStringLiteral("parentId")));
    const std::optional<CommentSticker> sticker =
        CommentSticker::fromId(str(request, QStringLiteral("stickerId")).value_or(QString()));
    if (!sticker)
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("Unbekannter Sticker."));
    co_await requireDocument(server, itemPath);
    // Stands before the search for an earlier comment, so a request repeated after a block is
    // refused too.
    if (co_await itemAuthorBlocked(*server->database, itemPath, author.uid))
        throw RiderBlocks::refusal(QStringLiteral("Dieser Beitrag nimmt keinen Kommentar von dir an."));

    const CollectionPath comments = itemPath.collection(QStringLiteral("comments"));
    // A repeated request (the same client request id) gives the comment it made the first time.
    const std::optional<QString> requestId = str(request, QStringLiteral("clientRequestId"));
    // The request id becomes part of the document id: "abc" leads to "sticker_abc", where the
    // repeat finds it. Without a valid request id each call gets a fresh document.
    const DocumentPath path = requestId && isValidPathId(*requestId)
                                  ? comments.document(QStringLiteral("sticker_") + *requestId)
                                  : comments.newDocument();
    const DocumentSnapshot earlier = co_await server->database->getDocument(path);
    // Returning here skips the increment below, so a repeated request does not count the comment
    // twice.
    if (earlier.exists) {
        QVariantMap data = earlier.data;
        data.insert(QStringLiteral("id"), path.id());
        const QVariantMap answer{{QStringLiteral("comment"), data}};
        co_return answer;
    }

    // The comment's text is the command prefix followed by the sticker id. The id is also stored
    // in a field of its own, so it can be read without taking the text apart.
    Comment comment = Comment::make(path.id(), itemPath.id(), author.uid, author.username, author.avatarUrl,
                                    author.isVerified, CommentSticker::commandPrefix + sticker->id,
                                    server->clock->nowMs());
    QVariantMap data = comment.asFirestoreData();
    data.insert(QStringLiteral("stickerId"), sticker->id);
    // An answered comment that is not named, has an invalid id or no longer exists does not fail
    // the request: the sticker is then stored without a parent.
    if (const std::optional<QString> replyToId = str(request, QStringLiteral("replyToId")); replyToId && isValidPathId(*replyToId)) {
        const DocumentSnapshot replied = co_await server->database->getDocument(comments.document(*replyToId));
        if (replied.exists) {
            // The rider answered: one who replied in the thread, or else the thread's first author.
            const QString named = str(request, QStringLiteral("replyToUsername")).value_or(QString());
            const QString answeredName =
                named.isEmpty() ? str(replied.data, QStringLiteral("authorUsername")).value_or(QString()) : named;
            // The id is passed as the thread's id and stored as the parent below, so replyToId has
            // to name the first comment of the thread, even when the reply answers somebody
            // further down; that rider is found by name.
            if (co_await answeredRiderBlocked(*server->database, comments, *replyToId, answeredName, author.uid))
                throw RiderBlocks::refusal(QStringLiteral("Diese Unterhaltung nimmt keine Antwort von dir an."));
            data.insert(QStringLiteral("parentCommentId"), *replyToId);
            data.insert(QStringLiteral("replyToUsername"), answeredName);
        }
    }
    // The answered name comes from the request: it is held to a username's bound as a rider's own
    // comment is.
    if (commentWrittenFields().refusal(data))
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("\"replyToUsername\" ist ungültig."));
    co_await server->database->set(path, data);
    // The increment is applied by the database to the value it holds then, so comments that arrive
    // at the same time are all counted; writing back a number read earlier could lose one.
    const QVariantMap counted{{QStringLiteral("commentCount"), FieldValue::increment(qint64(1))}};
    co_await server->database->update(itemPath, counted);
    // Inserted after the write, so it changes the answer and not the stored document. The branch
    // for a repeated request adds it likewise, which gives both answers the same shape.
    data.insert(QStringLiteral("id"), path.id());
    const QVariantMap answer{{QStringLiteral("comment"), data}};
    co_return answer;
}

// The reservation of `shortId`, which must belong to `uid`.
QCoro::Task<DocumentSnapshot> ownReservation(ServerPtr server, QString shortId, QString uid)
{
    // A reservation that does not exist is refused here with NotFound, before the owner is
    // compared.
    const DocumentSnapshot reservation = co_await requireDocument(server, DocumentPath(reservations, shortId));
    if (str(reservation.data, QStringLiteral("ownerUid")) != uid)
        throw refuse(BackendCode::PermissionDenied, QStringLiteral("Diese Reservierung gehört jemand anderem."));
    co_return reservation;
}

// Claims a short's id for the caller before the upload starts. The later steps accept just the
// rider recorded here as the owner.
QCoro::Task<QVariant> reserveShortUpload(ServerPtr server, QVariantMap request, CallContext context)
{
    const QString uid = requireCaller(context);
    const QString shortId = requireText(request, QStringLiteral("shortId"));
    const DocumentPath path(reservations, shortId);
    const DocumentSnapshot existing = co_await server->database->getDocument(path);
    // An own reservation passes, so a device may repeat the call after a lost answer.
    if (existing.exists && str(existing.data, QStringLiteral("ownerUid")) != uid)
        throw refuse(BackendCode::AlreadyExists, QStringLiteral("Diese Video-ID ist vergeben."));
    // Writing again sets the status back to "reserved", also after "failed", so the rider can
    // start the same upload over.
    const QVariantMap held{{QStringLiteral("ownerUid"), uid},
                           {QStringLiteral("shortId"), shortId},
                           {QStringLiteral("status"), QStringLiteral("reserved")},
                           {QStringLiteral("platform"), request.value(QStringLiteral("platform"))},
                           {QStringLiteral("createdAtEpochMillis"), server->clock->nowMs()}};
    co_await server->database->set(path, held);
    const QVariantMap answer{{QStringLiteral("ok"), true}};
    co_return answer;
}

// Used both in the answer of prepareBunnyShortUpload and in the published short, so the two name
// the same library.
const QString stubLibraryId = QStringLiteral("local");

// Where this stand-in (no video host running) says the short's movie and still picture lie.
QString stubVideoUrl(const QString &shortId)
{
    // The top-level domain "invalid" is reserved and belongs to no real host, so a player that
    // follows this address reaches nothing.
    return QStringLiteral("https://video.invalid/local/%1/playlist.m3u8").arg(shortId);
}

QString stubThumbnailUrl(const QString &shortId)
{
    return QStringLiteral("https://video.invalid/local/%1/thumbnail.jpg").arg(shortId);
}

// Writes nothing: it checks the reservation and hands out what the device needs for its upload.
// The short's id doubles as the video id.
QCoro::Task<QVariant> prepareBunnyShortUpload(ServerPtr server, QVariantMap request, CallContext context)
{
    const QString uid = requireCaller(context);
    const QString shortId = requireText(request, QStringLiteral("shortId"));
    co_await ownReservation(server, shortId, uid);
    // The clock counts milliseconds while the expiration is in seconds, one hour ahead: 5,000,000
    // ms gives 5000 + 3600 = 8600.
    const QVariantMap answer{{QStringLiteral("libraryId"), stubLibraryId},
                          {QStringLiteral("videoId"), shortId},
                          {QStringLiteral("expirationTime"), server->clock->nowMs() / 1000 + 3600},
                          {QStringLiteral("signature"), QStringLiteral("local-unsigned")},
                          {QStringLiteral("videoUrl"), stubVideoUrl(shortId)},
                          {QStringLiteral("thumbnailUrl"), stubThumbnailUrl(shortId)}};
    co_return answer;
}

// Closes an upload. A failure is noted in the reservation alone; a success publishes the short
// first and then marks the reservation as ready.
QCoro::Task<QVariant> finalizeShortUpload(ServerPtr server, QVariantMap request, CallContext context)
{
    const QString uid = requireCaller(context);
    const QString shortId = requireText(request, QStringLiteral("shortId"));
    const DocumentPath reservation(reservations, shortId);
    co_await ownReservation(server, shortId, uid);
    // A reported failure needs no short data, so this branch ends before the data is demanded. The
    // reservation stays, and checkBunnyShortStatus reads its status from there.
    if (!requireFlag(request, QStringLiteral("succeeded"))) {
        const QVariantMap failed{{QStringLiteral("status"), QStringLiteral("failed")}};
        co_await server->database->update(reservation, failed);
        const QVariantMap answer{{QStringLiteral("ok"), true}};
        co_return answer;
    }
    const QVariant shortData = request.value(QStringLiteral("shortData"));
    // toMap gives an empty map for a value of another type, so without this check a short without
    // content would be published.
    if (shortData.typeId() != QMetaType::QVariantMap)
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("\"shortData\" fehlt."));
    // Starts from what the device sent and then overwrites single fields. A field without a line
    // below keeps the device's value, so a new one that the server has to vouch for needs its own
    // assignment.
    ShortVideo video = ShortVideo::fromDocument(shortId, shortData.toMap());
    // The server, not the device, vouches for the author, the counters and where the movie and its
    // picture lie: every reader's player and image cache fetch those addresses.
    const User author = co_await callerRecord(server, uid);
    // The same helpers made the addresses prepareBunnyShortUpload handed out, so the stored ones
    // match them.
    video.videoUrl = stubVideoUrl(shortId);
    video.thumbnailUrl = stubThumbnailUrl(shortId);
    video.bunnyLibraryId = stubLibraryId;
    video.bunnyVideoId = shortId;
    video.authorUid = uid;
    video.authorUsername = author.username;
    video.authorAvatarUrl = author.avatarUrl;
    video.authorIsVerified = author.isVerified;
    video.likeCount = video.commentCount = video.openReportCount = video.viewCount = 0;
    video.likedUids.clear();
    video.isHiddenByModerator = video.isSpotlight = false;
    // No video is processed here, so the short is ready as soon as it is stored.
    video.processingStatus = ProcessingStatus::ready;
    // Written before the reservation changes: when this write throws, the reservation does not
    // claim a short that is not there.
    co_await server->database->set(DocumentPath(FeedItem::shortsCollection, shortId), video.asFirestoreData());
    const QVariantMap done{{QStringLiteral("status"), QStringLiteral("ready")}};
    co_await server->database->update(reservation, done);
    const QVariantMap answer{{QStringLiteral("ok"), true}};
    co_return answer;
}

// Reports how an upload stands. The published short decides when there is one; the reservation is
// asked just when there is none, as before publishing or after a failure.
QCoro::Task<QVariant> checkBunnyShortStatus(ServerPtr server, QVariantMap request, CallContext context)
{
    requireCaller(context);
    const QString shortId = requireText(request, QStringLiteral("shortId"));
    const DocumentSnapshot published =
        co_await server->database->getDocument(DocumentPath(FeedItem::shortsCollection, shortId));
    // A published short without a stored processing status counts as ready.
    QString status = published.exists
                         ? str(published.data, QStringLiteral("processingStatus")).value_or(ProcessingStatus::ready)
                         : QString();
    if (!published.exists) {
        const DocumentSnapshot reservation = co_await server->database->getDocument(DocumentPath(reservations, shortId));
        // Without a reservation either, the status stays empty and the call still answers instead
        // of refusing.
        status = str(reservation.data, QStringLiteral("status")).value_or(QString());
    }
    // Both flags can be false at once, as with an empty status: the outcome is then open, and the
    // status text tells more.
    const QVariantMap answer{{QStringLiteral("ready"), status == ProcessingStatus::ready},
                          {QStringLiteral("failed"), status == ProcessingStatus::failed},
                          {QStringLiteral("status"), status}};
    co_return answer;
}

// Binds the shared server to a handler so that it fits the signature LocalFunctions expects. The
// lambda is no coroutine itself: it passes everything by value into the handler's frame, so a
// running call does not depend on the lambda staying alive.
template<typename F>
LocalFunctions::Handler handlerOf(ServerPtr server, F handler)
{
    return [server, handler](QVariantMap request, CallContext context) {
        return handler(server, std::move(request), std::move(context));
    };
}

} // namespace

void registerLocalFeedFunctions(LocalFunctions &functions, DocumentDatabase &database, Clock &clock)
{
    // Each handler keeps a copy of this pointer, so the struct lives as long as the last of them.
    // It is filled here and read-only afterwards, since handlers see it as const.
    auto server = std::make_shared<Server>();
    server->database = &database;
    server->clock = &clock;
    // The texts are the names under which the functions are called, so a rename here has to be
    // matched by the callers.
    functions.setHandler(QStringLiteral("setFeedContentModeration"), handlerOf(server, setFeedContentModeration));
    functions.setHandler(QStringLiteral("setProfileSpotlight"), handlerOf(server, setProfileSpotlight));
    functions.setHandler(QStringLiteral("setFeedLike"), handlerOf(server, setFeedLike));
    functions.setHandler(QStringLiteral("sendCommentSticker"), handlerOf(server, sendCommentSticker));
    functions.setHandler(QStringLiteral("reserveShortUpload"), handlerOf(server, reserveShortUpload));
    functions.setHandler(QStringLiteral("prepareBunnyShortUpload"), handlerOf(server, prepareBunnyShortUpload));
    functions.setHandler(QStringLiteral("finalizeShortUpload"), handlerOf(server, finalizeShortUpload));
    functions.setHandler(QStringLiteral("checkBunnyShortStatus"), handlerOf(server, checkBunnyShortStatus));
    LocalFeedSearch::registerHandler(functions, database);
    LocalLinkPreview::registerHandler(functions);
}
