/*
 * Serves conversations to the chat list as a flat Qt model. replace() takes the whole list
 * together with the signed-in rider's uid, and data() derives the row's texts and unread dot from
 * both at each read, so nothing derived is stored.
 */
#include "ConversationRows.h"

#include "records/ChatTimeLabel.h"
#include "text/FeatureText.h"

ConversationRows::ConversationRows(QObject *parent) : QAbstractListModel(parent)
{
}

void ConversationRows::replace(const QList<Conversation> &conversations, const QString &me)
{
    // The uid counts as well, because the other rider, the preview and the dot depend on it. Ids
    // "a, b" delivered again as "a, b" update in place; "b, a" resets, as does a conversation
    // moving to the top. Unequal sizes stop the loop before it starts, which keeps at(i) in range.
    bool sameRows = conversations.size() == m_rows.size() && me == m_me;
    for (qsizetype i = 0; sameRows && i < conversations.size(); ++i)
        sameRows = conversations.at(i).id == m_rows.at(i).id;
    if (sameRows) {
        m_rows = conversations;
        // Without roles the signal covers all of them. An empty list has no last row to name.
        if (!m_rows.isEmpty())
            Q_EMIT dataChanged(index(0), index(static_cast<int>(m_rows.size()) - 1));
        return;
    }
    const qsizetype before = m_rows.size();
    beginResetModel();
    m_rows = conversations;
    m_me = me;
    endResetModel();
    // Emitted after the reset has ended, so a reader of count gets the new number. A pure reorder
    // emits nothing.
    if (before != m_rows.size())
        Q_EMIT countChanged();
}

std::optional<Conversation> ConversationRows::find(const QString &id) const
{
    for (const Conversation &conversation : m_rows) {
        if (conversation.id == id)
            return conversation;
    }
    return std::nullopt;
}

// Only accepted chats get a dot; an open request never does.
bool ConversationRows::isUnread(const Conversation &conversation, const QString &me)
{
    return conversation.status == QLatin1String("accepted")
        && hasUnreadFromOthers(conversation.lastMessageSenderUid, conversation.lastMessageAtEpochMillis,
                               conversation.readAt, me);
}

// The rider's own open or declined request hides the message text. For a pending request by "a",
// "a" reads that it was sent, while "b" falls through to the text of the message itself.
QString ConversationRows::previewOf(const Conversation &conversation, const QString &me)
{
    if (conversation.requestedBy == me && conversation.status == QLatin1String("pending"))
        return featureText(QStringLiteral("Anfrage gesendet – wartet auf Antwort"),
                           QStringLiteral("Request sent – waiting for an answer"));
    if (conversation.requestedBy == me && conversation.status == QLatin1String("declined"))
        return featureText(QStringLiteral("Anfrage abgelehnt"), QStringLiteral("Request declined"));
    if (conversation.lastMessageSenderUid == me)
        return featureText(QStringLiteral("Du: "), QStringLiteral("You: ")) + conversation.lastMessageText;
    return conversation.lastMessageText;
}

int ConversationRows::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant ConversationRows::data(const QModelIndex &index, int role) const
{
    // Rejects rows out of range and indexes of other models, so the at() below cannot miss.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Conversation &conversation = m_rows.at(index.row());
    const ChatParticipant other = conversation.other(m_me);
    switch (role) {
    case ConversationIdRole:
        return conversation.id;
    case OtherUidRole:
        return other.uid;
    case UsernameRole:
        return other.username;
    case AvatarUrlRole:
        return other.avatarUrl.value_or(QString());
    case VerifiedRole:
        return other.isVerified;
    case StatusRole:
        return conversation.status;
    case PreviewRole:
        return previewOf(conversation, m_me);
    case TimeTextRole:
        return chatTimeLabel(conversation.activity());
    case CreatedTimeTextRole:
        return chatTimeLabel(conversation.createdAtEpochMillis);
    case UnreadRole:
        return isUnread(conversation, m_me);
    case LastMessageTextRole:
        return conversation.lastMessageText;
    default:
        return {};
    }
}

// Replaces Qt's default names. A new role needs an entry here and a case in data().
QHash<int, QByteArray> ConversationRows::roleNames() const
{
    return {{ConversationIdRole, "conversationId"}, {OtherUidRole, "otherUid"},
            {UsernameRole, "username"},             {AvatarUrlRole, "avatarUrl"},
            {VerifiedRole, "verified"},             {StatusRole, "status"},
            {PreviewRole, "preview"},               {TimeTextRole, "timeText"},
            {CreatedTimeTextRole, "createdTimeText"}, {UnreadRole, "unread"},
            {LastMessageTextRole, "lastMessageText"}};
}

#include "moc_ConversationRows.cpp"
