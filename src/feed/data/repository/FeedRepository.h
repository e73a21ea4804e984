#pragma once

#include "FeedCursor.h"

#include "data/records/BunnyUploadCredentials.h"
#include "data/records/Comment.h"
#include "data/records/FeedItem.h"
#include "data/records/Post.h"
#include "data/records/ShortVideo.h"

#include "session/User.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <qcorotask.h>

#include <functional>
#include <optional>

// What the server says about a freshly uploaded short video.
struct ProcessingCheck
{
    bool ready = false;
    bool failed = false;

    bool operator==(const ProcessingCheck &) const = default;
};

// The server's like state of one item after a like call.
struct LikeResult
{
    QStringList uids;
    qint64 count = 0;
};

// Called on the main thread with the share of the file sent (0 to 1).
using UploadProgress = std::function<void(double)>;

// The feed's whole access to the backend: posts, short videos, comments, likes, reports,
// moderation, pins, view counts, deletion and uploads. It holds no state: any caller makes its own
// instance, and every operation takes the platform's clients at the moment it runs. Errors of the
// clients reach the caller unchanged unless an operation says it ignores them; none retries.
class FeedRepository
{
public:
    static constexpr int commentPageLimit = 100;
    static constexpr int followChunkSize = 30;
    static constexpr qint64 stickerTimeoutMs = 40'000;

    // Reading. Lists arrive newest first. A page after `before` starts just below that cursor.
    QCoro::Task<QList<FeedItem>> getVideos(int limit, std::optional<FeedCursor> before = std::nullopt) const;
    QCoro::Task<QList<FeedItem>> getPosts(int limit, std::optional<FeedCursor> before = std::nullopt) const;
    // Up to `limit` videos and `limit` posts read concurrently, merged newest first (a video before a
    // post at equal times); either failure fails the whole read.
    QCoro::Task<QList<FeedItem>> getFeed(int limit) const;
    // The `limit` newest videos of the given authors, read in chunks of at most 30 authors.
    QCoro::Task<QList<FeedItem>> getFollowingVideos(QSet<QString> uids, int limit) const;
    // The short `shortId` as the backend holds it now; none when it no longer exists.
    QCoro::Task<std::optional<FeedItem>> getShort(QString shortId) const;
    // An author's shorts; for the signed-in author also the provisional shorts of uploads the server
    // holds as "processing" or "failed", which replace a published short with the same id.
    QCoro::Task<QList<ShortVideo>> getShortsByAuthor(QString uid) const;
    QCoro::Task<QList<Post>> getPostsByAuthor(QString uid) const;
    // The newest 100 comments of the item, oldest first, without those a moderator hid.
    QCoro::Task<QList<Comment>> getComments(FeedItem item) const;
    // A malformed answer reads as neither ready nor failed.
    QCoro::Task<ProcessingCheck> checkShortProcessingStatus(QString shortId) const;

    // Comments. A sticker id, or a text that is a sticker command, goes to the server as a sticker
    // comment; anything else is written as a document and counted on the item.
    QCoro::Task<Comment> addComment(FeedItem item, User author, QString text, std::optional<Comment> replyTo = {},
                                    std::optional<QString> stickerId = {},
                                    std::optional<QString> clientRequestId = {}) const;
    QCoro::Task<> deleteComment(FeedItem item, QString commentId) const;

    // Reports, moderation and pins through the server.
    QCoro::Task<> reportContent(FeedItem item, QString reason) const;
    QCoro::Task<> reportComment(FeedItem item, QString commentId, QString reason) const;
    QCoro::Task<> reportProfile(QString uid) const;
    QCoro::Task<> reportMessage(QString id, QString conversationId, bool isGroup) const;
    QCoro::Task<> setModeratorHidden(FeedItem item, bool hidden) const;
    QCoro::Task<> setShortSpotlight(QString shortId, bool spotlight) const;
    QCoro::Task<> setPostSpotlight(QString postId, bool spotlight) const;

    // Likes: fails with "FeedLike" 401 unless `userUid` is the signed-in rider, and with "FeedLike"
    // 500 for an answer without the server's list and count.
    QCoro::Task<LikeResult> setLike(QString collection, QString contentId, QString userUid, bool liked) const;
    // Never fails.
    QCoro::Task<> incrementViewCount(QString shortId) const;
    // Deletes the item's document, and a post's picture (whose failure is ignored).
    QCoro::Task<> deleteItem(FeedItem item) const;

    // Uploads. Validates the caption and the length, reserves, obtains signed credentials, hands the
    // file to the installed short-video uploader and returns the short as "processing". From the
    // credentials request on, a failure is reported to the server before it is thrown.
    QCoro::Task<ShortVideo> uploadShort(QString shortId, User author, VehicleCategory vehicleCategory, QString caption,
                                        QString filePath, qint64 durationSeconds, qint64 maxDurationSeconds,
                                        UploadProgress progress = {}) const;
    // Writes the post, and for an image post its picture; a failed picture leaves no post behind.
    QCoro::Task<Post> createPost(User author, VehicleCategory vehicleCategory, PostType type, QString text,
                                 std::optional<QByteArray> imageJpegData = {}) const;
};
