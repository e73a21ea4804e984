/*
 * Registers one erasure step that clears a rider's feed in three passes: own posts, pictures
 * without a post, then likes. The order matters for the first two, since the second knows a
 * leftover picture by its post being absent and so also picks up one whose post the first pass has
 * just deleted.
 */
#include "LocalFeedErasure.h"

#include "backend/local/LocalFileStorage.h"
#include "backend/local/AccountErasure.h"

namespace {

QCoro::Task<> erasePosts(DocumentDatabase *database, LocalFileStorage *files, QString uid)
{
    const QList<DocumentSnapshot> posts =
        co_await erasure::whereEqual(*database, QStringLiteral("posts"), QStringLiteral("authorUid"), uid);
    for (const DocumentSnapshot &post : posts) {
        // The post goes last because it is what the query finds: when a deletion before it throws,
        // a repeated run meets the post again and can finish.
        co_await erasure::deleteAll(*database, post.path.collection(QStringLiteral("comments")));
        co_await erasure::deleteFile(*files, QStringLiteral("posts/%1/image.jpg").arg(post.id));
        co_await database->deleteDocument(post.path);
    }
}

// Pictures left without their post. Those stored before uploaders were recorded name nobody: some
// may be the rider's (a post a moderator removed back then), none belongs to a post any more, and
// the post rules let every rider remove such a one, so they go too.
QCoro::Task<> eraseLeftPictures(DocumentDatabase *database, LocalFileStorage *files, QString uid)
{
    for (const QString &path : files->pathsUnder(QStringLiteral("posts"))) {
        // "posts/abc/image.jpg" splits into three segments with the post id in the middle; a path
        // of another shape is left alone.
        const QStringList segments = path.split(u'/');
        // No value and an empty value differ here: without a value the file is skipped, while the
        // empty text marks a picture that names nobody.
        const std::optional<QString> uploader = files->uploaderOf(path);
        if (segments.size() != 3 || segments.at(2) != QStringLiteral("image.jpg") || !uploader
            || (*uploader != uid && !uploader->isEmpty()))
            continue;
        // A picture that names nobody may still belong to another rider's living post, so the post
        // decides.
        const DocumentSnapshot post = co_await database->getDocument(DocumentPath(QStringLiteral("posts"), segments.at(1)));
        if (!post.exists)
            co_await erasure::deleteFile(*files, path);
    }
}

QCoro::Task<> withdrawLikes(DocumentDatabase *database, QString uid)
{
    for (const QString &collection : {QStringLiteral("posts"), QStringLiteral("shorts")}) {
        const QuerySnapshot liked = co_await database->getDocuments(
            Query(CollectionPath(collection)).where(QStringLiteral("likedUids"), Query::Op::ArrayContains, uid));
        for (const DocumentSnapshot &item : liked.documents) {
            // The count is set to the length of the remaining list and not lowered by one, which
            // also holds for a doubled entry: [a, b, a] without a leaves [b] and a count of 1.
            QVariantList remaining;
            for (const QVariant &liker : item.data.value(QStringLiteral("likedUids")).toList()) {
                if (liker.toString() != uid)
                    remaining.append(liker);
            }
            co_await database->update(item.path, {{QStringLiteral("likedUids"), remaining},
                                                  {QStringLiteral("likeCount"), qint64(remaining.size())}});
        }
    }
}

QCoro::Task<> eraseFeed(DocumentDatabase *database, LocalFileStorage *files, QString uid)
{
    co_await erasePosts(database, files, uid);
    co_await eraseLeftPictures(database, files, uid);
    co_await withdrawLikes(database, uid);
}

} // namespace

void registerLocalFeedErasure(AccountErasure &erasure, DocumentDatabase &database, LocalFileStorage &files)
{
    // The lambda is no coroutine itself. It passes the pointers and the uid on as parameters,
    // which eraseFeed keeps in its own frame while it is suspended.
    erasure.add(QStringLiteral("posts and likes"),
                [database = &database, files = &files](QString uid) { return eraseFeed(database, files, uid); });
}
