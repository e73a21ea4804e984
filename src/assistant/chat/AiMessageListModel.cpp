/*
 * Holds a chat's messages as a flat list for item views and QML. Changes to m_messages run between
 * the begin and end calls of QAbstractListModel, so attached views stay in step with the rows, and
 * countChanged follows once the list is consistent again.
 */
#include "AiMessageListModel.h"

AiMessageListModel::AiMessageListModel(QObject *parent) : QAbstractListModel(parent) {}

int AiMessageListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant AiMessageListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const AiMessage &message = m_messages.at(index.row());
    switch (role) {
    case MessageIdRole:
        return message.id.toString(QUuid::WithoutBraces);
    case RoleRole:
        return message.role;
    case TextRole:
    case Qt::DisplayRole:
        return message.text;
    case FromRiderRole:
        return message.role == QLatin1String("user");
    default:
        return {};
    }
}

QHash<int, QByteArray> AiMessageListModel::roleNames() const
{
    return {{MessageIdRole, "messageId"}, {RoleRole, "role"}, {TextRole, "text"}, {FromRiderRole, "fromRider"}};
}

void AiMessageListModel::append(const AiMessage &message)
{
    // The new row's index is the count before the append: with 3 messages, first and last are both
    // 3.
    beginInsertRows(QModelIndex(), count(), count());
    m_messages.append(message);
    endInsertRows();
    Q_EMIT countChanged();
}

void AiMessageListModel::remove(const QUuid &id)
{
    for (int row = 0; row < count(); ++row) {
        if (m_messages.at(row).id != id)
            continue;
        // Returning after the first match keeps the loop from running on with shifted rows.
        beginRemoveRows(QModelIndex(), row, row);
        m_messages.removeAt(row);
        endRemoveRows();
        Q_EMIT countChanged();
        return;
    }
}

void AiMessageListModel::replace(QList<AiMessage> messages)
{
    // Read before the move overwrites the list. Swapping 4 messages for 4 others resets the views
    // but emits no countChanged.
    const int before = count();
    beginResetModel();
    m_messages = std::move(messages);
    endResetModel();
    if (count() != before)
        Q_EMIT countChanged();
}

#include "moc_AiMessageListModel.cpp"
