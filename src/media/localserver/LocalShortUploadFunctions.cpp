/*
 * Answers the two backend calls around uploading a short: one hands out a signed upload, the other
 * records how it ended and publishes the short. Both require a signed-in caller who owns the
 * reservation stored under the short's id. That id also names the published document and the video
 * at the host, which ties the three together. The handlers share one Server record, and refusals
 * leave them as exceptions carrying a backend code.
 */
#include "LocalShortUploadFunctions.h"

#include "LocalVideoHost.h"

#include "data/records/ShortVideo.h"

#include "backend/BackendError.h"
#include "backend/DocumentDatabase.h"
#include "backend/local/FunctionRefusal.h"
#include "backend/local/LocalFunctions.h"
#include "core/Clock.h"
#include "session/User.h"
#include "text/DictionaryReaders.h"

#include <QPointer>
#include <QRegularExpression>

#include <memory>

namespace {

// How long a signed upload stays valid: as long as the background transfer may take.
constexpr qint64 signatureLifetimeSeconds = 86'400;

const QString reservations = QStringLiteral("shortUploadReservations");

// The database and the clock are plain pointers and must outlive the handlers; the host is watched
// and may go away earlier.
struct Server
{
    DocumentDatabase *database = nullptr;
    Clock *clock = nullptr;
    QPointer<LocalVideoHost> host;
};

using ServerPtr = std::shared_ptr<const Server>;

// The short's id, which also names its video at the host and in its addresses.
QString requireShortId(const QVariantMap &request)
{
    // Anchored at both ends, so the whole id must match. That rules out slashes, which would alter
    // the document path or address built from it, as well as empty ids and ids over 128
    // characters.
    static const QRegularExpression pattern(QStringLiteral("\\A[A-Za-z0-9_-]{1,128}\\z"));
    const QString id = str(request, QStringLiteral("shortId")).value_or(QString());
    if (!pattern.match(id).hasMatch())
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("\"shortId\" fehlt oder ist ungültig."));
    return id;
}

// The reference holds only until the next co_await, as the host may go away during a suspension.
// Callers therefore fetch it after their waits and do not keep it across another.
LocalVideoHost &requireHost(const ServerPtr &server)
{
    if (!server->host)
        throw refuse(BackendCode::Unavailable, QStringLiteral("Der Video-Host läuft nicht."));
    return *server->host;
}

// A reservation that has no ownerUid counts as someone else's, because an absent value never
// equals the uid.
QCoro::Task<DocumentSnapshot> ownReservation(ServerPtr server, QString shortId, QString uid)
{
    const DocumentSnapshot reservation = co_await server->database->getDocument(DocumentPath(reservations, shortId));
    if (!reservation.exists)
        throw refuse(BackendCode::NotFound, QStringLiteral("Keine Reservierung für dieses Video."));
    if (str(reservation.data, QStringLiteral("ownerUid")) != uid)
        throw refuse(BackendCode::PermissionDenied, QStringLiteral("Diese Reservierung gehört jemand anderem."));
    co_return reservation;
}

QVariantMap okAnswer()
{
    return {{QStringLiteral("ok"), true}};
}

// Writes nothing, so a client may ask again and gets a signature with a new expiry.
QCoro::Task<QVariant> prepareBunnyShortUpload(ServerPtr server, QVariantMap request, CallContext context)
{
    const QString uid = requireCaller(context);
    const QString shortId = requireShortId(request);
    co_await ownReservation(server, shortId, uid);
    LocalVideoHost &host = requireHost(server);
    // The clock gives milliseconds, the expiry is in seconds: 1,700,000,000,000 ms becomes
    // 1,700,086,400.
    const qint64 expiration = server->clock->nowMs() / 1000 + signatureLifetimeSeconds;
    QVariantMap answer;
    answer.insert(QStringLiteral("libraryId"), LocalVideoHost::libraryId);
    answer.insert(QStringLiteral("videoId"), shortId);
    answer.insert(QStringLiteral("expirationTime"), expiration);
    // Signs the same library, expiry and id that the answer carries; changing one of them here
    // without the other makes the signature cover different values.
    answer.insert(QStringLiteral("signature"), host.sign(LocalVideoHost::libraryId, expiration, shortId));
    answer.insert(QStringLiteral("videoUrl"), host.playbackUrl(shortId).toString());
    answer.insert(QStringLiteral("thumbnailUrl"), host.thumbnailUrl(shortId).toString());
    co_return answer;
}

// The short as the server publishes it: the client's caption, category, hashtags and length; the
// rest from the server's own records.
ShortVideo publishedShort(const QString &shortId, const QVariantMap &shortData, const User &author,
                          const LocalVideoHost &host, qint64 nowMs)
{
    // Starts from everything the client sent and then overwrites what the server decides: author,
    // addresses, counters, moderation flags and time. A field added to ShortVideo that clients
    // must not set has to be overwritten here too, or the client's value is published.
    ShortVideo video = ShortVideo::fromDocument(shortId, shortData);
    video.authorUid = author.uid;
    video.authorUsername = author.username;
    video.authorAvatarUrl = author.avatarUrl;
    video.authorIsVerified = author.isVerified;
    video.videoUrl = host.playbackUrl(shortId).toString();
    video.thumbnailUrl = host.thumbnailUrl(shortId).toString();
    video.bunnyLibraryId = LocalVideoHost::libraryId;
    video.bunnyVideoId = shortId;
    video.likeCount = video.commentCount = video.openReportCount = video.viewCount = 0;
    video.likedUids.clear();
    video.createdAtEpochMillis = nowMs;
    video.isHiddenByModerator = video.isSpotlight = false;
    video.processingStatus = ProcessingStatus::processing;
    return video;
}

// Ownership is checked before anything is written. A failed upload just marks the reservation,
// while a successful one creates the short, marks the reservation and then takes over a verdict
// the host may have left.
QCoro::Task<QVariant> finalizeShortUpload(ServerPtr server, QVariantMap request, CallContext context)
{
    const QString uid = requireCaller(context);
    const QString shortId = requireShortId(request);
    const DocumentPath reservation(reservations, shortId);
    co_await ownReservation(server, shortId, uid);
    // The type is checked so that a missing value is refused instead of being read as a failed
    // upload.
    const QVariant succeeded = request.value(QStringLiteral("succeeded"));
    if (succeeded.typeId() != QMetaType::Bool)
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("\"succeeded\" fehlt."));
    const DocumentPath path(QStringLiteral("shorts"), shortId);
    if (!succeeded.toBool()) {
        const QVariantMap failed{{QStringLiteral("status"), ProcessingStatus::failed}};
        co_await server->database->update(reservation, failed);
        co_return okAnswer();
    }
    const QVariant shortData = request.value(QStringLiteral("shortData"));
    if (shortData.typeId() != QMetaType::QVariantMap)
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("\"shortData\" fehlt."));
    // A repeated finalisation leaves the published short as it is.
    if ((co_await server->database->getDocument(path)).exists)
        co_return okAnswer();

    // The author's name, picture and verified mark come from the stored user document, not from
    // the request.
    const DocumentSnapshot owner = co_await server->database->getDocument(DocumentPath(QStringLiteral("users"), uid));
    const User author = User::fromDocument(uid, owner.data);
    // The host is required only now, so reporting a failed upload or repeating a finished one
    // works while it is down.
    const ShortVideo video = publishedShort(shortId, shortData.toMap(), author, requireHost(server), server->clock->nowMs());
    co_await server->database->set(path, video.asFirestoreData());
    const QVariantMap published{{QStringLiteral("status"), ProcessingStatus::processing}};
    co_await server->database->update(reservation, published);

    // The host may have made the picture before the short existed: then its verdict is taken now.
    const DocumentSnapshot held = co_await server->database->getDocument(reservation);
    const std::optional<QString> hostStatus = str(held.data, QStringLiteral("hostStatus"));
    // Any other value, or none, leaves the short as processing.
    if (hostStatus == ProcessingStatus::ready || hostStatus == ProcessingStatus::failed) {
        const QVariantMap change{{QStringLiteral("processingStatus"), *hostStatus}};
        co_await server->database->update(path, change);
    }
    co_return okAnswer();
}

// Binds the shared Server to a handler and gives it the signature LocalFunctions expects. The
// handlers take their arguments by value, so the coroutine owns them, and its copy of the shared
// pointer keeps the Server alive across suspensions.
template<typename F>
LocalFunctions::Handler handlerOf(ServerPtr server, F handler)
{
    return [server, handler](QVariantMap request, CallContext context) {
        return handler(server, std::move(request), std::move(context));
    };
}

} // namespace

void registerLocalShortUploadFunctions(LocalFunctions &functions, DocumentDatabase &database, Clock &clock,
                                       LocalVideoHost &host)
{
    // Filled in while still mutable; the handlers then receive it as a pointer to const and cannot
    // change it.
    auto server = std::make_shared<Server>();
    server->database = &database;
    server->clock = &clock;
    server->host = &host;
    functions.setHandler(QStringLiteral("prepareBunnyShortUpload"), handlerOf(server, prepareBunnyShortUpload));
    functions.setHandler(QStringLiteral("finalizeShortUpload"), handlerOf(server, finalizeShortUpload));
}
