#pragma once

#include <QString>

#include <vector>

// Numbers distinct texts 0, 1, 2, … in the order they first come. An open-addressing table of part of
// each hash and the number in eight bytes a slot: a look-up compares those and reads a stored text
// only when they match, and clear() keeps the arrays, so numbering a large batch again allocates
// nothing.
class TextNumbers
{
public:
    // The number of `text`; a text not seen since the last clear() gets the next one and sets `isNew`.
    qsizetype number(const QString &text, bool &isNew);
    qsizetype size() const { return qsizetype(m_texts.size()); }
    const QString &text(qsizetype number) const { return m_texts[size_t(number)]; }
    // Forgets every text; keeps the arrays' capacity for the next batch.
    void clear();

private:
    static constexpr qint32 empty = -1;

    struct Slot
    {
        quint32 tag;   // the hash's upper half; its lower bits chose the slot
        qint32 number; // `empty` for a free slot
    };

    static size_t hashOf(const QString &text);
    void grow();

    std::vector<Slot> m_slots;    // a power of two long, at most half full
    std::vector<QString> m_texts; // by number
};
