#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <tuple>
#include <type_traits>
#include <vector>

// Spreads a scored list so that an author does not come back within three places, and so that every
// fifth place goes to a discovery element when one is allowed there. Among the allowed candidates
// the highest score wins; a tie keeps the element that came first in the input.
namespace FeedDiversity {

namespace detail {

// One element as the spreading sees it; `author` numbers the authors in order of appearance.
struct Candidate
{
    qsizetype index;
    int author;
    double score;
    bool discovery;
};

// The better of two candidates comes first: the higher score, then the earlier input position.
struct Better
{
    const std::vector<Candidate> *candidates;
    bool operator()(qsizetype a, qsizetype b) const
    {
        const Candidate &x = (*candidates)[static_cast<size_t>(a)];
        const Candidate &y = (*candidates)[static_cast<size_t>(b)];
        return std::tie(y.score, x.index) < std::tie(x.score, y.index);
    }
};

// The best remaining element of every author, for all elements and for the discovery elements apart,
// in a binary heap of the authors ordered by their best element. Finding the best element whose author
// was not among the last three walks the heap's top best first and passes four authors at most, so a
// whole ordering takes O(n log n) rather than O(n²); the heap lives in arrays, not in tree nodes, so
// large batches stay in the caches.
class AuthorHeads
{
public:
    AuthorHeads(const std::vector<Candidate> &candidates, int authorCount, bool discoveryOnly)
        : m_better{&candidates}, m_candidates(&candidates), m_start(static_cast<size_t>(authorCount) + 1, 0),
          m_next(static_cast<size_t>(authorCount), 0), m_current(static_cast<size_t>(authorCount), none),
          m_place(static_cast<size_t>(authorCount), none)
    {
        // Every author's elements in one array, author by author, each author's best first.
        for (const Candidate &candidate : candidates) {
            if (!discoveryOnly || candidate.discovery)
                ++m_start[static_cast<size_t>(candidate.author) + 1];
        }
        for (size_t author = 0; author < static_cast<size_t>(authorCount); ++author)
            m_start[author + 1] += m_start[author];
        m_elements.resize(m_start.back());
        std::vector<size_t> filled(m_start.begin(), m_start.end() - 1);
        for (const Candidate &candidate : candidates) {
            if (!discoveryOnly || candidate.discovery)
                m_elements[filled[static_cast<size_t>(candidate.author)]++] = candidate.index;
        }
        m_heap.reserve(static_cast<size_t>(authorCount));
        for (size_t author = 0; author < static_cast<size_t>(authorCount); ++author) {
            std::sort(m_elements.begin() + qsizetype(m_start[author]), m_elements.begin() + qsizetype(m_start[author + 1]),
                      m_better);
            m_next[author] = m_start[author];
            advance(static_cast<int>(author), {});
        }
    }

    // The best element whose author is not in `recent`; with `anyAuthor`, the best of all.
    std::optional<qsizetype> best(const std::array<int, 3> &recent, bool anyAuthor) const
    {
        // The heap's places still to look at, best first: a place's element is better than its
        // children's, so the next best is always among the children of the places passed.
        std::array<size_t, 8> open{};
        size_t openCount = m_heap.empty() ? 0 : 1;
        while (openCount > 0) {
            size_t pick = 0;
            for (size_t i = 1; i < openCount; ++i) {
                if (m_heap[open[i]].before(m_heap[open[pick]]))
                    pick = i;
            }
            const size_t place = open[pick];
            open[pick] = open[--openCount];
            const Head &head = m_heap[place];
            if (anyAuthor || std::find(recent.begin(), recent.end(), head.author) == recent.end())
                return head.element;
            for (size_t child = 2 * place + 1; child <= 2 * place + 2 && child < m_heap.size(); ++child)
                open[openCount++] = child;
        }
        return std::nullopt;
    }

    // The best remaining element of `author`, if any.
    std::optional<qsizetype> head(int author) const
    {
        const qsizetype element = m_current[static_cast<size_t>(author)];
        return element == none ? std::nullopt : std::optional<qsizetype>(element);
    }

    // `author`'s element was taken: its next remaining element becomes its head.
    void advance(int author, const std::vector<bool> &taken)
    {
        const size_t slot = static_cast<size_t>(author);
        size_t &next = m_next[slot];
        while (next < m_start[slot + 1] && !taken.empty() && taken[static_cast<size_t>(m_elements[next])])
            ++next;
        const bool hadHead = m_current[slot] != none;
        if (next == m_start[slot + 1]) {
            m_current[slot] = none;
            if (hadHead)
                removeAt(static_cast<size_t>(m_place[slot]));
            return;
        }
        const qsizetype element = m_elements[next];
        m_current[slot] = element;
        const Head head{(*m_candidates)[static_cast<size_t>(element)].score, element, author};
        if (!hadHead) {
            m_heap.push_back(head);
            m_place[slot] = qsizetype(m_heap.size() - 1);
            siftUp(m_heap.size() - 1);
        } else {
            // An author's elements only get worse.
            const size_t place = static_cast<size_t>(m_place[slot]);
            m_heap[place] = head;
            siftDown(place);
        }
    }

private:
    static constexpr qsizetype none = -1;

    // An author's best remaining element with its score, so that the heap compares within itself.
    struct Head
    {
        double score;
        qsizetype element;
        int author;
        // The order of Better.
        bool before(const Head &other) const
        {
            return std::tie(other.score, element) < std::tie(score, other.element);
        }
    };

    void swapPlaces(size_t a, size_t b)
    {
        std::swap(m_heap[a], m_heap[b]);
        m_place[static_cast<size_t>(m_heap[a].author)] = qsizetype(a);
        m_place[static_cast<size_t>(m_heap[b].author)] = qsizetype(b);
    }

    void siftUp(size_t place)
    {
        while (place > 0) {
            const size_t parent = (place - 1) / 2;
            if (!m_heap[place].before(m_heap[parent]))
                return;
            swapPlaces(place, parent);
            place = parent;
        }
    }

    void siftDown(size_t place)
    {
        for (;;) {
            size_t best = place;
            for (size_t child = 2 * place + 1; child <= 2 * place + 2 && child < m_heap.size(); ++child) {
                if (m_heap[child].before(m_heap[best]))
                    best = child;
            }
            if (best == place)
                return;
            swapPlaces(place, best);
            place = best;
        }
    }

    void removeAt(size_t place)
    {
        const size_t last = m_heap.size() - 1;
        m_place[static_cast<size_t>(m_heap[place].author)] = none;
        if (place != last) {
            m_heap[place] = m_heap[last];
            m_place[static_cast<size_t>(m_heap[place].author)] = qsizetype(place);
        }
        m_heap.pop_back();
        if (place < m_heap.size()) {
            const size_t moved = static_cast<size_t>(m_heap[place].author);
            siftUp(place);
            siftDown(static_cast<size_t>(m_place[moved]));
        }
    }

    Better m_better;
    const std::vector<Candidate> *m_candidates;
    std::vector<qsizetype> m_elements;  // every author's elements, best first
    std::vector<size_t> m_start;        // where each author's elements begin in m_elements; one more at the end
    std::vector<size_t> m_next;         // each author's first element not yet passed
    std::vector<qsizetype> m_current;   // each author's head, or none
    std::vector<Head> m_heap;           // the heads of the authors that have one, the best first
    std::vector<qsizetype> m_place;     // each author's place in m_heap, or none
};

// Asks the three functions once per element and numbers the authors; returns the author count.
template<typename T, typename AuthorFn, typename ScoreFn, typename DiscoveryFn>
int describe(const QList<T> &elements, AuthorFn &author, ScoreFn &score, DiscoveryFn &discovery,
             std::vector<Candidate> &candidates)
{
    candidates.reserve(static_cast<size_t>(elements.size()));
    QHash<std::decay_t<std::invoke_result_t<AuthorFn &, const T &>>, int> authorNumbers;
    for (qsizetype i = 0; i < elements.size(); ++i) {
        const T &element = elements.at(i);
        const auto name = author(element);
        auto known = authorNumbers.constFind(name);
        if (known == authorNumbers.constEnd())
            known = authorNumbers.insert(name, static_cast<int>(authorNumbers.size()));
        const double value = static_cast<double>(score(element));
        candidates.push_back({i, *known, std::isnan(value) ? -std::numeric_limits<double>::infinity() : value,
                              static_cast<bool>(discovery(element))});
    }
    return static_cast<int>(authorNumbers.size());
}

template<typename T>
QList<T> elementsAt(const QList<T> &elements, const std::vector<qsizetype> &positions)
{
    QList<T> result;
    result.reserve(qsizetype(positions.size()));
    for (const qsizetype position : positions)
        result.append(elements.at(position));
    return result;
}

} // namespace detail

// `author(element)` gives a text (or any other key QHash takes), `score(element)` a double,
// `discovery(element)` a bool; each is asked once per element. A score that is not a number counts as the lowest.
// The order as positions into `elements`.
template<typename T, typename AuthorFn, typename ScoreFn, typename DiscoveryFn>
std::vector<qsizetype> orderedPositions(const QList<T> &elements, AuthorFn author, ScoreFn score, DiscoveryFn discovery)
{
    using detail::Candidate;
    constexpr int discoveryEvery = 5;

    std::vector<Candidate> candidates;
    const int authorCount = detail::describe(elements, author, score, discovery, candidates);
    detail::AuthorHeads all(candidates, authorCount, false);
    detail::AuthorHeads discoveries(candidates, authorCount, true);
    std::vector<bool> taken(candidates.size(), false);

    std::vector<qsizetype> result;
    result.reserve(candidates.size());
    std::array<int, 3> recent{-1, -1, -1}; // authors of the last three places; -1 for none
    for (qsizetype place = 0; place < elements.size(); ++place) {
        const std::optional<qsizetype> allowed = all.best(recent, false);
        // When every remaining author was among the last three, every element competes again.
        const bool anyAuthor = !allowed;
        qsizetype chosen = anyAuthor ? *all.best(recent, true) : *allowed;
        if (place % discoveryEvery == discoveryEvery - 1) {
            if (const std::optional<qsizetype> found = discoveries.best(recent, anyAuthor))
                chosen = *found;
        }
        const Candidate &taking = candidates[static_cast<size_t>(chosen)];
        taken[static_cast<size_t>(chosen)] = true;
        all.advance(taking.author, taken);
        discoveries.advance(taking.author, taken);
        result.push_back(taking.index);
        recent[static_cast<size_t>(place % 3)] = taking.author;
    }
    return result;
}

// The elements in that order.
template<typename T, typename AuthorFn, typename ScoreFn, typename DiscoveryFn>
QList<T> order(const QList<T> &elements, AuthorFn author, ScoreFn score, DiscoveryFn discovery)
{
    return detail::elementsAt(elements, orderedPositions(elements, author, score, discovery));
}

// Orders by score, where an element whose author took the place just before competes with its
// score minus `repeatPenalty`; a tie keeps the element that came first in the input. Two elements
// of one author follow each other only when the second is still ahead after the penalty.
// The order as positions into `elements`.
template<typename T, typename AuthorFn, typename ScoreFn>
std::vector<qsizetype> orderedPositionsWithRepeatPenalty(const QList<T> &elements, AuthorFn author, ScoreFn score,
                                                         double repeatPenalty)
{
    using detail::Candidate;
    const auto noDiscovery = [](const T &) { return false; };
    std::vector<Candidate> candidates;
    const int authorCount = detail::describe(elements, author, score, noDiscovery, candidates);
    detail::AuthorHeads all(candidates, authorCount, false);
    std::vector<bool> taken(candidates.size(), false);

    std::vector<qsizetype> result;
    result.reserve(candidates.size());
    int last = -1;
    for (qsizetype place = 0; place < elements.size(); ++place) {
        const std::array<int, 3> justPlaced{last, -1, -1};
        std::optional<qsizetype> chosen = all.best(justPlaced, false);
        if (last >= 0) {
            if (const std::optional<qsizetype> repeat = all.head(last)) {
                const Candidate &again = candidates[static_cast<size_t>(*repeat)];
                const double adjusted = again.score - repeatPenalty;
                if (!chosen)
                    chosen = repeat;
                else if (const Candidate &other = candidates[static_cast<size_t>(*chosen)];
                         adjusted > other.score || (adjusted == other.score && again.index < other.index))
                    chosen = repeat;
            }
        }
        const Candidate &taking = candidates[static_cast<size_t>(*chosen)];
        taken[static_cast<size_t>(*chosen)] = true;
        all.advance(taking.author, taken);
        result.push_back(taking.index);
        last = taking.author;
    }
    return result;
}

// The elements in that order.
template<typename T, typename AuthorFn, typename ScoreFn>
QList<T> orderWithRepeatPenalty(const QList<T> &elements, AuthorFn author, ScoreFn score, double repeatPenalty)
{
    return detail::elementsAt(elements, orderedPositionsWithRepeatPenalty(elements, author, score, repeatPenalty));
}

} // namespace FeedDiversity
