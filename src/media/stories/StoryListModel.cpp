/*
 * Serves a list of stories to the view as flat rows and swaps the list as a whole, by a model
 * reset, when it differs.
 */
#include "StoryListModel.h"

#include <QUrl>

int StoryListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_stories.size());
}

QVariant StoryListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const RideStory &story = m_stories.at(index.row());
    switch (role) {
    case StoryIdRole:
        return story.id;
    case NameRole:
        return story.name;
    case PictureUrlRole:
        // An empty avatar text is still a value, so it does not fall back to the picture.
        return QUrl(story.avatar.value_or(story.image));
    default:
        return {};
    }
}

QHash<int, QByteArray> StoryListModel::roleNames() const
{
    return {{StoryIdRole, "storyId"}, {NameRole, "name"}, {PictureUrlRole, "pictureUrl"}};
}

void StoryListModel::show(QList<RideStory> stories)
{
    if (stories == m_stories)
        return;
    // Compared before the move replaces the old list; the signal waits until the reset has ended,
    // so listeners read the new count.
    const bool countChanges = stories.size() != m_stories.size();
    beginResetModel();
    m_stories = std::move(stories);
    endResetModel();
    if (countChanges)
        Q_EMIT countChanged();
}

#include "moc_StoryListModel.cpp"
