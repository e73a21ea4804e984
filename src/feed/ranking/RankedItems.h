#pragma once

#include "data/records/FeedItem.h"

#include <QList>

#include <vector>

// A ranked list of feed items: positions into the loaded list, in ranked order. It shares the loaded
// list (Qt's implicit sharing) instead of copying its items, so reading the ranking costs no item copy,
// and it stays valid when the feed later loads a new list.
class RankedItems
{
public:
    RankedItems() = default;
    // `positions` index `items`; each must be within it.
    RankedItems(QList<FeedItem> items, std::vector<qsizetype> positions)
        : m_items(std::move(items)), m_positions(std::move(positions))
    {
    }

    qsizetype size() const { return qsizetype(m_positions.size()); }
    bool isEmpty() const { return m_positions.empty(); }
    const FeedItem &at(qsizetype place) const { return m_items.at(m_positions.at(size_t(place))); }
    const FeedItem &first() const { return at(0); }
    // The position in the loaded list of the item at `place`.
    qsizetype positionAt(qsizetype place) const { return m_positions.at(size_t(place)); }

    // Walks the items in ranked order: `for (const FeedItem &item : ranked)`.
    class iterator
    {
    public:
        iterator(const QList<FeedItem> *items, std::vector<qsizetype>::const_iterator at) : m_items(items), m_at(at) {}
        const FeedItem &operator*() const { return m_items->at(*m_at); }
        iterator &operator++()
        {
            ++m_at;
            return *this;
        }
        bool operator==(const iterator &other) const { return m_at == other.m_at; }

    private:
        const QList<FeedItem> *m_items;
        std::vector<qsizetype>::const_iterator m_at;
    };
    iterator begin() const { return {&m_items, m_positions.cbegin()}; }
    iterator end() const { return {&m_items, m_positions.cend()}; }

    // A copy of every item in ranked order, for callers that keep a list of their own.
    QList<FeedItem> toList() const
    {
        QList<FeedItem> copies;
        copies.reserve(size());
        for (const qsizetype position : m_positions)
            copies.append(m_items.at(position));
        return copies;
    }
    operator QList<FeedItem>() const { return toList(); }

private:
    QList<FeedItem> m_items;
    std::vector<qsizetype> m_positions;
};
