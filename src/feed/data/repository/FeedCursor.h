#pragma once

#include <QString>

// Where the next page of a feed list starts: just below the last item of the previous page in the
// list's order (newest first, equal times by descending document id). The id breaks ties, so items
// that share the time stamp of a page's last item are neither skipped nor read twice.
struct FeedCursor
{
    qint64 createdAtEpochMillis = 0;
    // The last item's document id; empty means "strictly older than the time", without a tie-break.
    QString id;

    bool operator==(const FeedCursor &) const = default;
};
