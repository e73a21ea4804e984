#pragma once

#include "ActivitySummary.h"

#include "data/records/FeedItem.h"

#include <QList>
#include <QString>
#include <QtGlobal>

class Settings;

// The totals the summary compares: likes and comments on the rider's own loaded items, and the
// rider's follower count.
struct ActivityTotals
{
    qint64 likes = 0;
    qint64 comments = 0;
    qint64 followers = 0;

    // The totals of `uid`: the likes and comments of every loaded item whose author is `uid`
    // (whatever the filters show), and `followerCount`.
    static ActivityTotals of(const QList<FeedItem> &items, const QString &uid, qint64 followerCount);

    bool operator==(const ActivityTotals &) const = default;
};

// The per-rider baseline of the bell in the user defaults ("activity_likes_", "activity_comments_"
// and "activity_followers_" + uid) and the totals of the last computation. Counts above the baseline
// are new; a total that falls below it lowers it, so only a later rise counts.
class ActivityBaseline
{
public:
    explicit ActivityBaseline(Settings &defaults) : m_defaults(&defaults) {}

    static QString likesKey(const QString &uid);
    static QString commentsKey(const QString &uid);
    static QString followersKey(const QString &uid);

    // Remembers `current` as the last totals and gives what is new for `uid`. The first computation
    // for a rider on this device (or one with any of the three values missing or not an integer)
    // stores `current` as the baseline and shows nothing new.
    ActivitySummary refresh(const QString &uid, const ActivityTotals &current);
    // Makes the last totals the baseline of `uid` (0, 0, 0 before the first refresh).
    void markSeen(const QString &uid);

    const ActivityTotals &lastTotals() const { return m_lastTotals; }

private:
    void store(const QString &uid, const ActivityTotals &totals);

    Settings *m_defaults;
    ActivityTotals m_lastTotals;
};
