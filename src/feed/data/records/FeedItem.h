#pragma once

#include "Post.h"
#include "ShortVideo.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

// One entry of the feed: a short video or a post. The feed's repository, uploads, state, ranking
// and likes handle either kind through it; the common values are read from the wrapped record.
// Two items are equal when they are the same kind with equal records, so a video and a post with
// the same id never are.
class FeedItem
{
public:
    // A default item is an empty short video; it exists for containers and QVariant.
    FeedItem() = default;
    static FeedItem video(ShortVideo record) { return FeedItem(std::move(record)); }
    static FeedItem post(Post record) { return FeedItem(std::move(record)); }

    static inline const QString shortsCollection = QStringLiteral("shorts");
    static inline const QString postsCollection = QStringLiteral("posts");

    bool isVideo() const { return std::holds_alternative<ShortVideo>(m_record); }
    bool isPost() const { return std::holds_alternative<Post>(m_record); }
    // The wrapped record of that kind, or null for the other kind.
    const ShortVideo *asVideo() const { return std::get_if<ShortVideo>(&m_record); }
    const Post *asPost() const { return std::get_if<Post>(&m_record); }

    QString id() const;
    QString authorUid() const;
    QString authorUsername() const;
    std::optional<QString> authorAvatarUrl() const;
    bool authorIsVerified() const;
    VehicleCategory vehicleCategory() const;
    qint64 likeCount() const;
    qint64 commentCount() const;
    QStringList likedUids() const;
    qint64 createdAtEpochMillis() const;
    bool isHiddenByModerator() const;
    // "shorts" or "posts": the collection that holds the item's document.
    const QString &collection() const;
    // The collection, a slash and the id ("shorts/abc"): the key of like listeners, the like
    // overlay, the sends in flight and report marks.
    QString documentPath() const;

    // Whether `uid` is among the liked uids (exact comparison).
    bool isLiked(const QString &uid) const;

    // Copies with one change, for the optimistic and live updates of the feed state.
    FeedItem withLikes(qint64 likeCount, const QStringList &likedUids) const;
    FeedItem withCommentCount(qint64 commentCount) const;
    // A post has no views: it comes back unchanged.
    FeedItem withViewCount(qint64 viewCount) const;
    FeedItem withHiddenByModerator(bool hidden) const;

    bool operator==(const FeedItem &) const = default;

private:
    explicit FeedItem(ShortVideo record) : m_record(std::move(record)) {}
    explicit FeedItem(Post record) : m_record(std::move(record)) {}

    template<typename F>
    decltype(auto) visit(F &&f) const
    {
        return std::visit(std::forward<F>(f), m_record);
    }

    std::variant<ShortVideo, Post> m_record;
};

Q_DECLARE_METATYPE(FeedItem)

// The feed's common order: newest `createdAtEpochMillis` first; a stable sort, so items with
// equal times keep their order.
void sortNewestFirst(QList<FeedItem> &items);
