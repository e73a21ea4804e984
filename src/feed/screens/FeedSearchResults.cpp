/*
 * Turns the answer of a feed search into rows and serves them to QML as a flat list model.
 * FeedSearchHit::rowsOf reads the untyped answer into typed hits, setRows swaps the whole list in,
 * and data hands out the stored fields by role. The label and the symbol are not stored: they are
 * worked out from the hit's collection on every read, with an unknown collection treated as a
 * post.
 */
#include "FeedSearchResults.h"

#include "links/ContentLinkRouter.h"
#include "text/DictionaryReaders.h"
#include "text/FeatureText.h"

QString FeedSearchHit::kindLabel() const
{
    if (collection == QStringLiteral("users"))
        return featureText(QStringLiteral("Fahrer"), QStringLiteral("Rider"));
    if (collection == QStringLiteral("shorts"))
        return QStringLiteral("Video");
    return featureText(QStringLiteral("Beitrag"), QStringLiteral("Post"));
}

QString FeedSearchHit::symbol() const
{
    if (collection == QStringLiteral("users"))
        return QStringLiteral("person.fill");
    if (collection == QStringLiteral("shorts"))
        return QStringLiteral("play.fill");
    return QStringLiteral("text.bubble.fill");
}

QList<FeedSearchHit> FeedSearchHit::rowsOf(const QVariant &answer)
{
    QList<FeedSearchHit> rows;
    const QVariant results = answer.toMap().value(QStringLiteral("results"));
    // A missing key gives an invalid QVariant, whose type is no list either, so an absent and a
    // mistyped "results" both end here.
    if (results.typeId() != QMetaType::QVariantList)
        return rows;
    for (const QVariant &entry : results.toList()) {
        if (entry.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap map = entry.toMap();
        FeedSearchHit hit;
        hit.collection = str(map, QStringLiteral("collection")).value_or(QString());
        hit.id = str(map, QStringLiteral("id")).value_or(QString());
        hit.title = str(map, QStringLiteral("title")).value_or(QString());
        hit.username = str(map, QStringLiteral("username")).value_or(QString());
        if (ContentLinkRouter::isValidId(hit.id))
            rows.append(hit);
    }
    return rows;
}

int FeedSearchResults::rowCount(const QModelIndex &parent) const
{
    // In a flat list only the invalid root index has children; giving the full count for a row
    // would make the model look like a tree.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant FeedSearchResults::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const FeedSearchHit &hit = m_rows.at(index.row());
    switch (role) {
    case CollectionRole: return hit.collection;
    case ItemIdRole: return hit.id;
    case TitleRole: return hit.title;
    case UsernameRole: return hit.username;
    case KindLabelRole: return hit.kindLabel();
    case SymbolRole: return hit.symbol();
    default: return {};
    }
}

QHash<int, QByteArray> FeedSearchResults::roleNames() const
{
    return {{CollectionRole, "collection"}, {ItemIdRole, "itemId"}, {TitleRole, "title"},
            {UsernameRole, "username"},     {KindLabelRole, "kindLabel"}, {SymbolRole, "symbol"}};
}

void FeedSearchResults::setRows(QList<FeedSearchHit> rows)
{
    if (rows == m_rows)
        return;
    // Worked out before the move below, because afterwards `rows` no longer holds the new list.
    // Swapping 5 rows for 5 others resets the model but emits no countChanged.
    const bool countChanges = rows.size() != m_rows.size();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    if (countChanges)
        Q_EMIT countChanged();
}

#include "moc_FeedSearchResults.cpp"
