/*
 * Serves the listed chats to views as a flat, read-only list. A new listing replaces the old one
 * in a model reset, while a deleted chat leaves by row removal, which lets views keep their other
 * rows.
 */
#include "AiChatHistoryModel.h"

AiChatHistoryModel::AiChatHistoryModel(QObject *parent) : QAbstractListModel(parent) {}

int AiChatHistoryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant AiChatHistoryModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const AiChatSummary &chat = m_chats.at(index.row());
    switch (role) {
    case ChatIdRole:
        return chat.id;
    case TitleRole:
    case Qt::DisplayRole:
        return chat.title;
    case ClosedRole:
        return chat.closed;
    default:
        return {};
    }
}

QHash<int, QByteArray> AiChatHistoryModel::roleNames() const
{
    return {{ChatIdRole, "chatId"}, {TitleRole, "title"}, {ClosedRole, "closed"}};
}

void AiChatHistoryModel::replace(QList<AiChatSummary> chats)
{
    // Taken before the old list is overwritten: swapping 5 chats for 5 others resets the rows but
    // emits no countChanged().
    const int before = count();
    beginResetModel();
    m_chats = std::move(chats);
    endResetModel();
    if (count() != before)
        Q_EMIT countChanged();
}

void AiChatHistoryModel::removeId(const QString &id)
{
    bool removed = false;
    // Goes on after a match so that duplicates leave too, and runs backwards so that removals
    // don't shift rows still to be checked.
    for (int row = count() - 1; row >= 0; --row) {
        if (m_chats.at(row).id != id)
            continue;
        beginRemoveRows(QModelIndex(), row, row);
        m_chats.removeAt(row);
        endRemoveRows();
        removed = true;
    }
    if (removed)
        Q_EMIT countChanged();
}

#include "moc_AiChatHistoryModel.cpp"
