#include "RankedOrder.h"

RankedOrder::Items RankedOrder::apply(const Items &shown, const Ranking &rank)
{
    QHash<QString, const FeedItem *> byId;
    byId.reserve(qsizetype(shown.size()));
    Items fresh;
    for (const FeedItem *item : shown) {
        const QString id = item->id();
        if (byId.contains(id))
            continue;
        byId.insert(id, item);
        if (!m_placed.contains(id))
            fresh.push_back(item);
    }
    if (!fresh.empty()) {
        for (const qsizetype position : rank(fresh)) {
            const QString id = fresh[size_t(position)]->id();
            if (!m_placed.contains(id)) {
                m_placed.insert(id);
                m_ids.append(id);
            }
        }
    }

    Items ordered;
    ordered.reserve(size_t(byId.size()));
    for (const QString &id : std::as_const(m_ids)) {
        const auto found = byId.constFind(id);
        if (found != byId.constEnd())
            ordered.push_back(*found);
    }
    return ordered;
}

void RankedOrder::clear()
{
    m_ids.clear();
    m_placed.clear();
}
