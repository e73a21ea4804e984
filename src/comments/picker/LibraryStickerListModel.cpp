/*
 * Holds the picker's stickers as a flat list: replace() resets the model, while append() only
 * inserts rows, so views keep the cells they have.
 */
#include "LibraryStickerListModel.h"

void LibraryStickerListModel::replace(QList<LibrarySticker> stickers)
{
    beginResetModel();
    m_stickers = std::move(stickers);
    endResetModel();
}

void LibraryStickerListModel::append(const QList<LibrarySticker> &stickers)
{
    if (stickers.isEmpty())
        return;
    // The last row is inclusive: 24 more after 24 are rows 24 to 47. An empty page would put last
    // before first, hence the return above.
    beginInsertRows({}, int(m_stickers.size()), int(m_stickers.size() + stickers.size()) - 1);
    m_stickers.append(stickers);
    endInsertRows();
}

int LibraryStickerListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_stickers.size());
}

QVariant LibraryStickerListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const LibrarySticker &sticker = m_stickers.at(index.row());
    if (role == StickerIdRole)
        return sticker.id;
    if (role == ImageUrlRole)
        return sticker.imageUrl;
    return {};
}

QHash<int, QByteArray> LibraryStickerListModel::roleNames() const
{
    return {{StickerIdRole, "stickerId"}, {ImageUrlRole, "imageUrl"}};
}

#include "moc_LibraryStickerListModel.cpp"
