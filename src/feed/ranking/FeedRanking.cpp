#include "FeedRanking.h"

#include "FeedDiversity.h"
#include "FeedScores.h"
#include "InterestStore.h"

#include "core/Clock.h"
#include "device/Settings.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

// An item of the batch by its position, with its author's number, its score and whether it may take
// a discovery place: the orderings move these rather than copies of the items.
struct Scored
{
    qsizetype index;
    int author;
    double score;
    bool discovery;
};

std::vector<qsizetype> unchanged(size_t count)
{
    std::vector<qsizetype> positions(count);
    for (size_t i = 0; i < count; ++i)
        positions[i] = qsizetype(i);
    return positions;
}

// `ranked` points into `items`: the same list by positions, sharing `items` rather than copying it.
RankedItems rankedPositions(const QList<FeedItem> &items, const RankedOrder::Items &ranked)
{
    std::vector<qsizetype> positions;
    positions.reserve(ranked.size());
    for (const FeedItem *item : ranked)
        positions.push_back(item - items.constData());
    return RankedItems(items, std::move(positions));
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

// The interest terms of one ranking pass: each author's and each category's stored interest is read
// once, however many items share it (reading builds a key and asks the settings store), and authors
// without a stored interest are known from one listing of the keys, without a read each.
class PassInterests
{
public:
    PassInterests(Settings &defaults, const std::optional<QString> &uid)
        : m_store(defaults), m_rider(InterestStore::readerId(uid))
    {
        const QString prefix = InterestStore::authorKey(m_rider, {});
        for (const QString &key : defaults.keys(prefix))
            m_storedAuthors.insert(key.mid(prefix.size()));
    }

    double category(VehicleCategory category)
    {
        auto found = m_categories.constFind(category);
        if (found == m_categories.cend())
            found = m_categories.insert(category, FeedScores::interest(m_store.categoryInterest(m_rider, category)));
        return *found;
    }

    double author(const QString &uid)
    {
        if (!m_storedAuthors.contains(uid))
            return 0.0;
        auto found = m_authors.constFind(uid);
        if (found == m_authors.cend())
            found = m_authors.insert(uid, FeedScores::interest(m_store.authorInterest(m_rider, uid)));
        return *found;
    }

    QSet<QString> seen() const { return m_store.seenSet(m_rider); }

private:
    const InterestStore m_store;
    const QString m_rider;
    QHash<VehicleCategory, double> m_categories;
    QSet<QString> m_storedAuthors;
    QHash<QString, double> m_authors;
};

// The authors of one batch, numbered in order of appearance, with what every item of an author shares:
// the stored interest, whether the rider follows them and whether `liker` liked one of their items in
// the batch. Each item's author is looked up once, not once for every term.
class BatchAuthors
{
public:
    struct Terms
    {
        double interest;
        bool followed;
        bool liked;
    };

    BatchAuthors(const RankedOrder::Items &batch, PassInterests &interests, const FeedAudience &audience,
                 const std::optional<QString> &liker)
    {
        QHash<QString, int> numbers;
        numbers.reserve(qsizetype(batch.size()));
        m_ofItem.reserve(batch.size());
        for (const FeedItem *item : batch) {
            const QString &uid = item->authorUid();
            auto found = numbers.constFind(uid);
            if (found == numbers.cend()) {
                found = numbers.insert(uid, int(m_terms.size()));
                m_terms.push_back({interests.author(uid), audience.followingUids.contains(uid), false});
            }
            m_ofItem.push_back(*found);
            if (liker && item->isLiked(*liker))
                m_terms[size_t(*found)].liked = true;
        }
    }

    // The number of the author of the batch's item `index`.
    int of(size_t index) const { return m_ofItem[index]; }
    const Terms &terms(int author) const { return m_terms[size_t(author)]; }

private:
    std::vector<int> m_ofItem;
    std::vector<Terms> m_terms;
};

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

RankedItems FeedRanking::videos(const QList<FeedItem> &items, const FeedAudience &audience)
{
    RankedOrder::Items shown;
    shown.reserve(size_t(items.size()));
    for (const FeedItem &item : items) {
        if (!item.isVideo() || !isVisible(item, audience))
            continue;
        if (audience.followingOnly && !audience.followingUids.contains(item.authorUid()))
            continue;
        shown.push_back(&item);
    }
    return rankedPositions(items, m_videoOrder.apply(shown, [this, &audience](const RankedOrder::Items &batch) {
        return recommendedOrder(batch, audience);
    }));
}

RankedItems FeedRanking::posts(const QList<FeedItem> &items, const FeedAudience &audience)
{
    RankedOrder::Items shown;
    shown.reserve(size_t(items.size()));
    for (const FeedItem &item : items) {
        if (item.isPost() && isVisible(item, audience))
            shown.push_back(&item);
    }
    RankedOrder::Items ranked = m_postOrder.apply(shown, [this, &audience](const RankedOrder::Items &batch) {
        return postOrder(batch, audience);
    });
    if (!audience.currentUserUid)
        return rankedPositions(items, ranked);

    const qint64 nowMs = m_clock->nowMs();
    RankedOrder::Items fresh;
    RankedOrder::Items others;
    others.reserve(ranked.size());
    for (const FeedItem *item : ranked) {
        const bool ownFresh = item->authorUid() == *audience.currentUserUid
            && ageMs(nowMs, item->createdAtEpochMillis()) < freshOwnPostMs;
        (ownFresh ? fresh : others).push_back(item);
    }
    std::stable_sort(fresh.begin(), fresh.end(), [](const FeedItem *a, const FeedItem *b) {
        return a->createdAtEpochMillis() > b->createdAtEpochMillis();
    });
    fresh.insert(fresh.end(), others.cbegin(), others.cend());
    return rankedPositions(items, fresh);
}

void FeedRanking::reset()
{
    m_videoOrder.clear();
    m_postOrder.clear();
}

std::vector<qsizetype> FeedRanking::recommendedOrder(const RankedOrder::Items &batch,
                                                    const FeedAudience &audience) const
{
    if (batch.size() < 2)
        return unchanged(batch.size());

    PassInterests interests(*m_defaults, audience.currentUserUid);
    const qint64 nowMs = m_clock->nowMs();
    const QSet<QString> seen = interests.seen();
    const BatchAuthors authors(batch, interests, audience, audience.currentUserUid);

    QList<Scored> scored;
    scored.reserve(qsizetype(batch.size()));
    for (size_t i = 0; i < batch.size(); ++i) {
        const FeedItem &item = *batch[i];
        const int author = authors.of(i);
        const BatchAuthors::Terms &terms = authors.terms(author);
        double score = FeedScores::recency(FeedScores::videoRecencyWeight, nowMs, item.createdAtEpochMillis());
        score += FeedScores::videoEngagement(item.likeCount(), item.commentCount(), viewCountOf(item));
        score += interests.category(item.vehicleCategory());
        score += terms.interest;
        if (terms.followed)
            score += FeedScores::videoFollowedWeight;
        if (terms.liked)
            score += FeedScores::likedAuthorWeight;
        const bool seenItem = seen.contains(item.id());
        if (seenItem)
            score += FeedScores::seenPenalty;
        score += FeedScores::jitterWeight * m_jitter();
        const bool discovery = item.isVideo() && viewCountOf(item) < 100 && !seenItem;
        scored.append({qsizetype(i), author, score, discovery});
    }

    return FeedDiversity::orderedPositions(
        scored, [](const Scored &s) { return s.author; }, [](const Scored &s) { return s.score; },
        [](const Scored &s) { return s.discovery; });
}

std::vector<qsizetype> FeedRanking::postOrder(const RankedOrder::Items &batch, const FeedAudience &audience) const
{
    if (batch.size() < 2)
        return unchanged(batch.size());

    PassInterests interests(*m_defaults, audience.currentUserUid);
    const qint64 nowMs = m_clock->nowMs();
    const BatchAuthors authors(batch, interests, audience, std::nullopt);

    QList<Scored> scored;
    scored.reserve(qsizetype(batch.size()));
    for (size_t i = 0; i < batch.size(); ++i) {
        const FeedItem &item = *batch[i];
        const int author = authors.of(i);
        const BatchAuthors::Terms &terms = authors.terms(author);
        double score = FeedScores::recency(FeedScores::postRecencyWeight, nowMs, item.createdAtEpochMillis());
        score += FeedScores::postEngagement(item.likeCount(), item.commentCount());
        score += interests.category(item.vehicleCategory());
        score += terms.interest;
        if (terms.followed)
            score += FeedScores::postFollowedWeight;
        score += FeedScores::jitterWeight * m_jitter();
        scored.append({qsizetype(i), author, score, false});
    }
    return FeedDiversity::orderedPositionsWithRepeatPenalty(
        scored, [](const Scored &s) { return s.author; }, [](const Scored &s) { return s.score; },
        FeedScores::postRepeatPenalty);
}
