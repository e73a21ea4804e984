/*
 * Changes feed content: comments, stickers, likes, reports, moderation, spotlights, view counts
 * and deletions. Text comments, view counts and deletions go straight to the document database,
 * while the other changes are calls to server functions. Public methods build the request or
 * forward to the coroutines in the unnamed namespace. Failures generally reach the caller; only
 * the view count and the removal of a post's picture swallow theirs. Server answers that are used
 * are checked for shape before anything is built from them.
 */
#include "FeedRepository.h"

#include "FeedBackend.h"
#include "FeedRepositoryError.h"

#include "CommentSticker.h"

#include "backend/DocumentDatabase.h"
#include "backend/FieldValue.h"
#include "backend/FileStorage.h"
#include "backend/Functions.h"
#include "text/DictionaryReaders.h"

namespace {

DocumentPath itemPath(const FeedItem &item)
{
    return DocumentPath(item.collection(), item.id());
}

// Keeps threads one level deep. Answering comment B, which itself hangs below A, gives A;
// answering A gives A as well.
QString threadIdOf(const Comment &replyTo)
{
    return replyTo.parentCommentId.value_or(replyTo.id);
}

// Drops the answer but not a failure, which still reaches the awaiting caller. Name and request
// are taken by value so that they live as long as the call.
QCoro::Task<> callIgnoringAnswer(QString name, QVariantMap request)
{
    co_await FeedBackend::functions().call(std::move(name), std::move(request));
}

// Lets the server create the sticker comment and builds the returned Comment from its answer, so
// nothing is written to the database from here.
QCoro::Task<Comment> sendSticker(FeedItem item, QString stickerId, std::optional<Comment> replyTo,
                                 std::optional<QString> clientRequestId)
{
    QVariantMap request{{QStringLiteral("collection"), item.collection()},
                        {QStringLiteral("parentId"), item.id()},
                        {QStringLiteral("stickerId"), stickerId}};
    // The key is left out altogether when the caller gave no request id.
    if (clientRequestId)
        request.insert(QStringLiteral("clientRequestId"), *clientRequestId);
    // As a text reply: it hangs below the thread's first comment and names the rider it answers.
    if (replyTo) {
        request.insert(QStringLiteral("replyToId"), threadIdOf(*replyTo));
        request.insert(QStringLiteral("replyToUsername"), replyTo->authorUsername);
    }
    // This call passes its own timeout instead of relying on the default one.
    const QVariant answer = co_await FeedBackend::functions().call(QStringLiteral("sendCommentSticker"), request,
                                                                   FeedRepository::stickerTimeoutMs);
    // toMap() on anything but a map gives an empty map, so the lookup may come before the type
    // check. Both the answer and its "comment" entry must be maps.
    const QVariant comment = answer.toMap().value(QStringLiteral("comment"));
    if (answer.typeId() != QMetaType::QVariantMap || comment.typeId() != QMetaType::QVariantMap)
        throw FeedRepositoryError::unreadableMedia();
    const QVariantMap data = comment.toMap();
    const std::optional<QString> id = str(data, QStringLiteral("id"));
    // The id comes from the server alone. Without it the comment could not be addressed later, so
    // the answer is refused.
    if (!id)
        throw FeedRepositoryError::unreadableMedia();
    co_return Comment::fromDocument(*id, data);
}

// Writes the comment to the database directly and returns the same object that was stored, without
// reading it back.
QCoro::Task<Comment> writeTextComment(FeedItem item, User author, QString text, std::optional<Comment> replyTo)
{
    // newDocument() supplies the path first, because the comment carries its own id and needs it
    // before the write.
    const DocumentPath path = itemPath(item).collection(QStringLiteral("comments")).newDocument();
    Comment comment = Comment::make(path.id(), item.id(), author.uid, author.username, author.avatarUrl,
                                    author.isVerified, text, FeedBackend::nowMs());
    if (replyTo) {
        // The comment hangs below the thread's first comment, while the username is that of the
        // comment actually answered, so the two may belong to different riders.
        comment.parentCommentId = threadIdOf(*replyTo);
        comment.replyToUsername = replyTo->authorUsername;
    }
    // The comment and its count commit together, so the count never drifts from the comments.
    WriteBatch batch;
    batch.set(path, comment.asFirestoreData());
    // An increment is applied by the database to its current value, so comments written at the
    // same time do not overwrite each other's count.
    batch.update(itemPath(item), {{QStringLiteral("commentCount"), FieldValue::increment(qint64(1))}});
    co_await FeedBackend::database().commit(std::move(batch));
    co_return comment;
}

// Picks one of three ways in a fixed order: an explicit sticker id, then a text that is a sticker
// command, then a plain comment. On both sticker ways the text and the author are not passed on.
QCoro::Task<Comment> addCommentTo(FeedItem item, User author, QString text, std::optional<Comment> replyTo,
                                  std::optional<QString> stickerId, std::optional<QString> clientRequestId)
{
    if (stickerId) {
        // An unknown sticker id fails here, before any server call.
        if (!CommentSticker::fromId(*stickerId))
            throw FeedRepositoryError::unreadableMedia();
        co_return co_await sendSticker(std::move(item), *stickerId, std::move(replyTo), std::move(clientRequestId));
    }
    if (const std::optional<CommentSticker> typed = CommentSticker::fromCommand(text))
        co_return co_await sendSticker(std::move(item), typed->id, std::move(replyTo), std::move(clientRequestId));
    co_return co_await writeTextComment(std::move(item), std::move(author), std::move(text), std::move(replyTo));
}

// The counterpart of writeTextComment: the deletion and the lowered count go into one batch, so
// either both take effect or neither does.
QCoro::Task<> removeComment(FeedItem item, QString commentId)
{
    WriteBatch batch;
    batch.deleteDocument(itemPath(item).collection(QStringLiteral("comments")).document(commentId));
    batch.update(itemPath(item), {{QStringLiteral("commentCount"), FieldValue::increment(qint64(-1))}});
    co_await FeedBackend::database().commit(std::move(batch));
}

// The three fields shared by the reports; reports about something inside a parent add the parent's
// fields to this map.
QVariantMap reportRequest(const QString &targetType, const QString &targetId, const QString &reason)
{
    return {{QStringLiteral("targetType"), targetType},
            {QStringLiteral("targetId"), targetId},
            {QStringLiteral("reason"), reason}};
}

QVariantMap itemReportRequest(const FeedItem &item, const QString &targetType, const QString &targetId,
                              const QString &reason)
{
    QVariantMap request = reportRequest(targetType, targetId, reason);
    request.insert(QStringLiteral("parentCollection"), item.collection());
    request.insert(QStringLiteral("parentId"), item.id());
    return request;
}

// A list of texts can arrive as a QStringList or as a QVariantList of strings. An empty list
// passes; a single number among the texts makes it fail, where toStringList() would quietly
// convert it.
bool isTextList(const QVariant &value)
{
    if (value.typeId() == QMetaType::QStringList)
        return true;
    if (value.typeId() != QMetaType::QVariantList)
        return false;
    const QVariantList elements = value.toList();
    return std::all_of(elements.cbegin(), elements.cend(),
                       [](const QVariant &element) { return element.typeId() == QMetaType::QString; });
}

// Sets or clears a like and returns the server's list of likers and its count.
QCoro::Task<LikeResult> sendLike(QString collection, QString contentId, QString userUid, bool liked)
{
    // The request names no user, so the like would count for whoever is signed in. If that has
    // changed since the caller took userUid, the call stops with code 401.
    if (FeedBackend::signedInUid() != userUid)
        throw FeedDomainError(FeedErrorDomain::like, 401, QStringLiteral("Bitte erneut anmelden."));
    const QVariantMap request{{QStringLiteral("collection"), collection},
                              {QStringLiteral("contentId"), contentId},
                              {QStringLiteral("liked"), liked}};
    const QVariant answer = co_await FeedBackend::functions().call(QStringLiteral("setFeedLike"), request);
    const QVariantMap map = answer.toMap();
    const std::optional<qint64> count = optInt64(map, QStringLiteral("likeCount"));
    const QVariant uids = map.value(QStringLiteral("likedUids"));
    // A flag is no like count, whatever the lenient readers make of it elsewhere.
    const bool countIsNumber = count && map.value(QStringLiteral("likeCount")).typeId() != QMetaType::Bool;
    // Checked as a whole before use: *count below is read only once a count is known to exist. An
    // answer that is no map has already become an empty map and fails here as well.
    if (answer.typeId() != QMetaType::QVariantMap || !countIsNumber || !isTextList(uids))
        throw FeedDomainError(FeedErrorDomain::like, 500, QStringLiteral("Ungültige Serverantwort."));
    co_return LikeResult{uids.toStringList(), *count};
}

// A view that cannot be counted must not disturb playback, so every failure ends here and the task
// finishes normally.
QCoro::Task<> countView(QString shortId)
{
    try {
        const QVariantMap change{{QStringLiteral("viewCount"), FieldValue::increment(qint64(1))}};
        co_await FeedBackend::database().update(DocumentPath(FeedItem::shortsCollection, shortId), change);
    } catch (...) {
    }
}

// The document goes first. If that fails, the exception leaves the function and the picture stays
// with its post.
QCoro::Task<> removeItem(FeedItem item)
{
    co_await FeedBackend::database().deleteDocument(itemPath(item));
    if (!item.isPost())
        co_return;
    try {
        // This path has to match the one under which createPost stores the picture.
        co_await FeedBackend::storage().deleteObject(QStringLiteral("posts/%1/image.jpg").arg(item.id()));
    } catch (...) {
        // A text post has no picture; a picture that stays behind is unreachable without its post.
    }
}

} // namespace

// A given stickerId takes precedence over the text. clientRequestId matters only for stickers, as
// a text comment does not use it.
QCoro::Task<Comment> FeedRepository::addComment(FeedItem item, User author, QString text,
                                                std::optional<Comment> replyTo, std::optional<QString> stickerId,
                                                std::optional<QString> clientRequestId) const
{
    return addCommentTo(std::move(item), std::move(author), std::move(text), std::move(replyTo), std::move(stickerId),
                        std::move(clientRequestId));
}

QCoro::Task<> FeedRepository::deleteComment(FeedItem item, QString commentId) const
{
    return removeComment(std::move(item), std::move(commentId));
}

QCoro::Task<> FeedRepository::reportContent(FeedItem item, QString reason) const
{
    // The item is both the target and its own parent here, so its id appears twice in the request.
    const QString targetType = item.isVideo() ? QStringLiteral("short") : QStringLiteral("post");
    return callIgnoringAnswer(QStringLiteral("submitContentReport"),
                              itemReportRequest(item, targetType, item.id(), reason));
}

// The target is the comment, while the parent fields name the item it belongs to, because a
// comment id alone does not tell where the comment is stored.
QCoro::Task<> FeedRepository::reportComment(FeedItem item, QString commentId, QString reason) const
{
    return callIgnoringAnswer(QStringLiteral("submitContentReport"),
                              itemReportRequest(item, QStringLiteral("comment"), commentId, reason));
}

// A profile has no parent, so only the three basic fields are sent, with a fixed reason.
QCoro::Task<> FeedRepository::reportProfile(QString uid) const
{
    return callIgnoringAnswer(QStringLiteral("submitContentReport"),
                              reportRequest(QStringLiteral("profile"), uid, QStringLiteral("Unangemessenes Profil")));
}

QCoro::Task<> FeedRepository::reportMessage(QString id, QString conversationId, bool isGroup) const
{
    QVariantMap request = reportRequest(QStringLiteral("message"), id, QStringLiteral("Unangemessene Nachricht"));
    // The parent of a message is its conversation, and isGroup decides which collection
    // conversationId refers to.
    request.insert(QStringLiteral("parentCollection"),
                   isGroup ? QStringLiteral("groups") : QStringLiteral("conversations"));
    request.insert(QStringLiteral("parentId"), conversationId);
    return callIgnoringAnswer(QStringLiteral("submitContentReport"), request);
}

QCoro::Task<> FeedRepository::setModeratorHidden(FeedItem item, bool hidden) const
{
    // The braced map may stand in the call because this function is no coroutine and awaits
    // nothing itself.
    return callIgnoringAnswer(QStringLiteral("setFeedContentModeration"),
                              {{QStringLiteral("collection"), item.collection()},
                               {QStringLiteral("contentId"), item.id()},
                               {QStringLiteral("hidden"), hidden}});
}

// This function expects the document under "id", whereas the moderation and like calls use
// "contentId".
QCoro::Task<> FeedRepository::setShortSpotlight(QString shortId, bool spotlight) const
{
    return callIgnoringAnswer(QStringLiteral("setProfileSpotlight"),
                              {{QStringLiteral("collection"), FeedItem::shortsCollection},
                               {QStringLiteral("id"), shortId},
                               {QStringLiteral("spotlight"), spotlight}});
}

QCoro::Task<> FeedRepository::setPostSpotlight(QString postId, bool spotlight) const
{
    return callIgnoringAnswer(QStringLiteral("setProfileSpotlight"),
                              {{QStringLiteral("collection"), FeedItem::postsCollection},
                               {QStringLiteral("id"), postId},
                               {QStringLiteral("spotlight"), spotlight}});
}

QCoro::Task<LikeResult> FeedRepository::setLike(QString collection, QString contentId, QString userUid,
                                                 bool liked) const
{
    return sendLike(std::move(collection), std::move(contentId), std::move(userUid), liked);
}

// The returned task never reports a failure, so callers cannot learn from it whether the view was
// counted.
QCoro::Task<> FeedRepository::incrementViewCount(QString shortId) const
{
    return countView(std::move(shortId));
}

QCoro::Task<> FeedRepository::deleteItem(FeedItem item) const
{
    return removeItem(std::move(item));
}
