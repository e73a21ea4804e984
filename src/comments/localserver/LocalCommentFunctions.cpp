/*
 * Serves the comment and sticker functions on a local backend. registerLocalCommentFunctions puts
 * the database, clock, file storage and GIF service into one shared Server and binds it to each
 * handler. A handler checks the caller first, then the request, and answers with a map or throws a
 * refusal. createCommentSticker stores a picture and a document whose "own_" id
 * getCommentStickerMedia later resolves to an image address.
 */
#include "LocalCommentFunctions.h"

#include "LocalGifService.h"

#include "backend/DocumentDatabase.h"
#include "backend/FieldValue.h"
#include "backend/local/LocalFileStorage.h"
#include "backend/local/FunctionRefusal.h"
#include "backend/local/LocalFunctions.h"
#include "backend/local/RandomText.h"
#include "core/Clock.h"
#include "session/User.h"
#include "text/DictionaryReaders.h"

#include <QBuffer>
#include <QImageReader>
#include <QRegularExpression>

#include <memory>

namespace {

// Holds plain pointers and owns nothing, so what they point to must outlive the registered
// handlers. `gifs` may be null.
struct Server
{
    DocumentDatabase *database = nullptr;
    Clock *clock = nullptr;
    LocalFileStorage *files = nullptr;
    LocalGifService *gifs = nullptr;
};

using ServerPtr = std::shared_ptr<const Server>;

constexpr qsizetype maxStickerBytes = 2'000'000;
constexpr int maxStickerSide = 512;
const QString ownStickers = QStringLiteral("commentStickers");

// A missing value turns into an empty string and goes through the same check as a malformed one.
// Callers build document paths from the result, so the check has to come first.
QString requireId(const QVariantMap &request, const QString &key)
{
    const QString value = str(request, key).value_or(QString());
    if (!isValidPathId(value))
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("\"%1\" fehlt oder ist ungültig.").arg(key));
    return value;
}

// The origin is read at each call, so a service that gets its origin after registration is found.
// A null service and an empty origin are refused alike.
const LocalGifService &requireService(const ServerPtr &server)
{
    if (!server->gifs || server->gifs->origin().isEmpty())
        throw refuse(BackendCode::Unavailable, QStringLiteral("Der Sticker-Dienst läuft nicht."));
    return *server->gifs;
}

QCoro::Task<QVariant> getCommentStickerConfig(ServerPtr server, QVariantMap, CallContext context)
{
    requireCaller(context);
    const QVariantMap answer{{QStringLiteral("giphyKey"), requireService(server).apiKey()}};
    co_return answer;
}

QCoro::Task<QVariant> getCommentStickerMedia(ServerPtr server, QVariantMap request, CallContext context)
{
    requireCaller(context);
    const QString id = str(request, QStringLiteral("stickerId")).value_or(QString());
    QString url;
    if (id.startsWith(QStringLiteral("giphy_"))) {
        // Drops the six characters of "giphy_", so "giphy_abc" asks the service for "abc". An
        // "own_" id is used whole, since it is also the document's id.
        url = requireService(server).imageUrl(id.mid(6));
    } else if (id.startsWith(QStringLiteral("own_")) && isValidPathId(id)) {
        const DocumentSnapshot sticker = co_await server->database->getDocument(DocumentPath(ownStickers, id));
        if (sticker.exists)
            url = str(sticker.data, QStringLiteral("imageUrl")).value_or(QString());
    }
    // An unknown prefix, a missing sticker and a sticker without an address all end here with the
    // same answer.
    if (url.isEmpty())
        throw refuse(BackendCode::NotFound, QStringLiteral("Sticker nicht gefunden."));
    const QVariantMap answer{{QStringLiteral("imageUrl"), url}};
    co_return answer;
}

QCoro::Task<QVariant> getOwnCommentStickers(ServerPtr server, QVariantMap, CallContext context)
{
    const QString uid = requireCaller(context);
    const QuerySnapshot found = co_await server->database->getDocuments(
        Query(CollectionPath(ownStickers))
            .where(QStringLiteral("ownerUid"), Query::Op::Equal, uid)
            .orderBy(QStringLiteral("createdAtEpochMillis"), Query::Direction::Descending));
    QVariantList stickers;
    for (const DocumentSnapshot &sticker : found.documents) {
        // A sticker without a stored address stays in the list with an empty one.
        stickers.append(QVariantMap{{QStringLiteral("id"), sticker.path.id()},
                                    {QStringLiteral("imageUrl"), str(sticker.data, QStringLiteral("imageUrl")).value_or(QString())}});
    }
    const QVariantMap answer{{QStringLiteral("stickers"), stickers}};
    co_return answer;
}

// A PNG the picker could have made: decodable, at most 512 px a side.
bool isStickerPicture(const QByteArray &png)
{
    QBuffer buffer;
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    const QSize size = reader.size();
    // The order matters: the size is compared before read() decodes the pixels, so a picture with
    // an oversized side is turned down without being decoded in full.
    return reader.canRead() && size.isValid() && size.width() <= maxStickerSide && size.height() <= maxStickerSide
        && !reader.read().isNull();
}

// The middle part of an own sticker id may hold letters, digits, "_" and "-" only.
QString idSafe(const QString &uid)
{
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_-]"));
    return QString(uid).replace(unsafe, QStringLiteral("-")).left(128);
}

// Stores the file first, then works out its address, and writes the document last. A failure on
// the way can leave a file without a document, but no listed sticker whose picture was not stored.
QCoro::Task<QVariant> createCommentSticker(ServerPtr server, QVariantMap request, CallContext context)
{
    const QString uid = requireCaller(context);
    const QString encoded = str(request, QStringLiteral("imageBase64")).value_or(QString());
    // Turns down long input before decoding it. Base64 needs four characters for three bytes, so
    // the limit is (666666 + 1) * 4 = 2666668 characters. That can still decode to 2000001 bytes,
    // which is why the decoded size is checked again.
    if (encoded.size() > (maxStickerBytes / 3 + 1) * 4)
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("Das Bild ist zu groß."));
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(encoded.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty() || decoded.decoded.size() > maxStickerBytes
        || !isStickerPicture(decoded.decoded))
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("Das Bild konnte nicht gelesen werden."));

    // The 16 random bytes give 32 hex digits and keep apart stickers of one rider, and of riders
    // whose uids idSafe makes alike. An id has at most 4 + 128 + 1 + 32 = 165 characters.
    const QString id = QStringLiteral("own_") + idSafe(uid) + u'_' + QString::fromLatin1(randomBytes(16).toHex());
    const QString path = ownStickers + u'/' + uid + u'/' + id + QStringLiteral(".png");
    co_await server->files->putData(path, decoded.decoded, QStringLiteral("image/png"));
    QString url;
    // Prefers the address of the GIF service when it has an origin; otherwise the file storage
    // supplies one.
    if (server->gifs && !server->gifs->origin().isEmpty()) {
        url = server->gifs->fileUrl(path);
    } else {
        const QUrl address = co_await server->files->downloadUrl(path);
        url = address.toString();
    }
    const QVariantMap sticker{{QStringLiteral("ownerUid"), uid},
                              {QStringLiteral("imageUrl"), url},
                              {QStringLiteral("storagePath"), path},
                              {QStringLiteral("createdAtEpochMillis"), server->clock->nowMs()}};
    co_await server->database->set(DocumentPath(ownStickers, id), sticker);
    const QVariantMap answer{{QStringLiteral("id"), id}, {QStringLiteral("imageUrl"), url}};
    co_return answer;
}

// Deletes one comment and lowers its item's count in the same batch. A second call for the same
// comment finds nothing and is refused with NotFound, so it does not lower the count again.
QCoro::Task<QVariant> deleteComment(ServerPtr server, QVariantMap request, CallContext context)
{
    const QString uid = requireCaller(context);
    const QString collection = str(request, QStringLiteral("collection")).value_or(QString());
    // The value becomes the first part of the document path, so only the two collections that hold
    // commented items pass.
    if (collection != QLatin1String("shorts") && collection != QLatin1String("posts"))
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("\"collection\" fehlt oder ist ungültig."));
    const DocumentPath item(collection, requireId(request, QStringLiteral("parentId")));
    const DocumentPath comment = item.collection(QStringLiteral("comments")).document(requireId(request, QStringLiteral("commentId")));
    const DocumentSnapshot stored = co_await server->database->getDocument(comment);
    if (!stored.exists)
        throw refuse(BackendCode::NotFound, QStringLiteral("Kommentar nicht gefunden."));
    // Whatever a client sends: only the author and the administrator delete a comment.
    if (str(stored.data, QStringLiteral("authorUid")) != uid) {
        const DocumentSnapshot caller = co_await server->database->getDocument(DocumentPath(QStringLiteral("users"), uid));
        if (User::fromDocument(uid, caller.data).role != UserRole::admin)
            throw refuse(BackendCode::PermissionDenied, QStringLiteral("Nur eigene Kommentare lassen sich löschen."));
    }
    WriteBatch batch;
    batch.deleteDocument(comment);
    const DocumentSnapshot parent = co_await server->database->getDocument(item);
    // The count is touched only while the item exists, so a comment left behind by a deleted item
    // can still be removed. The increment is relative and does not depend on a count read earlier.
    if (parent.exists)
        batch.update(item, {{QStringLiteral("commentCount"), FieldValue::increment(qint64(-1))}});
    co_await server->database->commit(std::move(batch));
    const QVariantMap answer{{QStringLiteral("ok"), true}};
    co_return answer;
}

// Gives each handler the common three-argument form. The shared pointer is passed by value into
// the handler's coroutine, which keeps the Server alive while it is suspended, even if the
// registered function is replaced meanwhile.
template<typename F>
LocalFunctions::Handler handlerOf(ServerPtr server, F handler)
{
    return [server, handler](QVariantMap request, CallContext context) {
        return handler(server, std::move(request), std::move(context));
    };
}

} // namespace

void registerLocalCommentFunctions(LocalFunctions &functions, DocumentDatabase &database, Clock &clock,
                                   LocalFileStorage &files, LocalGifService *gifService)
{
    auto server = std::make_shared<const Server>(Server{&database, &clock, &files, gifService});
    functions.setHandler(QStringLiteral("getCommentStickerConfig"), handlerOf(server, getCommentStickerConfig));
    functions.setHandler(QStringLiteral("getCommentStickerMedia"), handlerOf(server, getCommentStickerMedia));
    functions.setHandler(QStringLiteral("getOwnCommentStickers"), handlerOf(server, getOwnCommentStickers));
    functions.setHandler(QStringLiteral("createCommentSticker"), handlerOf(server, createCommentSticker));
    functions.setHandler(QStringLiteral("deleteComment"), handlerOf(server, deleteComment));
}
