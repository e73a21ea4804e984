/*
 * Drives the screen of a group chat. start() refreshes the report state, then listens to the group
 * and to its messages; the group decides the bottom bar, and the messages fill the rows. The two
 * are tied together by m_messagesRefused: an invited rider is refused the messages, and the group
 * delivery that shows them as a member attaches that listener again. Sending, answering, leaving,
 * deleting and reporting are coroutines that test a QPointer after their wait, since the screen
 * may be gone by then.
 */
#include "GroupChatViewModel.h"

#include "ThreadActions.h"
#include "repository/ChatErrors.h"
#include "repository/ChatGroupRepository.h"
#include "repository/ChatRepository.h"

#include "Platform.h"
#include "device/DeviceLocale.h"
#include "reports/ReportVisibility.h"
#include "text/FeatureText.h"

#include <QDateTime>
#include <QLocale>

GroupChatViewModel::GroupChatViewModel(QObject *parent) : QObject(parent)
{
}

GroupChatViewModel::~GroupChatViewModel() = default;

// Does not move listeners that are already attached, so the id belongs before start().
void GroupChatViewModel::setGroupId(const QString &id)
{
    if (id == m_groupId)
        return;
    m_groupId = id;
    Q_EMIT groupIdChanged();
}

// An empty text means no bar: before the first delivery, while signed out, or for a rider who is
// neither invited nor a member. The invitation is tested first, so it wins if a rider stands in
// both lists.
QString GroupChatViewModel::bottomBar() const
{
    const QString me = ChatRepository::signedInUid();
    if (!m_group || me.isEmpty())
        return {};
    if (m_group->invited.contains(me))
        return QStringLiteral("invitation");
    if (m_group->members.contains(me))
        return QStringLiteral("composer");
    return {};
}

// Built anew at each call from the group's member snapshots; empty until a group was delivered.
QVariantMap GroupChatViewModel::memberNames() const
{
    QVariantMap names;
    if (m_group) {
        for (auto it = m_group->memberInfo.cbegin(); it != m_group->memberInfo.cend(); ++it)
            names.insert(it.key(), it.value().username);
    }
    return names;
}

void GroupChatViewModel::start()
{
    startListening();
}

QCoro::Task<> GroupChatViewModel::startListening()
{
    QPointer<GroupChatViewModel> self(this);
    co_await ReportVisibility::shared().refresh();
    // The listener is tested after the wait, so of two overlapping start() calls only the first to
    // resume attaches.
    if (!self || m_groupListener)
        co_return;
    ChatGroupRepository repository;
    m_groupListener = repository.observeGroup(
        m_groupId,
        [self](const std::optional<ChatGroup> &group) {
            if (self)
                self->applyGroup(group);
        },
        [self](const BackendError &error) {
            if (!self)
                return;
            // The backend refuses the group to a rider who is no longer a member or invited (one who
            // declined here, say): the group is gone for them, which is no error to show.
            if (error.is(ErrorDomain::database, BackendCode::PermissionDenied))
                self->applyGroup(std::nullopt);
            else
                self->setErrorToast(error.message());
        });
    attachMessages();
}

// Kept apart from startListening() because applyGroup() runs it again after a refusal. The
// assignment replaces the refused registration.
void GroupChatViewModel::attachMessages()
{
    QPointer<GroupChatViewModel> self(this);
    m_messagesListener = ChatGroupRepository().observeMessages(
        m_groupId,
        [self](const QList<ChatMessage> &messages) {
            if (self)
                self->applyMessages(messages);
        },
        [self](const BackendError &error) {
            if (!self)
                return;
            // Ends the loading state for a refused rider too, who would otherwise see it until
            // joining.
            self->applyMessages({});
            // The backend lets only members read the messages: an invited rider sees none until the
            // group shows them as a member, and no error for it.
            self->m_messagesRefused = error.is(ErrorDomain::database, BackendCode::PermissionDenied);
            if (!self->m_messagesRefused)
                self->setErrorToast(error.message());
        });
}

// Clearing the flag as well keeps a refusal from this round out of the next start(), which
// attaches the messages anyway.
void GroupChatViewModel::stop()
{
    m_groupListener.reset();
    m_messagesListener.reset();
    m_messagesRefused = false;
}

void GroupChatViewModel::applyGroup(const std::optional<ChatGroup> &group)
{
    m_group = group;
    Q_EMIT groupChanged();
    const QString me = ChatRepository::signedInUid();
    // An invited rider's first attempt sets the flag; after accepting, the next group delivery
    // lists them in members and the messages are attached once more. The flag is cleared first, so
    // further deliveries do not attach again. The listener test keeps a delivery that comes after
    // stop() from starting the messages anew. Other failures leave the flag false and are not
    // retried here.
    if (m_messagesRefused && m_messagesListener && group && group->members.contains(me)) {
        m_messagesRefused = false;
        attachMessages();
    }
    // An invited rider opening the screen leaves no read mark; only members do.
    if (group && group->members.contains(me)
        && hasUnreadFromOthers(group->lastMessageSenderUid, group->lastMessageAtEpochMillis, group->readAt, me))
        ChatGroupRepository().markRead(m_groupId);
}

void GroupChatViewModel::applyMessages(const QList<ChatMessage> &messages)
{
    // The same prefix report() uses for its key, so rows and reports name a message alike.
    m_messages.replace(messages, ChatRepository::signedInUid(), QStringLiteral("groups/") + m_groupId);
    if (m_messagesLoading) {
        m_messagesLoading = false;
        Q_EMIT messagesLoadingChanged();
    }
}

void GroupChatViewModel::setSending(bool sending)
{
    if (sending == m_isSending)
        return;
    m_isSending = sending;
    Q_EMIT isSendingChanged();
}

void GroupChatViewModel::setLeft()
{
    if (m_left)
        return;
    m_left = true;
    Q_EMIT leftChanged();
}

void GroupChatViewModel::setErrorToast(const QString &text)
{
    if (text == m_errorToast)
        return;
    m_errorToast = text;
    Q_EMIT errorToastChanged();
}

void GroupChatViewModel::setReportToast(const QString &text)
{
    if (text == m_reportToast)
        return;
    m_reportToast = text;
    Q_EMIT reportToastChanged();
}

void GroupChatViewModel::send(const QString &text)
{
    runSend(QPointer(this), text, true);
}

// Static, so its own frame holds the guard and the text across the wait. sent() is kept for
// drafts: after a live share announcement it would make the screen treat the unsent draft as gone.
QCoro::Task<> GroupChatViewModel::runSend(QPointer<GroupChatViewModel> self, QString text, bool fromDraft)
{
    const bool done = co_await self->sendText(std::move(text));
    if (self && done && fromDraft)
        Q_EMIT self->sent();
}

QCoro::Task<bool> GroupChatViewModel::sendText(QString text)
{
    // Blank text and a second send during a running one end here silently, without a toast.
    if (m_isSending || text.trimmed().isEmpty())
        co_return false;
    QPointer<GroupChatViewModel> self(this);
    setSending(true);
    QCoro::Task<> action = ChatGroupRepository().sendMessage(m_groupId, text);
    const QString failure = co_await chatActionFailure(std::move(action));
    if (!self)
        co_return false;
    if (!failure.isEmpty())
        setErrorToast(failure);
    // Reached after a failure too; left set, the flag would turn away every later text.
    setSending(false);
    co_return failure.isEmpty();
}

void GroupChatViewModel::sendLocation(double lat, double lng)
{
    sendPosition(lat, lng);
}

QCoro::Task<> GroupChatViewModel::sendPosition(double lat, double lng)
{
    QPointer<GroupChatViewModel> self(this);
    QCoro::Task<> action = ChatGroupRepository().shareLocation(m_groupId, lat, lng);
    const QString failure = co_await chatActionFailure(std::move(action));
    if (self && !failure.isEmpty())
        setErrorToast(failure);
}

void GroupChatViewModel::announceLiveShare(double untilEpochMillis)
{
    // Dropped like any text while another one is being sent; the draft is not the one sent.
    runSend(QPointer(this), liveShareText(qint64(untilEpochMillis)), false);
}

// Formats only the time of day, in the device's zone and its locale's short form. For 3600000,
// which is 01:00 UTC, a device one hour ahead of UTC writes 02:00. The end's date is not
// mentioned, so an end after midnight shows just its time.
QString GroupChatViewModel::liveShareText(qint64 untilEpochMillis)
{
    const QLocale locale(Platform::current().locale().identifier());
    const QString time =
        locale.toString(QDateTime::fromMSecsSinceEpoch(untilEpochMillis).toLocalTime().time(), QLocale::ShortFormat);
    return featureText(QStringLiteral("📍 Ich teile meinen Live-Standort bis "), QStringLiteral("📍 I am sharing my live location until "))
        + time + featureText(QStringLiteral(" (Freunde-Karte)."), QStringLiteral(" (friends map)."));
}

void GroupChatViewModel::accept()
{
    answer(true);
}

void GroupChatViewModel::decline()
{
    answer(false);
}

QCoro::Task<> GroupChatViewModel::answer(bool accept)
{
    QPointer<GroupChatViewModel> self(this);
    ChatGroupRepository repository;
    // The conditional evaluates one branch, so only the chosen request is made.
    QCoro::Task<> action = accept ? repository.accept(m_groupId) : repository.decline(m_groupId);
    const QString failure = co_await answerFailure(accept, std::move(action));
    if (!self)
        co_return;
    // The screen stays after either answer: the group's listener turns the bar into the composer or
    // takes it away.
    if (!failure.isEmpty())
        setErrorToast(failure);
}

void GroupChatViewModel::leaveGroup()
{
    leave();
}

// Unlike answer(), success here is reported through setLeft(), so the screen can react without
// waiting for the group listener. On failure the rider gets the toast and m_left stays as it was.
QCoro::Task<> GroupChatViewModel::leave()
{
    QPointer<GroupChatViewModel> self(this);
    QCoro::Task<> action = ChatGroupRepository().leave(m_groupId);
    const QString failure = co_await chatActionFailure(std::move(action));
    if (!self)
        co_return;
    if (!failure.isEmpty())
        setErrorToast(failure);
    else
        setLeft();
}

// An id that is not among the rows does nothing. The coroutine receives its own copy of the
// message, so rows replaced during the wait do not matter.
void GroupChatViewModel::deleteMessage(const QString &messageId)
{
    if (const auto message = m_messages.find(messageId))
        deleteOwn(*message);
}

QCoro::Task<> GroupChatViewModel::deleteOwn(ChatMessage message)
{
    // Ends silently for another rider's message, before any request is made.
    if (message.senderUid != ChatRepository::signedInUid())
        co_return;
    QPointer<GroupChatViewModel> self(this);
    QCoro::Task<> action = deleteOwnMessage(QStringLiteral("groupId"), m_groupId, message.id);
    const QString failure = co_await chatActionFailure(std::move(action));
    if (self && !failure.isEmpty())
        setErrorToast(failure);
}

void GroupChatViewModel::reportMessage(const QString &messageId)
{
    if (const auto message = m_messages.find(messageId))
        report(*message);
}

QCoro::Task<> GroupChatViewModel::report(ChatMessage message)
{
    QPointer<GroupChatViewModel> self(this);
    QCoro::Task<> action = reportChatMessage(message.id, m_groupId, true);
    const QString failure = co_await chatActionFailure(std::move(action));
    if (!self)
        co_return;
    // A failed report must not be marked, or the message would count as reported without a report
    // having gone out.
    if (!failure.isEmpty()) {
        setErrorToast(failure);
        co_return;
    }
    ReportVisibility::shared().mark(QStringLiteral("groups/") + m_groupId + QStringLiteral("/messages/") + message.id);
    setReportToast(reportSentText());
}

#include "moc_GroupChatViewModel.cpp"
