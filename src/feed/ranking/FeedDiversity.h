#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <tuple>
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

// The best remaining element of every author, in one ordered set, for all elements and for the
// discovery elements apart. Finding the best element whose author was not among the last three
// looks at four entries at most, so a whole ordering takes O(n log n) rather than O(n²).
class AuthorHeads
{
public:
    AuthorHeads(const std::vector<Candidate> &candidates, int authorCount, bool discoveryOnly)
        : m_candidates(&candidates), m_heads(Better{&candidates}), m_byAuthor(static_cast<size_t>(authorCount)),
          m_next(static_cast<size_t>(authorCount), 0), m_current(static_cast<size_t>(authorCount))
    {
        for (const Candidate &candidate : candidates) {
            if (!discoveryOnly || candidate.discovery)
                m_byAuthor[static_cast<size_t>(candidate.author)].push_back(candidate.index);
        }
        for (size_t author = 0; author < m_byAuthor.size(); ++author) {
            std::sort(m_byAuthor[author].begin(), m_byAuthor[author].end(), Better{&candidates});
            advance(static_cast<int>(author), {});
        }
    }

    // The best element whose author is not in `recent`; with `anyAuthor`, the best of all.
    std::optional<qsizetype> best(const std::array<int, 3> &recent, bool anyAuthor) const
    {
        for (qsizetype index : m_heads) {
            const int author = (*m_candidates)[static_cast<size_t>(index)].author;
            if (anyAuthor || std::find(recent.begin(), recent.end(), author) == recent.end())
                return index;
        }
        return std::nullopt;
    }

    // The best remaining element of `author`, if any.
    std::optional<qsizetype> head(int author) const { return m_current[static_cast<size_t>(author)]; }

    // `author`'s element was taken: its next remaining element becomes its head.
    void advance(int author, const std::vector<bool> &taken)
    {
        const size_t slot = static_cast<size_t>(author);
        if (m_current[slot])
            m_heads.erase(*m_current[slot]);
        m_current[slot].reset();
        const std::vector<qsizetype> &elements = m_byAuthor[slot];
        size_t &next = m_next[slot];
        while (next < elements.size() && !taken.empty() && taken[static_cast<size_t>(elements[next])])
            ++next;
        if (next < elements.size()) {
            m_current[slot] = elements[next];
            m_heads.insert(elements[next]);
        }
    }

private:
    const std::vector<Candidate> *m_candidates;
    std::set<qsizetype, Better> m_heads;
    std::vector<std::vector<qsizetype>> m_byAuthor;
    std::vector<size_t> m_next;
    std::vector<std::optional<qsizetype>> m_current;
};

// Asks the three functions once per element and numbers the authors; returns the author count.
template<typename T, typename AuthorFn, typename ScoreFn, typename DiscoveryFn>
int describe(const QList<T> &elements, AuthorFn &author, ScoreFn &score, DiscoveryFn &discovery,
             std::vector<Candidate> &candidates)
{
    candidates.reserve(static_cast<size_t>(elements.size()));
    QHash<QString, int> authorNumbers;
    for (qsizetype i = 0; i < elements.size(); ++i) {
        const T &element = elements.at(i);
        const QString name = author(element);
        auto known = authorNumbers.constFind(name);
        if (known == authorNumbers.constEnd())
            known = authorNumbers.insert(name, static_cast<int>(authorNumbers.size()));
        const double value = static_cast<double>(score(element));
        candidates.push_back({i, *known, std::isnan(value) ? -std::numeric_limits<double>::infinity() : value,
                              static_cast<bool>(discovery(element))});
    }
    return static_cast<int>(authorNumbers.size());
}

} // namespace detail

// `author(element)` gives a text, `score(element)` a double, `discovery(element)` a bool; each is
// asked once per element. A score that is not a number counts as the lowest.
template<typename T, typename AuthorFn, typename ScoreFn, typename DiscoveryFn>
QList<T> order(const QList<T> &elements, AuthorFn author, ScoreFn score, DiscoveryFn discovery)
{
    using detail::Candidate;
    constexpr int discoveryEvery = 5;

    std::vector<Candidate> candidates;
    const int authorCount = detail::describe(elements, author, score, discovery, candidates);
    detail::AuthorHeads all(candidates, authorCount, false);
    detail::AuthorHeads discoveries(candidates, authorCount, true);
    std::vector<bool> taken(candidates.size(), false);

    QList<T> result;
    result.reserve(elements.size());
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
        result.append(elements.at(taking.index));
        recent[static_cast<size_t>(place % 3)] = taking.author;
    }
    return result;
}

// Orders by score, where an element whose author took the place just before competes with its
// score minus `repeatPenalty`; a tie keeps the element that came first in the input. Two elements
// of one author follow each other only when the second is still ahead after the penalty.
template<typename T, typename AuthorFn, typename ScoreFn>
QList<T> orderWithRepeatPenalty(const QList<T> &elements, AuthorFn author, ScoreFn score, double repeatPenalty)
{
    using detail::Candidate;
    const auto noDiscovery = [](const T &) { return false; };
    std::vector<Candidate> candidates;
    const int authorCount = detail::describe(elements, author, score, noDiscovery, candidates);
    detail::AuthorHeads all(candidates, authorCount, false);
    std::vector<bool> taken(candidates.size(), false);

    QList<T> result;
    result.reserve(elements.size());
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
        result.append(elements.at(taking.index));
        last = taking.author;
    }
    return result;
}

} // namespace FeedDiversity
