#include "RankedOrder.h"

RankedOrder::Items RankedOrder::apply(const Items &shown, const Ranking &rank)
{
    ++m_read;
    if (m_ids.isEmpty())
        m_entries.reserve(qsizetype(shown.size()));
    // Placed items at their places; new ones in the order shown. One look-up per item: it finds the
    // id's entry or makes one, and the entry tells a repeat within this read.
    std::vector<const FeedItem *> atPlace;
    Items fresh;
    std::vector<size_t> freshEntries;
    for (const FeedItem *item : shown) {
        qsizetype &number = m_entries[item->id()];
        if (number == 0) {
            number = qsizetype(m_placeOf.size()) + 1;
            m_placeOf.push_back(waiting);
            m_lastRead.push_back(0);
        }
        const size_t entry = size_t(number - 1);
        if (m_lastRead[entry] == m_read)
            continue; // the first item of an id counts
        m_lastRead[entry] = m_read;
        const qsizetype place = m_placeOf[entry];
        if (place == waiting) {
            fresh.push_back(item);
            freshEntries.push_back(entry);
        } else {
            if (atPlace.empty())
                atPlace.resize(size_t(m_ids.size()), nullptr);
            atPlace[size_t(place)] = item;
        }
    }

    Items ordered;
    ordered.reserve(shown.size());
    for (const FeedItem *item : atPlace) {
        if (item)
            ordered.push_back(item);
    }
    if (!fresh.empty()) {
        // An id the ranking leaves out stays waiting: a later read ranks it again.
        for (const qsizetype position : rank(fresh)) {
            qsizetype &place = m_placeOf[freshEntries[size_t(position)]];
            if (place != waiting)
                continue;
            const FeedItem *item = fresh[size_t(position)];
            place = m_ids.size();
            m_ids.append(item->id());
            ordered.push_back(item);
        }
    }
    return ordered;
}

void RankedOrder::clear()
{
    m_ids.clear();
    m_entries.clear();
    m_placeOf.clear();
    m_lastRead.clear();
}
