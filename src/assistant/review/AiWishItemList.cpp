/*
 * Serves a flat list of suggestions to the screen through named roles. replace() swaps the whole
 * list in a model reset, while remove() announces each row it takes out, so that views can keep
 * the rest. Both emit countChanged only when the number really changed.
 */
#include "AiWishItemList.h"

int AiWishItemList::rowCount(const QModelIndex &parent) const
{
    // A valid parent is an entry of the list, and entries have no children.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant AiWishItemList::data(const QModelIndex &index, int role) const
{
    // Rejects rows outside the list, so that the access below stays within bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const AiWishItem &item = m_items.at(index.row());
    switch (role) {
    case IdRole:
        return item.id;
    case CategoryRole:
        return item.category;
    case ScoreRole:
        return item.score;
    case SummaryRole:
        return item.summary;
    case TextRole:
        return item.text;
    case ImageCountRole:
        return item.imageCount;
    case RiderRole:
        return item.user;
    default:
        return {};
    }
}

QHash<int, QByteArray> AiWishItemList::roleNames() const
{
    return {{IdRole, "id"},           {CategoryRole, "category"},     {ScoreRole, "score"}, {SummaryRole, "summary"},
            {TextRole, "text"},       {ImageCountRole, "imageCount"}, {RiderRole, "user"}};
}

std::optional<AiWishItem> AiWishItemList::find(const QString &id) const
{
    for (const AiWishItem &item : m_items) {
        if (item.id == id)
            return item;
    }
    return std::nullopt;
}

void AiWishItemList::replace(QList<AiWishItem> items)
{
    // Taken before the swap, to compare with the new number afterwards.
    const int before = count();
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
    if (count() != before)
        Q_EMIT countChanged();
}

void AiWishItemList::remove(const QString &id)
{
    bool removed = false;
    // Runs backwards, so that a removal does not shift the rows still to be visited.
    for (int row = count() - 1; row >= 0; --row) {
        if (m_items.at(row).id != id)
            continue;
        // The change must stand between the begin and end calls, which tell the views which row
        // goes.
        beginRemoveRows(QModelIndex(), row, row);
        m_items.removeAt(row);
        endRemoveRows();
        removed = true;
    }
    if (removed)
        Q_EMIT countChanged();
}

#include "moc_AiWishItemList.cpp"
