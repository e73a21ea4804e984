#pragma once

#include "data/records/FeedItem.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <vector>

// The placed ids of one ranked list, in their order. An id keeps its place once placed: later reads
// append the ids shown for the first time, in the order the ranking gives them. Items are handled by
// pointer into the caller's list: a read copies no item.
class RankedOrder
{
public:
    using Items = std::vector<const FeedItem *>;
    // The positions of `batch` in ranked order.
    using Ranking = std::function<std::vector<qsizetype>(const Items &batch)>;

    // `shown` in placed order; ids that are new are ranked by `rank` among themselves and appended.
    // When `shown` holds an id twice the first item counts.
    Items apply(const Items &shown, const Ranking &rank);
    void clear();

    const QStringList &ids() const { return m_ids; }

private:
    static constexpr qsizetype waiting = -1;

    QStringList m_ids;
    // Every id seen since the last clear(), with its entry's number plus one (0: none yet).
    QHash<QString, qsizetype> m_entries;
    // By entry: the id's index in m_ids, or `waiting` until it is ranked.
    std::vector<qsizetype> m_placeOf;
    // By entry: the read that last saw the id, to keep the first item of an id shown twice.
    std::vector<quint64> m_lastRead;
    quint64 m_read = 0;
};
