#include "FeedDiversity.h"

#include <algorithm>
#include <array>
#include <bit>
#include <tuple>
#include <utility>

namespace {

// The higher score first, then the earlier position: every choice among candidates uses this order.
template<typename A, typename B>
bool comesBefore(double scoreA, A indexA, double scoreB, B indexB)
{
    return std::tie(scoreB, indexA) < std::tie(scoreA, indexB);
}

// A score as an unsigned key in the opposite order: the higher score the smaller key, and 0 and −0,
// equal as scores, the same key. Scores are never NaN here.
quint64 descendingKey(double score)
{
    const quint64 bits = std::bit_cast<quint64>(score == 0.0 ? 0.0 : score);
    const quint64 ascending = (bits >> 63) != 0 ? ~bits : bits | (quint64(1) << 63);
    return ~ascending;
}

// Sorts `entries`, which are in the order of their indices, by descendingKey() of their score: a
// sort by digits of the key, least significant first, each pass keeping the order of equal digits,
// so equal scores stay in index order, as comesBefore() orders them. Linear in the batch and without
// the mispredicted comparisons of a comparison sort; a digit all entries share costs no pass.
template<typename Entry>
void sortByScoreThenIndex(std::vector<Entry> &entries, std::vector<Entry> &buffer)
{
    constexpr int digitBits = 11;
    constexpr size_t buckets = size_t(1) << digitBits;
    constexpr int passes = (64 + digitBits - 1) / digitBits;
    if (entries.size() < 2)
        return;
    std::vector<std::array<size_t, buckets>> counts(passes);
    for (auto &count : counts)
        count.fill(0);
    for (const Entry &entry : entries) {
        const quint64 key = descendingKey(entry.score);
        for (int pass = 0; pass < passes; ++pass)
            ++counts[size_t(pass)][(key >> (pass * digitBits)) & (buckets - 1)];
    }
    buffer.resize(entries.size());
    for (int pass = 0; pass < passes; ++pass) {
        std::array<size_t, buckets> &count = counts[size_t(pass)];
        const quint64 first = (descendingKey(entries.front().score) >> (pass * digitBits)) & (buckets - 1);
        if (count[first] == entries.size())
            continue;
        size_t start = 0;
        for (size_t &bucket : count)
            start += std::exchange(bucket, start);
        for (const Entry &entry : entries)
            buffer[count[(descendingKey(entry.score) >> (pass * digitBits)) & (buckets - 1)]++] = entry;
        entries.swap(buffer);
    }
}

} // namespace

namespace FeedDiversity {

namespace detail {

bool BestFirst::contains(const std::array<int, 3> &authors, int author)
{
    return std::find(authors.begin(), authors.end(), author) != authors.end();
}

void BestFirst::reset(const std::vector<Candidate> &candidates, int authorCount, bool discoveryOnly)
{
    m_sorted.clear();
    for (const Candidate &candidate : candidates) {
        if (!discoveryOnly || candidate.discovery)
            m_sorted.push_back({candidate.score, quint32(candidate.index), candidate.author});
    }
    sortByScoreThenIndex(m_sorted, m_buffer);
    m_at = 0;
    m_passed.clear();

    // Every author's elements in one array, author by author: taken from the sorted array in its
    // order, so each author's best comes first.
    const size_t authors = static_cast<size_t>(authorCount);
    m_start.assign(authors + 1, 0);
    for (const Entry &entry : m_sorted)
        ++m_start[static_cast<size_t>(entry.author) + 1];
    for (size_t author = 0; author < authors; ++author)
        m_start[author + 1] += m_start[author];
    m_byAuthor.resize(m_sorted.size());
    m_next.assign(m_start.begin(), m_start.end() - 1);
    for (const Entry &entry : m_sorted)
        m_byAuthor[m_next[static_cast<size_t>(entry.author)]++] = entry;
    m_next.assign(m_start.begin(), m_start.end() - 1);
}

const BestFirst::Entry *BestFirst::best(const std::array<int, 3> &recent, bool anyAuthor, const std::vector<bool> &taken)
{
    // The authors passed over come first: their best element lies before the walk's position, so it
    // is better than anything the walk has still to reach.
    const Entry *bestPassed = nullptr;
    for (size_t i = 0; i < m_passed.size();) {
        const int author = m_passed[i];
        const Entry *first = head(author, taken);
        if (!first || (m_at < m_sorted.size() && !comesBefore(first->score, first->index, m_sorted[m_at].score,
                                                               m_sorted[m_at].index))) {
            m_passed[i] = m_passed.back();
            m_passed.pop_back();
            continue;
        }
        if ((anyAuthor || !contains(recent, author))
            && (!bestPassed || comesBefore(first->score, first->index, bestPassed->score, bestPassed->index)))
            bestPassed = first;
        ++i;
    }
    if (bestPassed)
        return bestPassed;
    // Every author still passed over is a recent one: the walk goes on past their elements.
    for (; m_at < m_sorted.size(); ++m_at) {
        const Entry &entry = m_sorted[m_at];
        if (taken[static_cast<size_t>(entry.index)])
            continue;
        if (!anyAuthor && contains(recent, entry.author)) {
            if (std::find(m_passed.begin(), m_passed.end(), entry.author) == m_passed.end())
                m_passed.push_back(entry.author);
            continue;
        }
        return &entry;
    }
    return nullptr;
}

const BestFirst::Entry *BestFirst::head(int author, const std::vector<bool> &taken)
{
    const size_t slot = static_cast<size_t>(author);
    size_t &next = m_next[slot];
    while (next < m_start[slot + 1] && taken[static_cast<size_t>(m_byAuthor[next].index)])
        ++next;
    return next < m_start[slot + 1] ? &m_byAuthor[next] : nullptr;
}

} // namespace detail

void Spreader::spread(const std::vector<Candidate> &candidates, int authorCount, std::vector<qsizetype> &order)
{
    using Entry = detail::BestFirst::Entry;
    constexpr size_t discoveryEvery = 5;

    m_all.reset(candidates, authorCount, false);
    m_discoveries.reset(candidates, authorCount, true);
    m_taken.assign(candidates.size(), false);
    order.clear();
    order.reserve(candidates.size());
    std::array<int, 3> recent{-1, -1, -1}; // authors of the last three places; -1 for none
    for (size_t place = 0; place < candidates.size(); ++place) {
        const Entry *allowed = m_all.best(recent, false, m_taken);
        // When every remaining author was among the last three, every element competes again.
        const bool anyAuthor = !allowed;
        const Entry *chosen = anyAuthor ? m_all.best(recent, true, m_taken) : allowed;
        if (place % discoveryEvery == discoveryEvery - 1) {
            if (const Entry *found = m_discoveries.best(recent, anyAuthor, m_taken))
                chosen = found;
        }
        m_taken[static_cast<size_t>(chosen->index)] = true;
        order.push_back(qsizetype(chosen->index));
        recent[place % 3] = chosen->author;
    }
}

void Spreader::orderWithRepeatPenalty(const std::vector<Candidate> &candidates, int authorCount, double repeatPenalty,
                                      std::vector<qsizetype> &order)
{
    using Entry = detail::BestFirst::Entry;

    m_all.reset(candidates, authorCount, false);
    m_taken.assign(candidates.size(), false);
    order.clear();
    order.reserve(candidates.size());
    int last = -1;
    for (size_t place = 0; place < candidates.size(); ++place) {
        const Entry *chosen = m_all.best({last, -1, -1}, false, m_taken);
        if (last >= 0) {
            if (const Entry *again = m_all.head(last, m_taken)) {
                const double adjusted = again->score - repeatPenalty;
                if (!chosen || adjusted > chosen->score || (adjusted == chosen->score && again->index < chosen->index))
                    chosen = again;
            }
        }
        m_taken[static_cast<size_t>(chosen->index)] = true;
        order.push_back(qsizetype(chosen->index));
        last = chosen->author;
    }
}

} // namespace FeedDiversity
