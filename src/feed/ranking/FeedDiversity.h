#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>
#include <vector>

// Spreads a scored list so that an author does not come back within three places, and so that every
// fifth place goes to a discovery element when one is allowed there. Among the allowed candidates
// the highest score wins; a tie keeps the element that came first in the input.
namespace FeedDiversity {

namespace detail {

// One element as the spreading sees it; `author` numbers the authors from 0, `index` is the element's
// position in the list being ordered.
struct Candidate
{
    qsizetype index;
    int author;
    double score;
    bool discovery;
};

// The remaining elements (all, or the discovery ones alone) best first, for finding the best one
// whose author was not among the last three places. The elements wait in one array in order, and a
// position walks it; an element passed because its author was recent stays reachable through its
// author's own list, and only the few authors passed over that way (at most the three recent ones)
// are checked before the walk goes on. An ordering thus takes one sort (by the digits of the scores,
// in linear time) and then steps that read the array in order, without a search tree or a heap over
// all authors: large batches stay in the caches.
// The arrays keep their capacity from one ordering to the next.
class BestFirst
{
public:
    // An element with what choosing it needs: the order compares `score` and then `index`. Sixteen
    // bytes, as the sort moves every entry several times and the walk reads them at random by author;
    // a batch's positions fit 32 bits (a phone holds no list of four billion items).
    struct Entry
    {
        double score;
        quint32 index;
        qint32 author;
    };

    // Takes the elements of `candidates` (each `index` its own position), or only the discovery ones.
    void reset(const std::vector<Candidate> &candidates, int authorCount, bool discoveryOnly);

    // The best element not `taken` whose author is not in `recent`; with `anyAuthor`, the best of
    // all; null when there is none. Valid until the next reset().
    const Entry *best(const std::array<int, 3> &recent, bool anyAuthor, const std::vector<bool> &taken);
    // The best element of `author` not `taken`, or null.
    const Entry *head(int author, const std::vector<bool> &taken);

private:
    static bool contains(const std::array<int, 3> &authors, int author);

    std::vector<Entry> m_sorted;   // every element, best first
    std::vector<Entry> m_buffer;   // where the sort moves them between its passes
    size_t m_at = 0;               // every element before it not taken has its author in m_passed
    std::vector<Entry> m_byAuthor; // the elements author by author, each author's best first
    std::vector<size_t> m_start;   // where each author's elements begin in m_byAuthor; one more at the end
    std::vector<size_t> m_next;    // each author's first element that may not be taken yet
    std::vector<int> m_passed;     // the authors with an element before m_at not taken
};

} // namespace detail

// Orders candidates and keeps its working arrays for the next ordering, so that a caller that orders
// again and again (the feed's ranking, once per load) allocates them once.
class Spreader
{
public:
    using Candidate = detail::Candidate;

    // Authors do not come back within three places, and every fifth place goes to the best discovery
    // candidate allowed there. `candidates[i].index` must be i and the authors 0 … authorCount − 1;
    // scores must be numbers. The order, as indices, replaces `order`.
    void spread(const std::vector<Candidate> &candidates, int authorCount, std::vector<qsizetype> &order);
    // By score, where a candidate whose author took the place just before competes with its score
    // minus `repeatPenalty`. Same requirements and result as spread().
    void orderWithRepeatPenalty(const std::vector<Candidate> &candidates, int authorCount, double repeatPenalty,
                                std::vector<qsizetype> &order);

private:
    detail::BestFirst m_all;
    detail::BestFirst m_discoveries;
    std::vector<bool> m_taken;
};

namespace detail {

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
    std::vector<detail::Candidate> candidates;
    const int authorCount = detail::describe(elements, author, score, discovery, candidates);
    std::vector<qsizetype> result;
    Spreader().spread(candidates, authorCount, result);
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
    const auto noDiscovery = [](const T &) { return false; };
    std::vector<detail::Candidate> candidates;
    const int authorCount = detail::describe(elements, author, score, noDiscovery, candidates);
    std::vector<qsizetype> result;
    Spreader().orderWithRepeatPenalty(candidates, authorCount, repeatPenalty, result);
    return result;
}

// The elements in that order.
template<typename T, typename AuthorFn, typename ScoreFn>
QList<T> orderWithRepeatPenalty(const QList<T> &elements, AuthorFn author, ScoreFn score, double repeatPenalty)
{
    return detail::elementsAt(elements, orderedPositionsWithRepeatPenalty(elements, author, score, repeatPenalty));
}

} // namespace FeedDiversity
