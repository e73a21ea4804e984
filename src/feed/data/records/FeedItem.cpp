/*
 * Gives both kinds of feed record one face. A read goes through visit(), which hands the wrapped
 * ShortVideo or Post to a generic lambda, so a field read this way needs the same name and type in
 * both structs or the code won't compile. The with...() methods change the record inside a copy
 * and return that copy, leaving the original item as it was. collection() picks by kind, and
 * documentPath() builds on it.
 */
#include "FeedItem.h"

#include <algorithm>

QString FeedItem::id() const
{
    return visit([](const auto &record) { return record.id; });
}

QString FeedItem::authorUid() const
{
    return visit([](const auto &record) { return record.authorUid; });
}

QString FeedItem::authorUsername() const
{
    return visit([](const auto &record) { return record.authorUsername; });
}

std::optional<QString> FeedItem::authorAvatarUrl() const
{
    return visit([](const auto &record) { return record.authorAvatarUrl; });
}

bool FeedItem::authorIsVerified() const
{
    return visit([](const auto &record) { return record.authorIsVerified; });
}

VehicleCategory FeedItem::vehicleCategory() const
{
    return visit([](const auto &record) { return record.vehicleCategory; });
}

qint64 FeedItem::likeCount() const
{
    return visit([](const auto &record) { return record.likeCount; });
}

qint64 FeedItem::commentCount() const
{
    return visit([](const auto &record) { return record.commentCount; });
}

QStringList FeedItem::likedUids() const
{
    return visit([](const auto &record) { return record.likedUids; });
}

qint64 FeedItem::createdAtEpochMillis() const
{
    return visit([](const auto &record) { return record.createdAtEpochMillis; });
}

bool FeedItem::isHiddenByModerator() const
{
    return visit([](const auto &record) { return record.isHiddenByModerator; });
}

const QString &FeedItem::collection() const
{
    return isVideo() ? shortsCollection : postsCollection;
}

QString FeedItem::documentPath() const
{
    return collection() + QLatin1Char('/') + id();
}

bool FeedItem::isLiked(const QString &uid) const
{
    // Looks through the record's list one entry at a time, so the cost grows with the number of
    // likes.
    return visit([&](const auto &record) { return record.likedUids.contains(uid); });
}

FeedItem FeedItem::withLikes(qint64 likeCount, const QStringList &likedUids) const
{
    FeedItem copy = *this;
    std::visit(
        [&](auto &record) {
            // Count and list are stored as given: a count of 5 with three uids stays 5, so the
            // caller has to keep the two in step.
            record.likeCount = likeCount;
            record.likedUids = likedUids;
        },
        copy.m_record);
    return copy;
}

FeedItem FeedItem::withCommentCount(qint64 commentCount) const
{
    FeedItem copy = *this;
    std::visit([&](auto &record) { record.commentCount = commentCount; }, copy.m_record);
    return copy;
}

FeedItem FeedItem::withViewCount(qint64 viewCount) const
{
    FeedItem copy = *this;
    if (auto *video = std::get_if<ShortVideo>(&copy.m_record))
        video->viewCount = viewCount;
    return copy;
}

FeedItem FeedItem::withHiddenByModerator(bool hidden) const
{
    FeedItem copy = *this;
    std::visit([&](auto &record) { record.isHiddenByModerator = hidden; }, copy.m_record);
    return copy;
}

void sortNewestFirst(QList<FeedItem> &items)
{
    // The comparison has to be strict, because std::stable_sort needs equal times to compare false
    // both ways. Times 5, 9, 5 become 9, 5, 5, with the first 5 still ahead of the second.
    std::stable_sort(items.begin(), items.end(), [](const FeedItem &a, const FeedItem &b) {
        return a.createdAtEpochMillis() > b.createdAtEpochMillis();
    });
}
