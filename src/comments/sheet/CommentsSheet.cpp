/*
 * Keeps the state of a comment being composed and carries out the sheet's buttons against the feed
 * state. Rows flow one way: a change of rider or feed data runs refreshList(), which filters the
 * feed's comments and replaces the list model's contents. A send goes through submit() into
 * runSubmit(), where m_isSending keeps a second one from starting. pressSend() and pickSticker()
 * take a new request id first, while retrySend() reuses the current one. Composer fields share the
 * single signal composerChanged, so a method changes its fields first and emits afterwards.
 */
#include "CommentsSheet.h"

#include "VisibleComments.h"

#include "stickers/StickerHTTPError.h"

#include "Platform.h"
#include "session/AuthViewModel.h"
#include "state/FeedViewModel.h"

#include <QUuid>

namespace {

// The send button's test: only the space separators and the tab count as blank here, so a draft of
// line breaks enables it (and sends nothing).
bool blankForButton(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c == u'\t' || c.category() == QChar::Separator_Space;
    });
}

} // namespace

CommentsSheet::CommentsSheet(QObject *parent) : QObject(parent), m_clientRequestId(newRequestId())
{
    // Which comments are listed depends on the rider's uid and role, so a change of user must
    // filter again even when the feed is unchanged.
    connect(&Platform::current().shared<AuthViewModel>(), &AuthViewModel::currentUserChanged, this,
            &CommentsSheet::refreshList);
}

QString CommentsSheet::newRequestId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

std::optional<User> CommentsSheet::rider() const
{
    return Platform::current().shared<AuthViewModel>().currentUser();
}

void CommentsSheet::setFeed(FeedViewModel *feed)
{
    if (feed == m_feed)
        return;
    // Without this, the previous feed would go on refreshing the sheet, and setting it again later
    // would connect it twice.
    if (m_feed)
        disconnect(m_feed, nullptr, this, nullptr);
    m_feed = feed;
    if (m_feed) {
        connect(m_feed, &FeedViewModel::commentsChanged, this, &CommentsSheet::refreshList);
        connect(m_feed, &FeedViewModel::socialChanged, this, &CommentsSheet::refreshList);
    }
    // The rows are replaced before feedChanged goes out, so its receivers already find the new
    // feed's comments.
    refreshList();
    Q_EMIT feedChanged();
}

bool CommentsSheet::loading() const
{
    return m_feed && m_feed->commentsLoading();
}

QList<Comment> CommentsSheet::visibleComments() const
{
    const std::optional<User> user = rider();
    if (!m_feed || !user)
        return {};
    // The leading :: selects the free function; without it the name would resolve to this method.
    return ::visibleComments(m_feed->comments(), m_feed->blockedUids(), user->uid, user->role);
}

void CommentsSheet::refreshList()
{
    const std::optional<User> user = rider();
    const QString itemPath = m_feed && m_feed->commentsItem() ? m_feed->commentsItem()->documentPath() : QString();
    m_list.setComments(visibleComments(), itemPath, user ? user->uid : QString(),
                       user ? user->role : UserRole::member);
    // Emitted even when the rows are the same, because the loading property is notified through
    // this signal too.
    Q_EMIT listChanged();
}

void CommentsSheet::setDraft(const QString &draft)
{
    if (draft == m_draft)
        return;
    m_draft = draft;
    Q_EMIT composerChanged();
}

void CommentsSheet::setLarge(bool large)
{
    if (large == m_large)
        return;
    m_large = large;
    Q_EMIT composerChanged();
}

bool CommentsSheet::canSend() const
{
    return !m_isSending && !blankForButton(m_draft);
}

void CommentsSheet::setSending(bool sending)
{
    // Emits without comparing, so runSubmit() can change several fields and publish them all with
    // this one call.
    m_isSending = sending;
    Q_EMIT composerChanged();
}

QCoro::Task<> CommentsSheet::submit()
{
    return runSubmit(Self(this));
}

// Static and given a QPointer, because the sheet can be destroyed while the coroutine is
// suspended; a member coroutine would resume with a dangling this.
QCoro::Task<> CommentsSheet::runSubmit(Self self)
{
    if (self->m_isSending)
        co_return;
    // A sticker needs no draft. Otherwise trimmed() decides, which strips line breaks as well, so
    // a draft of "\n" passes canSend() and stops here.
    if (!self->m_pendingSticker && self->m_draft.trimmed().isEmpty())
        co_return;
    const std::optional<User> user = self->rider();
    const QPointer<FeedViewModel> feed = self->m_feed;
    if (!user || !feed || !feed->commentsItem())
        co_return;
    // The old error is cleared before setSending() emits, so the message disappears as the new
    // send begins.
    self->m_sendError.reset();
    self->setSending(true);

    // What is sent is fixed here, whatever the rider changes while it is under way.
    const std::optional<CommentSticker> sticker = self->m_pendingSticker;
    const std::optional<Comment> replyTo = self->m_replyTo;
    const QString requestId = self->m_clientRequestId;
    const QString draft = self->m_draft;
    const FeedItem item = *feed->commentsItem();
    // A sticker comment carries the sticker's title as its text, and whatever is in the draft is
    // not sent.
    const QString text = sticker ? sticker->title : draft;
    const std::optional<QString> stickerId = sticker ? std::optional<QString>(sticker->id) : std::nullopt;
    // Only a sticker send passes the request id on; a text comment goes out without one.
    const std::optional<QString> sentRequestId = sticker ? std::optional<QString>(requestId) : std::nullopt;
    std::exception_ptr failure;
    try {
        // A named task: g++ 12 mishandles temporaries inside a co_await expression.
        QCoro::Task<> sending = feed->sendComment(item, text, *user, replyTo, stickerId, sentRequestId);
        co_await std::move(sending);
    } catch (...) {
        failure = std::current_exception();
    }
    // Self is null if the sheet was destroyed during the wait. This has to come before any member
    // is touched, on success and failure alike.
    if (!self)
        co_return;
    if (failure) {
        // The reply target decides the wording: a sticker sent as a reply gets the reply message,
        // not the sticker one. The other composer fields stay as they are for a retry.
        self->m_sendError = replyTo ? replyErrorMessage(failure) : stickerErrorMessage(failure);
        self->setSending(false);
        co_return;
    }
    // Text typed before a sticker was picked was not part of that send, so it stays in the input
    // bar.
    if (!sticker)
        self->m_draft.clear();
    self->m_pendingSticker.reset();
    self->m_replyTo.reset();
    self->m_showStickers = false;
    self->m_clientRequestId = newRequestId();
    // Comes last because it emits composerChanged, which publishes all the resets above together.
    self->setSending(false);
}

void CommentsSheet::pressSend()
{
    if (!canSend())
        return;
    // runSubmit() prefers a pending sticker to the draft, so one left from a failed send would
    // otherwise go out in place of the typed text.
    m_pendingSticker.reset();
    m_clientRequestId = newRequestId();
    Q_EMIT composerChanged();
    submit();
}

void CommentsSheet::pickSticker(const QString &id, const QString &title)
{
    if (m_isSending)
        return;
    m_pendingSticker = CommentSticker{id, title};
    // Each pick counts as a new request, even of the same sticker; only retrySend() repeats an id.
    m_clientRequestId = newRequestId();
    Q_EMIT composerChanged();
    submit();
}

void CommentsSheet::retrySend()
{
    if (m_isSending)
        return;
    submit();
}

void CommentsSheet::cancelSend()
{
    if (m_isSending)
        return;
    // Draft and reply target are kept, so the rider can go on writing after giving up the failed
    // send.
    m_sendError.reset();
    m_pendingSticker.reset();
    m_clientRequestId = newRequestId();
    Q_EMIT composerChanged();
}

void CommentsSheet::toggleStickers()
{
    if (m_isSending)
        return;
    m_showStickers = !m_showStickers;
    if (m_showStickers)
        m_large = true;
    Q_EMIT composerChanged();
}

void CommentsSheet::answer(const QString &commentId)
{
    // Only a listed comment can be answered; an unknown id leaves the current reply target alone
    // and emits nothing.
    if (const std::optional<Comment> comment = m_list.find(commentId)) {
        m_replyTo = comment;
        Q_EMIT composerChanged();
        Q_EMIT replyStarted();
    }
}

void CommentsSheet::clearReplyTo()
{
    if (m_isSending || !m_replyTo)
        return;
    m_replyTo.reset();
    Q_EMIT composerChanged();
}

void CommentsSheet::askReport(const QString &commentId)
{
    // An id that is not listed clears the pending report, so no confirmation is asked for.
    m_pendingReport = m_list.find(commentId);
    Q_EMIT reportChanged();
}

void CommentsSheet::confirmReport()
{
    // Takes the report out before emitting, so a second confirmation finds nothing and the comment
    // is reported once per request.
    const std::optional<Comment> comment = std::exchange(m_pendingReport, std::nullopt);
    Q_EMIT reportChanged();
    if (comment && m_feed)
        m_feed->reportComment(*comment);
}

void CommentsSheet::cancelReport()
{
    m_pendingReport.reset();
    Q_EMIT reportChanged();
}

void CommentsSheet::deleteComment(const QString &commentId)
{
    const std::optional<Comment> comment = m_list.find(commentId);
    const std::optional<User> user = rider();
    if (comment && user && m_feed)
        m_feed->deleteComment(*comment, *user);
}

// m_isSending is left alone: a running send still blocks a new one until runSubmit() clears it.
void CommentsSheet::reset()
{
    m_draft.clear();
    m_showStickers = false;
    m_large = false;
    m_sendError.reset();
    m_pendingSticker.reset();
    m_clientRequestId = newRequestId();
    m_replyTo.reset();
    m_pendingReport.reset();
    Q_EMIT composerChanged();
    Q_EMIT reportChanged();
}

bool CommentsSheet::openContent(const QString &collection, const QString &id)
{
    if (!m_feed)
        return false;
    for (const FeedItem &item : m_feed->items()) {
        if (item.collection() == collection && item.id() == id) {
            // The loop is left right after this call, so the iteration never continues over items
            // that opening might have changed.
            m_feed->openComments(item);
            return true;
        }
    }
    return false;
}

#include "moc_CommentsSheet.cpp"
