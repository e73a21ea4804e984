#include "RankedOrder.h"

#include <QHash>

QList<FeedItem> RankedOrder::apply(const QList<FeedItem> &shown, const Ranking &rank)
{
    QHash<QString, qsizetype> byId;
    byId.reserve(shown.size());
    QList<FeedItem> fresh;
    fresh.reserve(shown.size());
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QString id = shown.at(i).id();
        if (byId.contains(id))
            continue;
        byId.insert(id, i);
        if (!m_placed.contains(id))
            fresh.append(shown.at(i));
    }
    if (!fresh.isEmpty()) {
        for (const FeedItem &item : rank(fresh)) {
            const QString id = item.id();
            if (!m_placed.contains(id)) {
                m_placed.insert(id);
                m_ids.append(id);
            }
        }
    }

    QList<FeedItem> ordered;
    ordered.reserve(byId.size());
    for (const QString &id : std::as_const(m_ids)) {
        const auto found = byId.constFind(id);
        if (found != byId.constEnd())
            ordered.append(shown.at(*found));
    }
    return ordered;
}

void RankedOrder::clear()
{
    m_ids.clear();
    m_placed.clear();
}
