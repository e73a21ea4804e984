/*
 * Serves chat groups to QML as list rows and derives the preview, time and unread state on each
 * read from the stored groups and the rider's uid. replace() decides how views learn of a new
 * list: a change in place keeps their rows, a reset rebuilds them.
 */
#include "GroupRows.h"

#include "records/ChatTimeLabel.h"

#include "text/FeatureText.h"

GroupRows::GroupRows(QObject *parent) : QAbstractListModel(parent)
{
}

void GroupRows::replace(const QList<ChatGroup> &groups, const QString &me)
{
    // Rows [a, b] followed by [a, b] with a newer message count as the same; [b, a], a third group
    // or another rider lead to a reset.
    bool sameRows = groups.size() == m_rows.size() && me == m_me;
    for (qsizetype i = 0; sameRows && i < groups.size(); ++i)
        sameRows = groups.at(i).id == m_rows.at(i).id;
    if (sameRows) {
        m_rows = groups;
        // An empty list has no last row, so there is no range to announce.
        if (!m_rows.isEmpty())
            Q_EMIT dataChanged(index(0), index(static_cast<int>(m_rows.size()) - 1));
        return;
    }
    const qsizetype before = m_rows.size();
    beginResetModel();
    m_rows = groups;
    m_me = me;
    endResetModel();
    if (before != m_rows.size())
        Q_EMIT countChanged();
}

QString GroupRows::groupPreview(const ChatGroup &group, const QString &me)
{
    // An empty sender means nobody has written yet: a group of three members then shows "3
    // members".
    if (group.lastMessageSenderUid.isEmpty()) {
        const QString count = QString::number(group.members.size());
        return featureText(count + QStringLiteral(" Mitglieder"), count + QStringLiteral(" members"));
    }
    if (group.lastMessageSenderUid == me)
        return featureText(QStringLiteral("Du: "), QStringLiteral("You: ")) + group.lastMessageText;
    return group.lastMessageText;
}

std::optional<ChatGroup> GroupRows::find(const QString &id) const
{
    for (const ChatGroup &group : m_rows) {
        if (group.id == id)
            return group;
    }
    return std::nullopt;
}

int GroupRows::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant GroupRows::data(const QModelIndex &index, int role) const
{
    // Rejects an invalid or foreign index before at(), which requires a row within the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ChatGroup &group = m_rows.at(index.row());
    switch (role) {
    case GroupIdRole:
        return group.id;
    case NameRole:
        return group.name;
    case PreviewRole:
        return groupPreview(group, m_me);
    case TimeTextRole:
        return chatTimeLabel(group.activity());
    case UnreadRole:
        // Uses the same m_me as the preview, so a row shown with "You: " is not unread.
        return hasUnreadFromOthers(group.lastMessageSenderUid, group.lastMessageAtEpochMillis, group.readAt, m_me);
    default:
        return {};
    }
}

QHash<int, QByteArray> GroupRows::roleNames() const
{
    return {{GroupIdRole, "groupId"},
            {NameRole, "name"},
            {PreviewRole, "preview"},
            {TimeTextRole, "timeText"},
            {UnreadRole, "unread"}};
}

#include "moc_GroupRows.cpp"
