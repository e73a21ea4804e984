/*
 * Numbers texts by linear probing through a power-of-two slot table. A probe starts at the hash's
 * low bits and walks on, wrapping round, until it meets the text or a free slot. number() and
 * reserve() therefore grow the table before it is more than half full: without a free slot a
 * search for an unknown text would not end.
 */
#include "TextNumbers.h"

#include <QHashFunctions>

#include <algorithm>

size_t TextNumbers::hashOf(QStringView text)
{
    // The process's random seed, as QHash uses: ids come from outside, and a fixed hash would let
    // chosen ids pile up in one run of slots.
    return qHash(text, QHashSeed::globalSeed());
}

qsizetype TextNumbers::number(QStringView text, size_t hash, bool &isNew)
{
    // Grows before a slot is chosen, as growing moves the slots. With 32 texts in 64 slots, 33 * 2
    // = 66 is over 64, so the table doubles.
    if (size_t(size() + 1) * 2 > m_slots.size())
        growTo(size_t(size() + 1));
    const quint32 tag = quint32(quint64(hash) >> 32);
    const size_t mask = m_slots.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        Slot &slot = m_slots[at];
        if (slot.number == empty) {
            // Takes size() before m_starts grows, as that push raises it.
            slot = {tag, qint32(size())};
            m_chars.insert(m_chars.end(), text.utf16(), text.utf16() + text.size());
            m_starts.push_back(m_chars.size());
            isNew = true;
            return slot.number;
        }
        if (slot.tag == tag && this->text(slot.number) == text) {
            isNew = false;
            return slot.number;
        }
    }
}

qsizetype TextNumbers::find(QStringView text, size_t hash) const
{
    const quint32 tag = quint32(quint64(hash) >> 32);
    const size_t mask = m_slots.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        const Slot &slot = m_slots[at];
        if (slot.number == empty)
            return -1;
        if (slot.tag == tag && this->text(slot.number) == text)
            return slot.number;
    }
}

void TextNumbers::reserve(qsizetype count)
{
    const size_t texts = size_t(size() + count);
    if (texts * 2 > m_slots.size())
        growTo(texts);
    m_starts.reserve(texts + 1);
}

void TextNumbers::clear()
{
    m_chars.clear();
    // The one 0 left makes size() 0 and is where the next text begins.
    m_starts.assign(1, 0);
    std::fill(m_slots.begin(), m_slots.end(), Slot{0, empty});
}

void TextNumbers::growTo(size_t texts)
{
    size_t length = m_slots.size();
    while (texts * 2 > length)
        length *= 2;
    m_slots.assign(length, Slot{0, empty});
    const size_t mask = length - 1;
    for (qsizetype number = 0; number < size(); ++number) {
        // A slot holds just part of the hash, so it is made again from the kept text.
        const size_t hash = hashOf(text(number));
        size_t at = hash & mask;
        while (m_slots[at].number != empty)
            at = (at + 1) & mask;
        m_slots[at] = {quint32(quint64(hash) >> 32), qint32(number)};
    }
}
