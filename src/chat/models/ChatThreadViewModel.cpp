/*
 * Drives the screen of a one-to-one chat. start() refreshes the report state, attaches one
 * listener to the conversation and one to its messages, then reads the other rider's account.
 * Deliveries pass through the apply methods into m_conversation and m_messages, which bottomBar()
 * and the rows draw on. The actions are coroutines that may still be waiting when the screen is
 * gone, so they hold a QPointer and test it before touching members again. The other rider's uid
 * has to be set before start(), because the conversation's id is derived from it.
 */
#include "ChatThreadViewModel.h"

#include "repository/ChatErrors.h"
#include "repository/ChatRepository.h"
#include "ThreadActions.h"
#include "location/LiveShareAnnouncement.h"

#include "reports/ReportVisibility.h"
#include "session/AuthRepository.h"

ChatThreadViewModel::ChatThreadViewModel(QObject *parent) : QObject(parent)
{
}

ChatThreadViewModel::~ChatThreadViewModel() = default;

// A new uid drops what was known about the previous rider, so no old name or deleted mark shows
// beside it. The empty username also lets applyConversation() fill in the snapshot. Listeners
// already attached stay on the id they were started with.
void ChatThreadViewModel::setOtherUid(const QString &uid)
{
    if (uid == m_otherUid)
        return;
    m_otherUid = uid;
    m_other = ChatParticipant{uid, {}, std::nullopt, false};
    m_otherDeleted = false;
    Q_EMIT otherUidChanged();
    Q_EMIT otherChanged();
}

QString ChatThreadViewModel::conversationId() const
{
    const QString me = ChatRepository::signedInUid();
    return me.isEmpty() ? QString() : Conversation::idFor(me, m_otherUid);
}

QString ChatThreadViewModel::reportParent() const
{
    const QString id = conversationId();
    return id.isEmpty() ? QString() : QStringLiteral("conversations/") + id;
}

// The order matters: a deleted account beats any stored status, and without a conversation the
// composer is open for a first message. A request the signed-in rider declined falls through to
// the last line: with status "declined", requestedBy "b" and me "a", no test matches and "a" gets
// "composer", while "b" gets "declined".
QString ChatThreadViewModel::bottomBar() const
{
    if (m_otherDeleted)
        return QStringLiteral("gone");
    if (!m_conversation)
        return QStringLiteral("composer");
    const QString me = ChatRepository::signedInUid();
    if (m_conversation->status == QLatin1String("pending") && m_conversation->requestedTo == me)
        return QStringLiteral("decision");
    if (m_conversation->status == QLatin1String("pending") && m_conversation->requestedBy == me)
        return QStringLiteral("pending");
    if (m_conversation->status == QLatin1String("declined") && m_conversation->requestedBy == me)
        return QStringLiteral("declined");
    return QStringLiteral("composer");
}

void ChatThreadViewModel::start()
{
    startListening();
}

QCoro::Task<> ChatThreadViewModel::startListening()
{
    QPointer<ChatThreadViewModel> self(this);
    co_await ReportVisibility::shared().refresh();
    if (!self)
        co_return;
    // Tested after the wait, so two quick start() calls attach one pair of listeners: the second
    // to resume finds the registration of the first.
    if (!m_conversationListener) {
        const QString id = conversationId();
        ChatRepository repository;
        // The callback keeps the id by value, so markRead() names the conversation listened to
        // even if the signed-in rider changes later.
        m_conversationListener = repository.observeConversation(
            id,
            [self, id](const std::optional<Conversation> &conversation) {
                if (self)
                    self->applyConversation(conversation, id);
            },
            [self](const BackendError &error) {
                if (self)
                    self->setErrorToast(error.message());
            });
        m_messagesListener = repository.observeMessages(
            id,
            [self](const QList<ChatMessage> &messages) {
                if (self)
                    self->applyMessages(messages);
            },
            [self](const BackendError &error) {
                if (!self)
                    return;
                // The empty list ends the loading state, which a failed first delivery would
                // otherwise leave on.
                self->applyMessages({});
                self->setErrorToast(error.message());
            });
    }
    co_await readOther(self, m_otherUid);
}

// Static with arguments by value: the coroutine's frame owns them across the wait, whatever
// happens to the object.
QCoro::Task<> ChatThreadViewModel::readOther(QPointer<ChatThreadViewModel> self, QString uid)
{
    std::optional<User> user;
    try {
        user = co_await AuthRepository().getUserById(uid);
    } catch (...) {
        // Unknown is not gone: a failed read leaves the chat as it was.
        co_return;
    }
    // If otherUid changed during the read, this answer would put the old rider's name on the new
    // one.
    if (!self || self->m_otherUid != uid)
        co_return;
    // A read that succeeds without a record means the account is gone. setOther() is then skipped,
    // so the last known name stays.
    self->setOtherDeleted(!user);
    if (user)
        self->setOther(ChatParticipant{uid, user->username, user->avatarUrl, user->isVerified});
}

// Emptying the registrations is what lets the next start() attach again. messagesLoading is not
// raised, so a restart keeps showing the old rows.
void ChatThreadViewModel::stop()
{
    m_conversationListener.reset();
    m_messagesListener.reset();
}

void ChatThreadViewModel::applyConversation(const std::optional<Conversation> &conversation, const QString &id)
{
    m_conversation = conversation;
    Q_EMIT conversationChanged();
    if (!conversation)
        return;
    // The snapshot inside the conversation only bridges the time until readOther() delivers. Once
    // a username is known, later deliveries cannot replace the account's own data with it.
    if (m_other.username.isEmpty()) {
        const auto snapshot = conversation->participantInfo.constFind(m_otherUid);
        if (snapshot != conversation->participantInfo.cend())
            setOther(*snapshot);
    }
    const QString me = ChatRepository::signedInUid();
    if (hasUnreadFromOthers(conversation->lastMessageSenderUid, conversation->lastMessageAtEpochMillis,
                            conversation->readAt, me))
        ChatRepository().markRead(id);
}

void ChatThreadViewModel::applyMessages(const QList<ChatMessage> &messages)
{
    m_messages.replace(messages, ChatRepository::signedInUid(), reportParent());
    setMessagesLoading(false);
}

void ChatThreadViewModel::setOther(const ChatParticipant &other)
{
    if (other == m_other)
        return;
    m_other = other;
    Q_EMIT otherChanged();
}

void ChatThreadViewModel::setOtherDeleted(bool deleted)
{
    if (deleted == m_otherDeleted)
        return;
    m_otherDeleted = deleted;
    Q_EMIT otherChanged();
    // bottomBar is notified through conversationChanged, and the deleted mark is the first thing
    // it tests.
    Q_EMIT conversationChanged();
}

void ChatThreadViewModel::setSending(bool sending)
{
    if (sending == m_isSending)
        return;
    m_isSending = sending;
    Q_EMIT isSendingChanged();
}

void ChatThreadViewModel::setMessagesLoading(bool loading)
{
    if (loading == m_messagesLoading)
        return;
    m_messagesLoading = loading;
    Q_EMIT messagesLoadingChanged();
}

// An equal text is silent, so the toast has to be cleared before the same failure can show again.
void ChatThreadViewModel::setErrorToast(const QString &text)
{
    if (text == m_errorToast)
        return;
    m_errorToast = text;
    Q_EMIT errorToastChanged();
}

void ChatThreadViewModel::setReportToast(const QString &text)
{
    if (text == m_reportToast)
        return;
    m_reportToast = text;
    Q_EMIT reportToastChanged();
}

void ChatThreadViewModel::send(const QString &text)
{
    runSend(QPointer(this), text);
}

QCoro::Task<> ChatThreadViewModel::runSend(QPointer<ChatThreadViewModel> self, QString text)
{
    const bool done = co_await self->sendText(std::move(text));
    if (self && done)
        Q_EMIT self->sent();
}

QCoro::Task<bool> ChatThreadViewModel::sendText(QString text)
{
    // The flag is set before the first wait, so a second tap during a send ends here without a
    // toast.
    if (m_isSending || m_otherDeleted || text.trimmed().isEmpty())
        co_return false;
    QPointer<ChatThreadViewModel> self(this);
    setSending(true);
    std::exception_ptr failure;
    try {
        co_await ChatRepository().send(m_otherUid, text);
    } catch (...) {
        // Keeping the exception lets success and failure share the path below, where the guard is
        // tested before any member is touched.
        failure = std::current_exception();
    }
    if (!self)
        co_return false;
    if (failure)
        setErrorToast(describeChatFailure(failure));
    setSending(false);
    co_return !failure;
}

// Goes past runSend(), so no sent() is emitted and the draft is not mistaken for the text that
// went out.
void ChatThreadViewModel::announceLiveShare(double expiresAt)
{
    sendText(liveShareAnnouncement(expiresAt));
}

void ChatThreadViewModel::sendLocation(double lat, double lng)
{
    sendPosition(lat, lng);
}

// Neither reads nor sets isSending, so a position can go out while a text is in flight.
QCoro::Task<> ChatThreadViewModel::sendPosition(double lat, double lng)
{
    if (m_otherDeleted)
        co_return;
    QPointer<ChatThreadViewModel> self(this);
    QCoro::Task<> action = ChatRepository().shareLocation(m_otherUid, lat, lng);
    const QString failure = co_await chatActionFailure(std::move(action));
    if (self && !failure.isEmpty())
        setErrorToast(failure);
}

void ChatThreadViewModel::accept()
{
    answer(true);
}

void ChatThreadViewModel::decline()
{
    answer(false);
}

QCoro::Task<> ChatThreadViewModel::answer(bool accept)
{
    QPointer<ChatThreadViewModel> self(this);
    const QString id = conversationId();
    ChatRepository repository;
    // Only the chosen call is made. m_conversation is not changed here; the bottom bar follows the
    // listener's next delivery.
    QCoro::Task<> action = accept ? repository.accept(id) : repository.decline(id);
    const QString failure = co_await answerFailure(accept, std::move(action));
    if (self && !failure.isEmpty())
        setErrorToast(failure);
}

void ChatThreadViewModel::deleteMessage(const QString &messageId)
{
    if (const auto message = m_messages.find(messageId))
        deleteOwn(*message);
}

QCoro::Task<> ChatThreadViewModel::deleteOwn(ChatMessage message)
{
    const QString me = ChatRepository::signedInUid();
    if (message.senderUid != me)
        co_return;
    QPointer<ChatThreadViewModel> self(this);
    QCoro::Task<> action = deleteOwnMessage(QStringLiteral("conversationId"), conversationId(), message.id);
    const QString failure = co_await chatActionFailure(std::move(action));
    if (self && !failure.isEmpty())
        setErrorToast(failure);
}

void ChatThreadViewModel::reportMessage(const QString &messageId)
{
    if (const auto message = m_messages.find(messageId))
        report(*message);
}

QCoro::Task<> ChatThreadViewModel::report(ChatMessage message)
{
    QPointer<ChatThreadViewModel> self(this);
    // Taken before the wait, so the key marked below is the one that was reported.
    const QString id = conversationId();
    QCoro::Task<> action = reportChatMessage(message.id, id, false);
    const QString failure = co_await chatActionFailure(std::move(action));
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        setErrorToast(failure);
        co_return;
    }
    ReportVisibility::shared().mark(QStringLiteral("conversations/") + id + QStringLiteral("/messages/") + message.id);
    setReportToast(reportSentText());
}

#include "moc_ChatThreadViewModel.cpp"
