#include "FeedRanking.h"

#include "FeedDiversity.h"
#include "FeedItemKeys.h"
#include "FeedScores.h"
#include "InterestStore.h"
#include "TextNumbers.h"

#include "core/Clock.h"
#include "device/Settings.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

void keepBatchOrder(size_t count, std::vector<qsizetype> &order)
{
    order.resize(count);
    for (size_t i = 0; i < count; ++i)
        order[i] = qsizetype(i);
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

// A score that is not a number counts as the lowest.
double comparableScore(double score)
{
    return std::isnan(score) ? -std::numeric_limits<double>::infinity() : score;
}

} // namespace

// Everything a read allocates in proportion to the list, kept for the next read: the app ranks the
// same few thousand items again after every load, and a fresh allocation of a large array each time
// would come straight from the system, page by page.
struct FeedRanking::Workspace
{
    // The authors of one batch, numbered in order of appearance, with what every item of an author shares:
    // the stored interest, whether the rider follows them and whether `liker` liked one of their items in
    // the batch. Each item's author is looked up once, not once for every term; the arrays are kept for
    // the next batch.
    class Authors
    {
    public:
        struct Terms
        {
            double interest;
            bool followed;
            bool liked;
        };

        void number(const RankedOrder::Items &batch, PassInterests &interests, const FeedAudience &audience,
                    const std::optional<QString> &liker)
        {
            m_numbers.clear();
            m_terms.clear();
            m_ofItem.clear();
            m_ofItem.reserve(batch.size());
            for (const FeedItem *item : batch) {
                const QString &uid = FeedItemKeys::authorUid(*item);
                bool isNew = false;
                const int author = int(m_numbers.number(uid, isNew));
                if (isNew)
                    m_terms.push_back({interests.author(uid), audience.followingUids.contains(uid), false});
                m_ofItem.push_back(author);
                Terms &terms = m_terms[size_t(author)];
                if (liker && !terms.liked && item->isLiked(*liker))
                    terms.liked = true;
            }
        }

        int count() const { return int(m_terms.size()); }
        // The number of the author of the batch's item `index`.
        int of(size_t index) const { return m_ofItem[index]; }
        const Terms &terms(int author) const { return m_terms[size_t(author)]; }

    private:
        TextNumbers m_numbers;
        std::vector<int> m_ofItem;
        std::vector<Terms> m_terms;
    };

    RankedOrder::Items shown;
    RankedOrder::Items ranked;
    RankedOrder::Items fresh;
    RankedOrder::Items others;
    std::vector<bool> ownFresh; // by position in the loaded list
    Authors authors;
    std::vector<FeedDiversity::Spreader::Candidate> candidates;
    FeedDiversity::Spreader spreader;
};

FeedRanking::FeedRanking(Settings &defaults, const Clock &clock, UniformSource jitter)
    : m_defaults(&defaults), m_clock(&clock), m_jitter(std::move(jitter)), m_work(std::make_unique<Workspace>())
{
}

FeedRanking::FeedRanking(FeedRanking &&) noexcept = default;
FeedRanking &FeedRanking::operator=(FeedRanking &&) noexcept = default;
FeedRanking::~FeedRanking() = default;

bool FeedRanking::isVisible(const FeedItem &item, const FeedAudience &audience)
{
    const QString &author = FeedItemKeys::authorUid(item);
    if (item.isHiddenByModerator()) {
        const bool ownItem = audience.currentUserUid && *audience.currentUserUid == author;
        const bool moderates = audience.currentUserRole == UserRole::moderator
            || audience.currentUserRole == UserRole::admin;
        if (!ownItem && !moderates)
            return false;
    }
    if (audience.blockedUids.contains(author))
        return false;
    return !audience.selectedCategory || item.vehicleCategory() == *audience.selectedCategory;
}

RankedItems FeedRanking::videos(const QList<FeedItem> &items, const FeedAudience &audience)
{
    Workspace &work = *m_work;
    work.shown.clear();
    work.shown.reserve(size_t(items.size()));
    for (const FeedItem &item : items) {
        if (!item.isVideo() || !isVisible(item, audience))
            continue;
        if (audience.followingOnly && !audience.followingUids.contains(FeedItemKeys::authorUid(item)))
            continue;
        work.shown.push_back(&item);
    }
    m_videoOrder.apply(
        work.shown,
        [this, &audience](const RankedOrder::Items &batch, std::vector<qsizetype> &order) {
            recommendedOrder(batch, audience, order);
        },
        work.ranked);
    return rankedPositions(items, work.ranked);
}

RankedItems FeedRanking::posts(const QList<FeedItem> &items, const FeedAudience &audience)
{
    Workspace &work = *m_work;
    const qint64 nowMs = m_clock->nowMs();
    // Whether each loaded item is a fresh post of the rider's own, found in the list's order: the
    // ranked order visits the items at random, and a look at each item there would miss the caches.
    work.ownFresh.assign(size_t(items.size()), false);
    bool anyOwnFresh = false;
    work.shown.clear();
    work.shown.reserve(size_t(items.size()));
    for (const FeedItem &item : items) {
        if (!item.isPost() || !isVisible(item, audience))
            continue;
        work.shown.push_back(&item);
        if (audience.currentUserUid && FeedItemKeys::authorUid(item) == *audience.currentUserUid
            && ageMs(nowMs, item.createdAtEpochMillis()) < freshOwnPostMs) {
            work.ownFresh[size_t(&item - items.constData())] = true;
            anyOwnFresh = true;
        }
    }
    m_postOrder.apply(
        work.shown,
        [this, &audience](const RankedOrder::Items &batch, std::vector<qsizetype> &order) {
            postOrder(batch, audience, order);
        },
        work.ranked);
    if (!anyOwnFresh)
        return rankedPositions(items, work.ranked);

    work.fresh.clear();
    work.others.clear();
    work.others.reserve(work.ranked.size());
    for (const FeedItem *item : work.ranked)
        (work.ownFresh[size_t(item - items.constData())] ? work.fresh : work.others).push_back(item);
    std::stable_sort(work.fresh.begin(), work.fresh.end(), [](const FeedItem *a, const FeedItem *b) {
        return a->createdAtEpochMillis() > b->createdAtEpochMillis();
    });
    work.fresh.insert(work.fresh.end(), work.others.cbegin(), work.others.cend());
    return rankedPositions(items, work.fresh);
}

void FeedRanking::reset()
{
    m_videoOrder.clear();
    m_postOrder.clear();
}

void FeedRanking::recommendedOrder(const RankedOrder::Items &batch, const FeedAudience &audience,
                                   std::vector<qsizetype> &order)
{
    if (batch.size() < 2)
        return keepBatchOrder(batch.size(), order);

    Workspace &work = *m_work;
    PassInterests interests(*m_defaults, audience.currentUserUid);
    const qint64 nowMs = m_clock->nowMs();
    const QSet<QString> seen = interests.seen();
    work.authors.number(batch, interests, audience, audience.currentUserUid);

    work.candidates.clear();
    work.candidates.reserve(batch.size());
    for (size_t i = 0; i < batch.size(); ++i) {
        const FeedItem &item = *batch[i];
        const int author = work.authors.of(i);
        const Workspace::Authors::Terms &terms = work.authors.terms(author);
        const qint64 views = viewCountOf(item);
        double score = FeedScores::recency(FeedScores::videoRecencyWeight, nowMs, item.createdAtEpochMillis());
        score += FeedScores::videoEngagement(item.likeCount(), item.commentCount(), views);
        score += interests.category(item.vehicleCategory());
        score += terms.interest;
        if (terms.followed)
            score += FeedScores::videoFollowedWeight;
        if (terms.liked)
            score += FeedScores::likedAuthorWeight;
        const bool seenItem = !seen.isEmpty() && seen.contains(FeedItemKeys::id(item));
        if (seenItem)
            score += FeedScores::seenPenalty;
        score += FeedScores::jitterWeight * m_jitter();
        const bool discovery = item.isVideo() && views < 100 && !seenItem;
        work.candidates.push_back({qsizetype(i), author, comparableScore(score), discovery});
    }
    work.spreader.spread(work.candidates, work.authors.count(), order);
}

void FeedRanking::postOrder(const RankedOrder::Items &batch, const FeedAudience &audience, std::vector<qsizetype> &order)
{
    if (batch.size() < 2)
        return keepBatchOrder(batch.size(), order);

    Workspace &work = *m_work;
    PassInterests interests(*m_defaults, audience.currentUserUid);
    const qint64 nowMs = m_clock->nowMs();
    work.authors.number(batch, interests, audience, std::nullopt);

    work.candidates.clear();
    work.candidates.reserve(batch.size());
    for (size_t i = 0; i < batch.size(); ++i) {
        const FeedItem &item = *batch[i];
        const int author = work.authors.of(i);
        const Workspace::Authors::Terms &terms = work.authors.terms(author);
        double score = FeedScores::recency(FeedScores::postRecencyWeight, nowMs, item.createdAtEpochMillis());
        score += FeedScores::postEngagement(item.likeCount(), item.commentCount());
        score += interests.category(item.vehicleCategory());
        score += terms.interest;
        if (terms.followed)
            score += FeedScores::postFollowedWeight;
        score += FeedScores::jitterWeight * m_jitter();
        work.candidates.push_back({qsizetype(i), author, comparableScore(score), false});
    }
    work.spreader.orderWithRepeatPenalty(work.candidates, work.authors.count(), FeedScores::postRepeatPenalty, order);
}
