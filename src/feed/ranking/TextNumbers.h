#pragma once

#include <QString>
#include <QStringView>

#include <vector>

// Numbers distinct texts 0, 1, 2, … in the order they first come. An open-addressing table of part of
// each hash and the number in eight bytes a slot: a look-up compares those and reads a stored text
// only when they match. The texts are kept as copies of their characters, one after another in one
// array: a look-up that compares reads that compact array, not the caller's text far away in memory,
// and keeping a text touches no shared string. clear() keeps the arrays, so numbering a large batch
// again allocates nothing.
class TextNumbers
{
public:
    // The hash every look-up uses; a caller that looks a text up in several tables hashes it once.
    static size_t hashOf(QStringView text);

    // The number of `text`, whose hashOf() is `hash`; a text not seen since the last clear() gets the
    // next one and sets `isNew`.
    qsizetype number(QStringView text, size_t hash, bool &isNew);
    qsizetype number(QStringView text, bool &isNew) { return number(text, hashOf(text), isNew); }
    // The number of `text`, or −1 when it has none.
    qsizetype find(QStringView text, size_t hash) const;
    // Makes room for `count` more texts, so that look-ups can fetch their slots ahead (prefetch()).
    void reserve(qsizetype count);
    // Starts loading the slot a look-up of `hash` begins at, for a look-up a few steps later.
    void prefetch(size_t hash) const { __builtin_prefetch(&m_slots[hash & (m_slots.size() - 1)]); }
    // Starts loading the stored text a look-up of `hash` compares first, once prefetch() has loaded
    // its slot: for texts that come again and again, such as the authors of a batch.
    void prefetchText(size_t hash) const
    {
        const Slot &slot = m_slots[hash & (m_slots.size() - 1)];
        if (slot.number != empty)
            __builtin_prefetch(m_chars.data() + m_starts[size_t(slot.number)]);
    }

    qsizetype size() const { return qsizetype(m_starts.size()) - 1; }
    // Valid until the next number() or clear().
    QStringView text(qsizetype number) const
    {
        const size_t begin = m_starts[size_t(number)];
        return QStringView(m_chars.data() + begin, qsizetype(m_starts[size_t(number) + 1] - begin));
    }
    // Forgets every text; keeps the arrays' capacity for the next batch.
    void clear();

private:
    static constexpr qint32 empty = -1;

    struct Slot
    {
        quint32 tag;   // the hash's upper half; its lower bits chose the slot
        qint32 number; // `empty` for a free slot
    };

    void growTo(size_t texts);

    std::vector<Slot> m_slots = std::vector<Slot>(64, Slot{0, empty}); // a power of two long, at most half full
    std::vector<char16_t> m_chars;              // every text's characters, by number
    std::vector<size_t> m_starts = {0};         // where each text begins in m_chars; one more at the end
};
