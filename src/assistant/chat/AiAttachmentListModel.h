#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QImage>
#include <QSet>
#include <QtQml/qqmlregistration.h>

// A photo waiting to go with the next chat message: the bytes as picked, a key that stays with it
// while others come and go, and a small decoded copy for the image strip.
struct AiAttachedPhoto
{
    quint64 key = 0;
    QByteArray data;
    QImage thumbnail;
};

// The photos waiting to go with the next message, in picked order. Roles: "photoKey" and
// "thumbnail" (a QImage at most thumbnailSide pixels on its shorter side).
class AiAttachmentListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The chat view model owns its attachments.")

    // The number of waiting photos; 0 when none waits.
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    static constexpr int thumbnailSide = 168;
    enum Role { PhotoKeyRole = Qt::UserRole + 1, ThumbnailRole };

    explicit AiAttachmentListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_photos.size()); }
    const QList<AiAttachedPhoto> &photos() const { return m_photos; }

    void append(const QList<AiAttachedPhoto> &photos);
    // Removes the photo at `row`; nothing for a row out of range.
    void removeAt(int row);
    // Removes the photos whose keys are in `keys`.
    void removeKeys(const QSet<quint64> &keys);
    void clear();

Q_SIGNALS:
    void countChanged();

private:
    QList<AiAttachedPhoto> m_photos;
};
