#include "ChatBadgeViewModel.h"

#include "repository/ChatRepository.h"

#include <QPointer>

ChatBadgeViewModel::ChatBadgeViewModel(QObject *parent) : QObject(parent)
{
}

int ChatBadgeViewModel::waitingCount(const QList<Conversation> &conversations, const QString &me)
{
    int waiting = 0;
    for (const Conversation &conversation : conversations) {
        if (conversation.status == QLatin1String("pending") && conversation.requestedTo == me)
            ++waiting;
        else if (conversation.status == QLatin1String("accepted")
                 && hasUnreadFromOthers(conversation.lastMessageSenderUid, conversation.lastMessageAtEpochMillis,
                                        conversation.readAt, me))
            ++waiting;
    }
    return waiting;
}

QString ChatBadgeViewModel::countText() const
{
    if (m_count < 1)
        return {};
    return m_count > 9 ? QStringLiteral("9+") : QString::number(m_count);
}

void ChatBadgeViewModel::start()
{
    if (m_listener)
        return;
    const QString me = ChatRepository::signedInUid();
    if (me.isEmpty())
        return;
    QPointer<ChatBadgeViewModel> self(this);
    m_listener = ChatRepository().observeConversations(
        [self, me](const QList<Conversation> &conversations) {
            if (self)
                self->setCount(waitingCount(conversations, me));
        },
        [](const BackendError &) {});
}

void ChatBadgeViewModel::setCount(int count)
{
    if (count == m_count)
        return;
    m_count = count;
    Q_EMIT countChanged();
}

#include "moc_ChatBadgeViewModel.cpp"
