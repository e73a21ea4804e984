#pragma once

#include "TextNumbers.h"

#include "data/records/FeedItem.h"

#include <QStringList>

#include <functional>
#include <vector>

// The placed ids of one ranked list, in their order. An id keeps its place once placed: later reads
// append the ids shown for the first time, in the order the ranking gives them. Items are handled by
// pointer into the caller's list: a read copies no item. Its working arrays outlive a read and clear(),
// so ranking a large list again neither allocates them nor touches fresh memory pages.
class RankedOrder
{
public:
    using Items = std::vector<const FeedItem *>;
    // Replaces `order` with the positions of `batch` in ranked order.
    using Ranking = std::function<void(const Items &batch, std::vector<qsizetype> &order)>;

    // Replaces `ordered` with `shown` in placed order; ids that are new are ranked by `rank` among
    // themselves and appended. When `shown` holds an id twice the first item counts.
    void apply(const Items &shown, const Ranking &rank, Items &ordered);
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

    // Kept between reads: placed items by place, new items with their entries, the ranking's order.
    Items m_atPlace;
    Items m_fresh;
    std::vector<size_t> m_freshEntries;
    std::vector<qsizetype> m_batchOrder;
};
