#include "TextNumbers.h"

#include <QHashFunctions>

#include <algorithm>

size_t TextNumbers::hashOf(const QString &text)
{
    // The process's random seed, as QHash uses: ids come from outside, and a fixed hash would let
    // chosen ids pile up in one run of slots.
    return qHash(text, QHashSeed::globalSeed());
}

qsizetype TextNumbers::number(const QString &text, bool &isNew)
{
    if ((m_texts.size() + 1) * 2 > m_slots.size())
        grow();
    const size_t hash = hashOf(text);
    const quint32 tag = quint32(quint64(hash) >> 32);
    const size_t mask = m_slots.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        Slot &slot = m_slots[at];
        if (slot.number == empty) {
            slot = {tag, qint32(m_texts.size())};
            m_texts.push_back(text);
            isNew = true;
            return slot.number;
        }
        if (slot.tag == tag && m_texts[size_t(slot.number)] == text) {
            isNew = false;
            return slot.number;
        }
    }
}

void TextNumbers::clear()
{
    m_texts.clear();
    std::fill(m_slots.begin(), m_slots.end(), Slot{0, empty});
}

void TextNumbers::grow()
{
    m_slots.assign(std::max<size_t>(64, m_slots.size() * 2), Slot{0, empty});
    const size_t mask = m_slots.size() - 1;
    for (size_t number = 0; number < m_texts.size(); ++number) {
        const size_t hash = hashOf(m_texts[number]);
        size_t at = hash & mask;
        while (m_slots[at].number != empty)
            at = (at + 1) & mask;
        m_slots[at] = {quint32(quint64(hash) >> 32), qint32(number)};
    }
}
