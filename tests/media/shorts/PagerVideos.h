#pragma once

#include "data/records/FeedItem.h"

#include <QList>

// `count` short videos "s0", "s1", … by as many authors, each a little older than the one before:
// the pages of the pager tests.
inline QList<FeedItem> pagerVideos(int count)
{
    QList<FeedItem> items;
    for (int i = 0; i < count; ++i) {
        ShortVideo video;
        video.id = QStringLiteral("s%1").arg(i);
        video.authorUid = QStringLiteral("author%1").arg(i);
        video.createdAtEpochMillis = 100'000 - i;
        items.append(FeedItem::video(video));
    }
    return items;
}
