#include "FeedRanking.h"

#include "FeedDiversity.h"
#include "FeedScores.h"
#include "InterestStore.h"

#include "core/Clock.h"

#include <algorithm>
#include <limits>

namespace {

// An item of the batch by its position, with its author and its score: the orderings move these
// rather than copies of the items.
struct Scored
{
    qsizetype index;
    QString author;
    double score;
};

QList<FeedItem> itemsOf(const QList<FeedItem> &batch, const QList<Scored> &scored)
{
    QList<FeedItem> items;
    items.reserve(scored.size());
    for (const Scored &s : scored)
        items.append(batch.at(s.index));
    return items;
}

qint64 viewCountOf(const FeedItem &item)
{
    const ShortVideo *video = item.asVideo();
    return video ? video->viewCount : 0;
}

// now − created without leaving the 64-bit range: far past stamps are very old, far future ones new.
qint64 ageMs(qint64 nowMs, qint64 createdAtMs)
{
    qint64 age = 0;
    if (__builtin_sub_overflow(nowMs, createdAtMs, &age))
        return createdAtMs < 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return age;
}

} // namespace

FeedRanking::FeedRanking(Settings &defaults, const Clock &clock, UniformSource jitter)
    : m_defaults(&defaults), m_clock(&clock), m_jitter(std::move(jitter))
{
}

bool FeedRanking::isVisible(const FeedItem &item, const FeedAudience &audience)
{
    if (item.isHiddenByModerator()) {
        const bool ownItem = audience.currentUserUid && *audience.currentUserUid == item.authorUid();
        const bool moderates = audience.currentUserRole == UserRole::moderator
            || audience.currentUserRole == UserRole::admin;
        if (!ownItem && !moderates)
            return false;
    }
    if (audience.blockedUids.contains(item.authorUid()))
        return false;
    return !audience.selectedCategory || item.vehicleCategory() == *audience.selectedCategory;
}

QList<FeedItem> FeedRanking::videos(const QList<FeedItem> &items, const FeedAudience &audience)
{
    QList<FeedItem> shown;
    shown.reserve(items.size());
    for (const FeedItem &item : items) {
        if (!item.isVideo() || !isVisible(item, audience))
            continue;
        if (audience.followingOnly && !audience.followingUids.contains(item.authorUid()))
            continue;
        shown.append(item);
    }
    return m_videoOrder.apply(shown, [this, &audience](const QList<FeedItem> &batch) {
        return recommendedOrder(batch, audience);
    });
}

QList<FeedItem> FeedRanking::posts(const QList<FeedItem> &items, const FeedAudience &audience)
{
    QList<FeedItem> shown;
    shown.reserve(items.size());
    for (const FeedItem &item : items) {
        if (item.isPost() && isVisible(item, audience))
            shown.append(item);
    }
    const QList<FeedItem> ranked = m_postOrder.apply(shown, [this, &audience](const QList<FeedItem> &batch) {
        return postOrder(batch, audience);
    });
    if (!audience.currentUserUid)
        return ranked;

    const qint64 nowMs = m_clock->nowMs();
    QList<FeedItem> fresh;
    QList<FeedItem> others;
    others.reserve(ranked.size());
    for (const FeedItem &item : ranked) {
        const bool ownFresh = item.authorUid() == *audience.currentUserUid
            && ageMs(nowMs, item.createdAtEpochMillis()) < freshOwnPostMs;
        (ownFresh ? fresh : others).append(item);
    }
    std::stable_sort(fresh.begin(), fresh.end(), [](const FeedItem &a, const FeedItem &b) {
        return a.createdAtEpochMillis() > b.createdAtEpochMillis();
    });
    return fresh + others;
}

void FeedRanking::reset()
{
    m_videoOrder.clear();
    m_postOrder.clear();
}

QList<FeedItem> FeedRanking::recommendedOrder(const QList<FeedItem> &batch, const FeedAudience &audience) const
{
    if (batch.size() < 2)
        return batch;

    const InterestStore interests(*m_defaults);
    const QString rider = InterestStore::readerId(audience.currentUserUid);
    const qint64 nowMs = m_clock->nowMs();
    const QSet<QString> seen = interests.seenSet(rider);
    QSet<QString> likedAuthors;
    if (audience.currentUserUid) {
        for (const FeedItem &item : batch) {
            if (item.isLiked(*audience.currentUserUid))
                likedAuthors.insert(item.authorUid());
        }
    }

    QList<Scored> scored;
    scored.reserve(batch.size());
    for (qsizetype i = 0; i < batch.size(); ++i) {
        const FeedItem &item = batch.at(i);
        const QString author = item.authorUid();
        double score = FeedScores::recency(FeedScores::videoRecencyWeight, nowMs, item.createdAtEpochMillis());
        score += FeedScores::videoEngagement(item.likeCount(), item.commentCount(), viewCountOf(item));
        score += FeedScores::interest(interests.categoryInterest(rider, item.vehicleCategory()));
        score += FeedScores::interest(interests.authorInterest(rider, author));
        if (audience.followingUids.contains(author))
            score += FeedScores::videoFollowedWeight;
        if (likedAuthors.contains(author))
            score += FeedScores::likedAuthorWeight;
        if (seen.contains(item.id()))
            score += FeedScores::seenPenalty;
        score += FeedScores::jitterWeight * m_jitter();
        scored.append({i, author, score});
    }

    const QList<Scored> ordered = FeedDiversity::order(
        scored, [](const Scored &s) { return s.author; }, [](const Scored &s) { return s.score; },
        [&seen, &batch](const Scored &s) {
            const FeedItem &item = batch.at(s.index);
            return item.isVideo() && viewCountOf(item) < 100 && !seen.contains(item.id());
        });
    return itemsOf(batch, ordered);
}

QList<FeedItem> FeedRanking::postOrder(const QList<FeedItem> &batch, const FeedAudience &audience) const
{
    if (batch.size() < 2)
        return batch;

    const InterestStore interests(*m_defaults);
    const QString rider = InterestStore::readerId(audience.currentUserUid);
    const qint64 nowMs = m_clock->nowMs();

    QList<Scored> scored;
    scored.reserve(batch.size());
    for (qsizetype i = 0; i < batch.size(); ++i) {
        const FeedItem &item = batch.at(i);
        const QString author = item.authorUid();
        double score = FeedScores::recency(FeedScores::postRecencyWeight, nowMs, item.createdAtEpochMillis());
        score += FeedScores::postEngagement(item.likeCount(), item.commentCount());
        score += FeedScores::interest(interests.categoryInterest(rider, item.vehicleCategory()));
        score += FeedScores::interest(interests.authorInterest(rider, author));
        if (audience.followingUids.contains(author))
            score += FeedScores::postFollowedWeight;
        score += FeedScores::jitterWeight * m_jitter();
        scored.append({i, author, score});
    }
    return itemsOf(batch, FeedDiversity::orderWithRepeatPenalty(
                              scored, [](const Scored &s) { return s.author; }, [](const Scored &s) { return s.score; },
                              FeedScores::postRepeatPenalty));
}
