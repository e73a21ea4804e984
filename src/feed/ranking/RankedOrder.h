#pragma once

#include "data/records/FeedItem.h"

#include <QList>
#include <QSet>
#include <QStringList>

#include <functional>

// The placed ids of one ranked list, in their order. An id keeps its place once placed: later reads
// append the ids shown for the first time, in the order the ranking gives them.
class RankedOrder
{
public:
    using Ranking = std::function<QList<FeedItem>(const QList<FeedItem> &)>;

    // `shown` in placed order; ids that are new are ranked by `rank` among themselves and appended.
    // When `shown` holds an id twice the first item counts.
    QList<FeedItem> apply(const QList<FeedItem> &shown, const Ranking &rank);
    void clear();

    const QStringList &ids() const { return m_ids; }

private:
    QStringList m_ids;
    QSet<QString> m_placed;
};
