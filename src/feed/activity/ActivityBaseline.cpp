/*
 * Finds what is new for a rider by comparing current totals with three integers stored per uid.
 * refresh remembers the totals and lowers the baseline where a count fell; markSeen later stores
 * the remembered totals. Those are held once and not per rider, so markSeen has to follow a
 * refresh for the same uid.
 */
#include "ActivityBaseline.h"

#include "device/Settings.h"

#include <algorithm>
#include <limits>

namespace {

// Stored baselines come from outside the app's control; the difference must not overflow.
qint64 saturatingDifference(qint64 current, qint64 baseline)
{
    qint64 difference = 0;
    // refresh keeps the baseline at or below the current count, so the overflow can only go
    // upwards: 5 minus the smallest qint64 gives the maximum.
    if (__builtin_sub_overflow(current, baseline, &difference))
        return std::numeric_limits<qint64>::max();
    return difference;
}

qint64 saturatingSum(qint64 a, qint64 b)
{
    qint64 sum = 0;
    // A sum overflows only when both signs agree, so the sign of b alone tells the direction.
    if (__builtin_add_overflow(a, b, &sum))
        return b < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return sum;
}

} // namespace

ActivityTotals ActivityTotals::of(const QList<FeedItem> &items, const QString &uid, qint64 followerCount)
{
    ActivityTotals totals{0, 0, followerCount};
    for (const FeedItem &item : items) {
        if (item.authorUid() != uid)
            continue;
        totals.likes = saturatingSum(totals.likes, item.likeCount());
        totals.comments = saturatingSum(totals.comments, item.commentCount());
    }
    return totals;
}

QString ActivityBaseline::likesKey(const QString &uid)
{
    return QStringLiteral("activity_likes_") + uid;
}

QString ActivityBaseline::commentsKey(const QString &uid)
{
    return QStringLiteral("activity_comments_") + uid;
}

QString ActivityBaseline::followersKey(const QString &uid)
{
    return QStringLiteral("activity_followers_") + uid;
}

ActivitySummary ActivityBaseline::refresh(const QString &uid, const ActivityTotals &current)
{
    m_lastTotals = current;
    const std::optional<qint64> likes = m_defaults->integer(likesKey(uid));
    const std::optional<qint64> comments = m_defaults->integer(commentsKey(uid));
    const std::optional<qint64> followers = m_defaults->integer(followersKey(uid));
    if (!likes || !comments || !followers) {
        store(uid, current);
        return {};
    }
    // With 10 likes stored and 7 now, 7 becomes the baseline and nothing is new; at 9 on the next
    // refresh, 2 are new. Storing the current totals instead would make new likes vanish before
    // markSeen.
    const ActivityTotals baseline{std::min(*likes, current.likes), std::min(*comments, current.comments),
                                  std::min(*followers, current.followers)};
    store(uid, baseline);
    return {saturatingDifference(current.likes, baseline.likes),
            saturatingDifference(current.comments, baseline.comments),
            saturatingDifference(current.followers, baseline.followers)};
}

void ActivityBaseline::markSeen(const QString &uid)
{
    store(uid, m_lastTotals);
}

void ActivityBaseline::store(const QString &uid, const ActivityTotals &totals)
{
    m_defaults->setValue(likesKey(uid), totals.likes);
    m_defaults->setValue(commentsKey(uid), totals.comments);
    m_defaults->setValue(followersKey(uid), totals.followers);
}
