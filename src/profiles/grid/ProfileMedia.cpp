/*
 * Merges videos and posts into one list of feed items and gives it a fixed order.
 */
#include "ProfileMedia.h"

#include <algorithm>

namespace {

bool isPinned(const FeedItem &item)
{
    if (const ShortVideo *video = item.asVideo())
        return video->isSpotlight;
    return item.asPost() && item.asPost()->isSpotlight;
}

} // namespace

QString stableMediaID(const FeedItem &item)
{
    // The prefix keeps a video and a post with the same id apart.
    return (item.isVideo() ? QStringLiteral("video:") : QStringLiteral("post:")) + item.id();
}

QList<FeedItem> profileMediaContents(const QList<ShortVideo> &videos, const QList<Post> &posts)
{
    QList<FeedItem> items;
    items.reserve(videos.size() + posts.size());
    for (const ShortVideo &video : videos)
        items.append(FeedItem::video(video));
    for (const Post &post : posts)
        items.append(FeedItem::post(post));
    // A later test counts only when the earlier ones tie: a pinned item from time 100 precedes an
    // unpinned one from time 200.
    std::stable_sort(items.begin(), items.end(), [](const FeedItem &a, const FeedItem &b) {
        const bool aPinned = isPinned(a);
        if (aPinned != isPinned(b))
            return aPinned;
        if (a.createdAtEpochMillis() != b.createdAtEpochMillis())
            return a.createdAtEpochMillis() > b.createdAtEpochMillis();
        return stableMediaID(a) < stableMediaID(b);
    });
    return items;
}
