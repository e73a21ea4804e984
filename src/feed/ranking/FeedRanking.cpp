#include "FeedRanking.h"

#include "FeedDiversity.h"
#include "FeedItemKeys.h"
#include "FeedScores.h"
#include "InterestStore.h"
#include "ModeratorHiding.h"
#include "TextNumbers.h"

#include "core/Clock.h"
#include "device/Settings.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// How many authors ahead the stored text a look-up of the author table compares is fetched; its slot
// is fetched twice as far ahead (see RankedOrder's id table).
constexpr size_t authorLookAhead = 8;

void keepBatchOrder(size_t count, RankedOrder::Indices &order)
{
    order.resize(count);
    for (size_t i = 0; i < count; ++i)
        order[i] = qsizetype(i);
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
        for (const QString &key : defaults.keys(prefix)) {
            bool isNew = false;
            m_storedAuthors.number(QStringView(key).mid(prefix.size()), isNew);
        }
        m_authors.resize(size_t(m_storedAuthors.size()));
    }

    double category(VehicleCategory category)
    {
        std::optional<double> &known = m_categories[size_t(category)];
        if (!known)
            known = FeedScores::interest(m_store.categoryInterest(m_rider, category));
        return *known;
    }

    // The interest in the author `uid`, whose TextNumbers::hashOf() is `hash`.
    double author(QStringView uid, size_t hash)
    {
        const qsizetype stored = m_storedAuthors.find(uid, hash);
        if (stored < 0)
            return 0.0;
        std::optional<double> &known = m_authors[size_t(stored)];
        if (!known)
            known = FeedScores::interest(m_store.authorInterest(m_rider, uid.toString()));
        return *known;
    }

    QSet<QString> seen() const { return m_store.seenSet(m_rider); }

private:
    const InterestStore m_store;
    const QString m_rider;
    std::array<std::optional<double>, VehicleCategory::other + 1> m_categories;
    // The authors with a stored interest, in a table of the same hash as the batch's authors: an
    // author is hashed once for every look-up of a pass.
    TextNumbers m_storedAuthors;
    std::vector<std::optional<double>> m_authors; // by number in m_storedAuthors, once read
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
    // What the ranking needs of one shown item, gathered in the one pass over the loaded list: the
    // passes after it read these small records in order, not the items (hundreds of bytes each,
    // tens of megabytes for a large list), and compare no text of an item but through the view.
    struct Shown
    {
        QStringView author;
        qint64 createdAtMs;
        qint64 likeCount;
        qint64 commentCount;
        qint64 viewCount; // 0 for posts
        VehicleCategory category;
        bool likedByRider; // videos only
        bool ownFresh;     // posts only: a post of the rider's own, younger than freshOwnPostMs
    };

    // The authors of one batch, numbered in order of appearance, with what every item of an author shares:
    // the stored interest, whether the rider follows them and whether the rider liked one of their items in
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

        void number(const RankedOrder::Indices &batch, const std::vector<Shown> &shown, PassInterests &interests,
                    const FeedAudience &audience)
        {
            m_numbers.clear();
            m_terms.clear();
            m_followed.clear();
            for (const QString &uid : audience.followingUids) {
                bool isNew = false;
                m_followed.number(uid, isNew);
            }
            m_ofItem.clear();
            m_ofItem.reserve(batch.size());
            // Fetched, hashed and their slots fetched a few look-ups ahead, as RankedOrder does with the
            // ids, and the stored text a look-up compares fetched half way, once the slot is there: most
            // authors come again, and their first item lies far back in the list.
            m_hashes.resize(batch.size());
            for (size_t i = 0; i < std::min(2 * authorLookAhead, batch.size()); ++i)
                m_hashes[i] = TextNumbers::hashOf(shown[size_t(batch[i])].author);
            for (size_t i = 0; i < batch.size(); ++i) {
                if (i + 3 * authorLookAhead < batch.size())
                    __builtin_prefetch(shown[size_t(batch[i + 3 * authorLookAhead])].author.utf16());
                if (i + 2 * authorLookAhead < batch.size()) {
                    const size_t ahead = i + 2 * authorLookAhead;
                    m_hashes[ahead] = TextNumbers::hashOf(shown[size_t(batch[ahead])].author);
                    m_numbers.prefetch(m_hashes[ahead]);
                }
                if (i + authorLookAhead < batch.size())
                    m_numbers.prefetchText(m_hashes[i + authorLookAhead]);
                const Shown &item = shown[size_t(batch[i])];
                bool isNew = false;
                const int author = int(m_numbers.number(item.author, m_hashes[i], isNew));
                if (isNew) {
                    const size_t hash = m_hashes[i];
                    m_terms.push_back({interests.author(item.author, hash), m_followed.find(item.author, hash) >= 0, false});
                }
                m_ofItem.push_back(author);
                if (item.likedByRider)
                    m_terms[size_t(author)].liked = true;
            }
        }

        int count() const { return int(m_terms.size()); }
        // The number of the author of the batch's item `index`.
        int of(size_t index) const { return m_ofItem[index]; }
        const Terms &terms(int author) const { return m_terms[size_t(author)]; }

    private:
        TextNumbers m_numbers;
        TextNumbers m_followed; // the followed uids, for look-ups by the hash of m_numbers
        std::vector<size_t> m_hashes; // by batch position
        std::vector<int> m_ofItem;
        std::vector<Terms> m_terms;
    };

    // Starts a read of a list of `count` items.
    void clearShown(qsizetype count)
    {
        keys.clear();
        keys.reserve(size_t(count));
        shown.clear();
        shown.reserve(size_t(count));
        listPositions.clear();
        listPositions.reserve(size_t(count));
    }

    template<typename Record>
    void addShown(const FeedItem *list, const FeedItem &item, const Record &record, qint64 viewCount, bool likedByRider,
                  bool ownFresh)
    {
        keys.push_back({record.id});
        listPositions.push_back(&item - list);
        shown.push_back({record.authorUid, record.createdAtEpochMillis, record.likeCount, record.commentCount,
                         viewCount, record.vehicleCategory, likedByRider, ownFresh});
    }

    // `ranked` (indices into `shown`) as positions into `items`, sharing `items` rather than copying it.
    RankedItems positions(const QList<FeedItem> &items, const RankedOrder::Indices &ranked) const
    {
        std::vector<qsizetype> result;
        result.reserve(ranked.size());
        for (const qsizetype index : ranked)
            result.push_back(listPositions[size_t(index)]);
        return RankedItems(items, std::move(result));
    }

    // By shown index: the id of each shown item, what the ranking needs of it and its position in the list.
    std::vector<RankedOrder::Key> keys;
    std::vector<Shown> shown;
    // Apart from `shown`: the result reads them in ranked order, at random.
    std::vector<qsizetype> listPositions;
    RankedOrder::Indices ranked;
    RankedOrder::Indices fresh;
    RankedOrder::Indices others;
    Authors authors;
    TextNumbers seen;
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
    if (isHiddenFrom(item, audience.currentUserUid, audience.currentUserRole))
        return false;
    if (audience.blockedUids.contains(author))
        return false;
    return !audience.selectedCategory || item.vehicleCategory() == *audience.selectedCategory;
}

RankedItems FeedRanking::videos(const QList<FeedItem> &items, const FeedAudience &audience)
{
    Workspace &work = *m_work;
    work.clearShown(items.size());
    for (const FeedItem &item : items) {
        const ShortVideo *video = item.asVideo();
        if (!video || !isVisible(item, audience))
            continue;
        if (audience.followingOnly && !audience.followingUids.contains(video->authorUid))
            continue;
        const bool liked = audience.currentUserUid && video->likedUids.contains(*audience.currentUserUid);
        work.addShown(items.constData(), item, *video, video->viewCount, liked, false);
    }
    m_videoOrder.apply(
        work.keys,
        [this, &audience, &work](const RankedOrder::Indices &batch, RankedOrder::Indices &order) {
            recommendedOrder(batch, audience, order);
            if (m_leadingVideoId.isEmpty())
                return;
            const auto leading = std::find_if(order.begin(), order.end(), [&](qsizetype position) {
                return work.keys[size_t(batch[size_t(position)])].id == m_leadingVideoId;
            });
            if (leading != order.end())
                std::rotate(order.begin(), leading, leading + 1);
            m_leadingVideoId.clear();
        },
        work.ranked);
    return work.positions(items, work.ranked);
}

RankedItems FeedRanking::posts(const QList<FeedItem> &items, const FeedAudience &audience)
{
    Workspace &work = *m_work;
    const qint64 nowMs = m_clock->nowMs();
    work.clearShown(items.size());
    bool anyOwnFresh = false;
    for (const FeedItem &item : items) {
        const Post *post = item.asPost();
        if (!post || !isVisible(item, audience))
            continue;
        const bool ownFresh = audience.currentUserUid && post->authorUid == *audience.currentUserUid
            && ageMs(nowMs, post->createdAtEpochMillis) < freshOwnPostMs;
        anyOwnFresh = anyOwnFresh || ownFresh;
        work.addShown(items.constData(), item, *post, 0, false, ownFresh);
    }
    m_postOrder.apply(
        work.keys,
        [this, &audience](const RankedOrder::Indices &batch, RankedOrder::Indices &order) {
            postOrder(batch, audience, order);
        },
        work.ranked);
    if (!anyOwnFresh)
        return work.positions(items, work.ranked);

    work.fresh.clear();
    work.others.clear();
    work.others.reserve(work.ranked.size());
    for (const qsizetype index : work.ranked)
        (work.shown[size_t(index)].ownFresh ? work.fresh : work.others).push_back(index);
    std::stable_sort(work.fresh.begin(), work.fresh.end(), [&work](qsizetype a, qsizetype b) {
        return work.shown[size_t(a)].createdAtMs > work.shown[size_t(b)].createdAtMs;
    });
    work.fresh.insert(work.fresh.end(), work.others.cbegin(), work.others.cend());
    return work.positions(items, work.fresh);
}

void FeedRanking::reset(const QString &leadingVideoId)
{
    m_leadingVideoId = leadingVideoId;
    m_videoOrder.clear();
    m_postOrder.clear();
}

void FeedRanking::recommendedOrder(const RankedOrder::Indices &batch, const FeedAudience &audience,
                                   RankedOrder::Indices &order)
{
    if (batch.size() < 2)
        return keepBatchOrder(batch.size(), order);

    Workspace &work = *m_work;
    PassInterests interests(*m_defaults, audience.currentUserUid);
    const qint64 nowMs = m_clock->nowMs();
    // The seen ids in a table of the same hash as the shown ids': each item's id is hashed once.
    work.seen.clear();
    for (const QString &id : interests.seen()) {
        bool isNew = false;
        work.seen.number(id, isNew);
    }
    work.authors.number(batch, work.shown, interests, audience);

    work.candidates.clear();
    work.candidates.reserve(batch.size());
    for (size_t i = 0; i < batch.size(); ++i) {
        const Workspace::Shown &item = work.shown[size_t(batch[i])];
        const int author = work.authors.of(i);
        const Workspace::Authors::Terms &terms = work.authors.terms(author);
        double score = FeedScores::recency(FeedScores::videoRecencyWeight, nowMs, item.createdAtMs);
        score += FeedScores::videoEngagement(item.likeCount, item.commentCount, item.viewCount);
        score += interests.category(item.category);
        score += terms.interest;
        if (terms.followed)
            score += FeedScores::videoFollowedWeight;
        if (terms.liked)
            score += FeedScores::likedAuthorWeight;
        const RankedOrder::Key &key = work.keys[size_t(batch[i])];
        const bool seenItem = work.seen.size() > 0 && work.seen.find(key.id, key.hash) >= 0;
        if (seenItem)
            score += FeedScores::seenPenalty;
        score += FeedScores::jitterWeight * m_jitter();
        const bool discovery = item.viewCount < 100 && !seenItem;
        work.candidates.push_back({qsizetype(i), author, comparableScore(score), discovery});
    }
    work.spreader.spread(work.candidates, work.authors.count(), order);
}

void FeedRanking::postOrder(const RankedOrder::Indices &batch, const FeedAudience &audience, RankedOrder::Indices &order)
{
    if (batch.size() < 2)
        return keepBatchOrder(batch.size(), order);

    Workspace &work = *m_work;
    PassInterests interests(*m_defaults, audience.currentUserUid);
    const qint64 nowMs = m_clock->nowMs();
    work.authors.number(batch, work.shown, interests, audience);

    work.candidates.clear();
    work.candidates.reserve(batch.size());
    for (size_t i = 0; i < batch.size(); ++i) {
        const Workspace::Shown &item = work.shown[size_t(batch[i])];
        const int author = work.authors.of(i);
        const Workspace::Authors::Terms &terms = work.authors.terms(author);
        double score = FeedScores::recency(FeedScores::postRecencyWeight, nowMs, item.createdAtMs);
        score += FeedScores::postEngagement(item.likeCount, item.commentCount);
        score += interests.category(item.category);
        score += terms.interest;
        if (terms.followed)
            score += FeedScores::postFollowedWeight;
        score += FeedScores::jitterWeight * m_jitter();
        work.candidates.push_back({qsizetype(i), author, comparableScore(score), false});
    }
    work.spreader.orderWithRepeatPenalty(work.candidates, work.authors.count(), FeedScores::postRepeatPenalty, order);
}
