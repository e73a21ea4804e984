#pragma once

#include "stickers/StickerLibraryRepository.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

// The grid of the sticker picker: one cell per library sticker, in the service's order. A further
// page is appended; a fresh load replaces the rows.
class LibraryStickerListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The sticker picker owns its grid.")

public:
    enum Role { StickerIdRole = Qt::UserRole + 1, ImageUrlRole };

    using QAbstractListModel::QAbstractListModel;

    void replace(QList<LibrarySticker> stickers);
    void append(const QList<LibrarySticker> &stickers);
    const QList<LibrarySticker> &stickers() const { return m_stickers; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<LibrarySticker> m_stickers;
};
