#include "ChatListViewModel.h"

#include "repository/ChatErrors.h"
#include "repository/ChatGroupRepository.h"
#include "repository/ChatRepository.h"

#include <QPointer>
#include <QTimer>

ChatListViewModel::ChatListViewModel(QObject *parent) : QObject(parent)
{
}

ChatListViewModel::~ChatListViewModel() = default;

void ChatListViewModel::start()
{
    if (m_listener)
        return;
    const QString me = ChatRepository::signedInUid();
    if (me != m_me) {
        m_me = me;
        Q_EMIT myUidChanged();
    }
    QPointer<ChatListViewModel> self(this);
    if (!me.isEmpty()) {
        m_listener = ChatRepository().observeConversations(
            [self, me](const QList<Conversation> &conversations) {
                if (self)
                    self->applyConversations(conversations, me);
            },
            [self](const BackendError &error) {
                if (!self)
                    return;
                self->setLoading(false);
                self->setLoadError(error.message());
            });
    } else {
        QTimer::singleShot(0, this, [this] { applyConversations({}, QString()); });
    }
    if (!m_listener)
        setLoading(false);
    if (m_groupListeners.empty()) {
        m_groupListeners = ChatGroupRepository().observeGroups([self, me](const QList<ChatGroup> &groups) {
            if (self)
                self->applyGroups(groups, me);
        });
    }
}

void ChatListViewModel::stop()
{
    m_listener.reset();
    m_groupListeners.clear();
}

void ChatListViewModel::applyConversations(const QList<Conversation> &conversations, const QString &me)
{
    setLoading(false);
    setLoadError(QString());
    QList<Conversation> chats;
    QList<Conversation> incoming;
    QList<Conversation> outgoing;
    for (const Conversation &conversation : conversations) {
        if (conversation.status == QLatin1String("accepted"))
            chats.append(conversation);
        else if (conversation.requestedTo == me)
            incoming.append(conversation);
        else if (conversation.requestedBy == me)
            outgoing.append(conversation);
    }
    m_chats.replace(chats, me);
    m_incoming.replace(incoming, me);
    m_outgoing.replace(outgoing, me);
}

void ChatListViewModel::applyGroups(const QList<ChatGroup> &groups, const QString &me)
{
    QList<ChatGroup> members;
    QList<ChatGroup> invites;
    for (const ChatGroup &group : groups) {
        if (group.members.contains(me))
            members.append(group);
        if (group.invited.contains(me))
            invites.append(group);
    }
    m_groups.replace(members, me);
    m_groupInvites.replace(invites, me);
}

void ChatListViewModel::setLoading(bool loading)
{
    if (loading == m_isLoading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

void ChatListViewModel::setLoadError(const QString &error)
{
    if (error == m_loadError)
        return;
    m_loadError = error;
    Q_EMIT loadErrorChanged();
}

void ChatListViewModel::setToast(const QString &toast)
{
    if (toast == m_toast)
        return;
    m_toast = toast;
    Q_EMIT toastChanged();
}

QCoro::Task<> ChatListViewModel::runAnswer(QPointer<ChatListViewModel> self, QString id, bool conversation, bool accept)
{
    std::exception_ptr failure;
    try {
        if (conversation && accept)
            co_await ChatRepository().accept(id);
        else if (conversation)
            co_await ChatRepository().decline(id);
        else if (accept)
            co_await ChatGroupRepository().accept(id);
        else
            co_await ChatGroupRepository().decline(id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !failure)
        co_return;
    self->setToast(describeAnswerFailure(accept, failure));
}

QCoro::Task<> ChatListViewModel::acceptConversation(Conversation conversation)
{
    return runAnswer(QPointer(this), conversation.id, true, true);
}

QCoro::Task<> ChatListViewModel::declineConversation(Conversation conversation)
{
    return runAnswer(QPointer(this), conversation.id, true, false);
}

QCoro::Task<> ChatListViewModel::acceptInvitation(ChatGroup group)
{
    return runAnswer(QPointer(this), group.id, false, true);
}

QCoro::Task<> ChatListViewModel::declineInvitation(ChatGroup group)
{
    return runAnswer(QPointer(this), group.id, false, false);
}

void ChatListViewModel::accept(const QString &conversationId)
{
    if (const auto conversation = m_incoming.find(conversationId))
        acceptConversation(*conversation);
}

void ChatListViewModel::decline(const QString &conversationId)
{
    if (const auto conversation = m_incoming.find(conversationId))
        declineConversation(*conversation);
}

void ChatListViewModel::acceptGroup(const QString &groupId)
{
    if (const auto group = m_groupInvites.find(groupId))
        acceptInvitation(*group);
}

void ChatListViewModel::declineGroup(const QString &groupId)
{
    if (const auto group = m_groupInvites.find(groupId))
        declineInvitation(*group);
}

#include "moc_ChatListViewModel.cpp"
