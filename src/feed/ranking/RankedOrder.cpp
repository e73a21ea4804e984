#include "RankedOrder.h"

#include <algorithm>

namespace {

// How many look-ups ahead a slot of the id table is fetched: a large list's table is larger than the
// nearer caches, and each id lands in it at random.
constexpr size_t idLookAhead = 8;

} // namespace

void RankedOrder::apply(std::vector<Key> &shown, const Ranking &rank, Indices &ordered)
{
    ++m_read;
    // Placed items at their places; new ones in the order shown. One look-up per item: it finds the
    // id's entry or makes one, and the entry tells a repeat within this read.
    m_atPlace.assign(m_placed.size(), -1);
    m_fresh.clear();
    m_freshEntries.clear();
    m_entries.reserve(qsizetype(shown.size()));
    // Each id's characters are fetched a few look-ups ahead of its hashing, and its slot when it is
    // hashed, a few look-ups ahead of the look-up: none of them waits for memory then.
    for (size_t i = 0; i < std::min(idLookAhead, shown.size()); ++i)
        shown[i].hash = TextNumbers::hashOf(shown[i].id);
    for (size_t i = 0; i < shown.size(); ++i) {
        if (i + 2 * idLookAhead < shown.size())
            __builtin_prefetch(shown[i + 2 * idLookAhead].id.utf16());
        if (i + idLookAhead < shown.size()) {
            Key &ahead = shown[i + idLookAhead];
            ahead.hash = TextNumbers::hashOf(ahead.id);
            m_entries.prefetch(ahead.hash);
        }
        bool isNew = false;
        const size_t entry = size_t(m_entries.number(shown[i].id, shown[i].hash, isNew));
        if (isNew) {
            m_placeOf.push_back(waiting);
            m_lastRead.push_back(0);
        }
        if (m_lastRead[entry] == m_read)
            continue; // the first item of an id counts
        m_lastRead[entry] = m_read;
        const qsizetype place = m_placeOf[entry];
        if (place == waiting) {
            m_fresh.push_back(qsizetype(i));
            m_freshEntries.push_back(entry);
        } else {
            m_atPlace[size_t(place)] = qsizetype(i);
        }
    }

    ordered.clear();
    ordered.reserve(shown.size());
    for (const qsizetype index : m_atPlace) {
        if (index >= 0)
            ordered.push_back(index);
    }
    if (m_fresh.empty())
        return;
    rank(m_fresh, m_batchOrder);
    // An id the ranking leaves out stays waiting: a later read ranks it again.
    for (const qsizetype position : m_batchOrder) {
        qsizetype &place = m_placeOf[m_freshEntries[size_t(position)]];
        if (place != waiting)
            continue;
        place = qsizetype(m_placed.size());
        m_placed.push_back(m_freshEntries[size_t(position)]);
        ordered.push_back(m_fresh[size_t(position)]);
    }
}

const QStringList &RankedOrder::ids() const
{
    m_ids.reserve(qsizetype(m_placed.size()));
    for (size_t place = size_t(m_ids.size()); place < m_placed.size(); ++place)
        m_ids.append(m_entries.text(qsizetype(m_placed[place])).toString());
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
