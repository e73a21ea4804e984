#pragma once

#include "TextNumbers.h"

#include <QStringList>
#include <QStringView>

#include <functional>
#include <vector>

// The placed ids of one ranked list, in their order. An id keeps its place once placed: later reads
// append the ids shown for the first time, in the order the ranking gives them. A read hands in the
// shown items' ids and gets indices into them back: it copies no item and reads none. Its working arrays outlive a read and clear(), so ranking a large list again neither
// allocates them nor touches fresh memory pages.
class RankedOrder
{
public:
    // A shown item's id, which must stay valid during apply(), and its TextNumbers::hashOf() as
    // apply() finds it (for other look-ups of the same id by the caller).
    struct Key
    {
        QStringView id;
        size_t hash = 0;
    };
    using Indices = std::vector<qsizetype>;
    // Replaces `order` with the positions in `batch` (indices into the shown keys) in ranked order.
    using Ranking = std::function<void(const Indices &batch, Indices &order)>;

    // Replaces `ordered` with the indices of `shown` in placed order; ids that are new are ranked by
    // `rank` among themselves and appended. When `shown` holds an id twice the first counts.
    void apply(std::vector<Key> &shown, const Ranking &rank, Indices &ordered);
    void clear();

    // The placed ids in their order. Made when asked for, from the ids kept for the look-ups: a read
    // adds no text of its own.
    const QStringList &ids() const;

private:
    static constexpr qsizetype waiting = -1;

    // By place: the entry of the id placed there.
    std::vector<size_t> m_placed;
    // The ids of m_placed's first places, as last asked for (grown on the next ids()).
    mutable QStringList m_ids;
    // Every id seen since the last clear(), numbered: the id's entry.
    TextNumbers m_entries;
    // By entry: the id's place, or `waiting` until it is ranked.
    std::vector<qsizetype> m_placeOf;
    // By entry: the read that last saw the id, to keep the first item of an id shown twice.
    std::vector<quint64> m_lastRead;
    quint64 m_read = 0;

    // Kept between reads: the shown index at each place (−1 for none), new items' shown indices with
    // their entries, the ranking's order.
    Indices m_atPlace;
    Indices m_fresh;
    std::vector<size_t> m_freshEntries;
    Indices m_batchOrder;
};
