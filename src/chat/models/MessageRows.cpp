/*
 * Holds one thread's messages as list rows and tells views the smallest change that replace() can
 * recognise. A list that starts with the ids already held updates those rows and appends the rest;
 * otherwise the model resets. The rider's uid and the thread's path are stored with the rows
 * because the ownership and report key roles are computed from them.
 */
#include "MessageRows.h"

#include "records/ChatTimeLabel.h"

#include "text/FeatureText.h"

MessageRows::MessageRows(QObject *parent) : QAbstractListModel(parent)
{
}

void MessageRows::replace(const QList<ChatMessage> &messages, const QString &me, const QString &parentPath)
{
    const qsizetype before = m_rows.size();
    // Old [a, b] and new [a, b, c] pass; new [b, c], a shorter list, another rider or another
    // thread do not. With no old rows the ids match trivially, so only the rider and the path
    // decide.
    bool prefix = messages.size() >= m_rows.size() && me == m_me && parentPath == m_parentPath;
    for (qsizetype i = 0; prefix && i < m_rows.size(); ++i)
        prefix = messages.at(i).id == m_rows.at(i).id;
    if (prefix) {
        const QList<ChatMessage> old = m_rows;
        // Takes only the first `before` messages for now: the row count must not grow until
        // beginInsertRows() has announced it.
        m_rows = messages.mid(0, before);
        if (before > 0 && old != m_rows)
            Q_EMIT dataChanged(index(0), index(static_cast<int>(before) - 1));
        if (messages.size() > before) {
            // The last row is inclusive: going from two messages to three inserts rows 2 to 2.
            beginInsertRows(QModelIndex(), static_cast<int>(before), static_cast<int>(messages.size()) - 1);
            m_rows = messages;
            endInsertRows();
            Q_EMIT countChanged();
        }
        return;
    }
    beginResetModel();
    m_rows = messages;
    m_me = me;
    m_parentPath = parentPath;
    endResetModel();
    if (before != m_rows.size())
        Q_EMIT countChanged();
}

std::optional<ChatMessage> MessageRows::find(const QString &id) const
{
    for (const ChatMessage &message : m_rows) {
        if (message.id == id)
            return message;
    }
    return std::nullopt;
}

int MessageRows::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant MessageRows::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ChatMessage &message = m_rows.at(index.row());
    switch (role) {
    case MessageIdRole:
        return message.id;
    case SenderUidRole:
        return message.senderUid;
    case TextRole:
        // A position that is present wins over the withheld flag; the note appears only without
        // one.
        if (message.locationWithheld && !message.location)
            return featureText(QStringLiteral("Standort nicht sichtbar"), QStringLiteral("Location not visible"));
        return message.text;
    case MineRole:
        // A message without a sender has an empty uid, which would match an empty m_me; the first
        // test prevents that.
        return !m_me.isEmpty() && message.senderUid == m_me;
    case TimeTextRole:
        return chatTimeLabel(message.createdAtEpochMillis);
    case HasLocationRole:
        return message.location.has_value();
    case LatitudeRole:
        return message.location ? message.location->lat : 0.0;
    case LongitudeRole:
        return message.location ? message.location->lng : 0.0;
    case ReportKeyRole:
        // For message m1 in the thread "groups/g1" this gives "groups/g1/messages/m1".
        return m_parentPath + QStringLiteral("/messages/") + message.id;
    default:
        return {};
    }
}

QHash<int, QByteArray> MessageRows::roleNames() const
{
    return {{MessageIdRole, "messageId"}, {SenderUidRole, "senderUid"}, {TextRole, "text"},
            {MineRole, "mine"},           {TimeTextRole, "timeText"},   {HasLocationRole, "hasLocation"},
            {LatitudeRole, "latitude"},   {LongitudeRole, "longitude"}, {ReportKeyRole, "reportKey"}};
}

#include "moc_MessageRows.cpp"
