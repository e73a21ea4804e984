/*
 * Holds the waiting photos in a flat list and brackets each change with the matching begin and end
 * calls, so that attached views stay in step with the rows. Removal by key is built on removal by
 * row, while clearing resets the whole model. A call that changes nothing emits nothing.
 */
#include "AiAttachmentListModel.h"

AiAttachmentListModel::AiAttachmentListModel(QObject *parent) : QAbstractListModel(parent) {}

int AiAttachmentListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant AiAttachmentListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const AiAttachedPhoto &photo = m_photos.at(index.row());
    switch (role) {
    case PhotoKeyRole:
        return photo.key;
    case ThumbnailRole:
        return photo.thumbnail;
    default:
        return {};
    }
}

QHash<int, QByteArray> AiAttachmentListModel::roleNames() const
{
    return {{PhotoKeyRole, "photoKey"}, {ThumbnailRole, "thumbnail"}};
}

void AiAttachmentListModel::append(const QList<AiAttachedPhoto> &photos)
{
    if (photos.isEmpty())
        return;
    // The last row is inclusive and counted before the append: with 2 photos waiting and 3 added,
    // rows 2 to 4 are announced.
    beginInsertRows(QModelIndex(), count(), count() + int(photos.size()) - 1);
    m_photos.append(photos);
    endInsertRows();
    Q_EMIT countChanged();
}

void AiAttachmentListModel::removeAt(int row)
{
    if (row < 0 || row >= count())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_photos.removeAt(row);
    endRemoveRows();
    Q_EMIT countChanged();
}

void AiAttachmentListModel::removeKeys(const QSet<quint64> &keys)
{
    // Walks backwards, since a removal shifts the rows behind it and a forward walk would skip
    // one.
    for (int row = count() - 1; row >= 0; --row) {
        if (keys.contains(m_photos.at(row).key))
            removeAt(row);
    }
}

void AiAttachmentListModel::clear()
{
    if (m_photos.isEmpty())
        return;
    beginResetModel();
    m_photos.clear();
    endResetModel();
    Q_EMIT countChanged();
}

#include "moc_AiAttachmentListModel.cpp"
