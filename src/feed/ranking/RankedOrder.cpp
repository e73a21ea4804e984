#include "RankedOrder.h"

#include "FeedItemKeys.h"

void RankedOrder::apply(const Items &shown, const Ranking &rank, Items &ordered)
{
    ++m_read;
    // Placed items at their places; new ones in the order shown. One look-up per item: it finds the
    // id's entry or makes one, and the entry tells a repeat within this read.
    m_atPlace.assign(m_placed.size(), nullptr);
    m_fresh.clear();
    m_freshEntries.clear();
    for (const FeedItem *item : shown) {
        bool isNew = false;
        const size_t entry = size_t(m_entries.number(FeedItemKeys::id(*item), isNew));
        if (isNew) {
            m_placeOf.push_back(waiting);
            m_lastRead.push_back(0);
        }
        if (m_lastRead[entry] == m_read)
            continue; // the first item of an id counts
        m_lastRead[entry] = m_read;
        const qsizetype place = m_placeOf[entry];
        if (place == waiting) {
            m_fresh.push_back(item);
            m_freshEntries.push_back(entry);
        } else {
            m_atPlace[size_t(place)] = item;
        }
    }

    ordered.clear();
    ordered.reserve(shown.size());
    for (const FeedItem *item : m_atPlace) {
        if (item)
            ordered.push_back(item);
    }
    if (m_fresh.empty())
        return;
    rank(m_fresh, m_batchOrder);
    // An id the ranking leaves out stays waiting: a later read ranks it again.
    for (const qsizetype position : m_batchOrder) {
        qsizetype &place = m_placeOf[m_freshEntries[size_t(position)]];
        if (place != waiting)
            continue;
        const FeedItem *item = m_fresh[size_t(position)];
        place = qsizetype(m_placed.size());
        m_placed.push_back(m_freshEntries[size_t(position)]);
        ordered.push_back(item);
    }
}

const QStringList &RankedOrder::ids() const
{
    m_ids.reserve(qsizetype(m_placed.size()));
    for (size_t place = size_t(m_ids.size()); place < m_placed.size(); ++place)
        m_ids.append(m_entries.text(qsizetype(m_placed[place])));
    return m_ids;
}

void RankedOrder::clear()
{
    m_placed.clear();
    m_ids.clear();
    m_entries.clear();
    m_placeOf.clear();
    m_lastRead.clear();
}
