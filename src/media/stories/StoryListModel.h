#pragma once

#include "RideStory.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The strip's story tiles: the live stories in the server's order, one row each. Roles:
//   storyId     the story's id
//   name        the author's username as sent (may be empty)
//   pictureUrl  the tile's circle: the avatar's address, the picture's when there is no avatar,
//               empty (the grey circle) for an empty avatar address
class StoryListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The story strip fills its tiles.")
    // The number of tiles.
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { StoryIdRole = Qt::UserRole + 1, NameRole, PictureUrlRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_stories.size()); }
    const QList<RideStory> &stories() const { return m_stories; }
    // Shows `stories`; the same list again changes nothing.
    void show(QList<RideStory> stories);

Q_SIGNALS:
    void countChanged();

private:
    QList<RideStory> m_stories;
};
