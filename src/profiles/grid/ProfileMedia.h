#pragma once

#include "data/records/FeedItem.h"
#include "data/records/Post.h"
#include "data/records/ShortVideo.h"

#include <QList>
#include <QString>

// "video:" or "post:" followed by the record's id: identifies a tile of the media grid and breaks
// ties in its order.
QString stableMediaID(const FeedItem &item);

// One rider's short videos and posts as the media grid shows them: pinned items first, then the
// newest, then by stableMediaID in code-point order (so at equal times a post precedes a video).
QList<FeedItem> profileMediaContents(const QList<ShortVideo> &videos, const QList<Post> &posts);

namespace ProfileMedia {
// How many items a grid shows at first, and how many more each "Show more" adds.
constexpr int page = 30;
// How many items a rider may pin in all.
constexpr int pinLimit = 3;
} // namespace ProfileMedia
