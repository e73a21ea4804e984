/*
 * Carries out what a user does to comments, authors and feed items, and mirrors the outcome in the
 * view model's lists, counts and toasts. The public methods hand their arguments by value, with a
 * Self handle, to a matching run coroutine that does the work. That handle is tested after a wait,
 * because the view model may be gone by then. Follows, blocks and deletions change the shown state
 * first and correct it on failure, while sending, reporting and hiding touch it after the
 * repository call succeeds.
 */
#include "FeedViewModel.h"

#include "FeedRepositoryError.h"

#include "reports/ReportVisibility.h"
#include "text/FeatureText.h"

#include <algorithm>

namespace {

const QString reportItemReason = QStringLiteral("Unangemessener Inhalt");
const QString reportCommentReason = QStringLiteral("Unangemessener Kommentar");

// A result equal to the key is taken to mean that no translation was found, so the English text
// stands in for it.
QString reportSentText()
{
    const QString text = localizedString(QStringLiteral("reported_sent"));
    return text == QLatin1String("reported_sent") ? QStringLiteral("Report submitted") : text;
}

// Authors may delete their own content and admins may delete anyone's. Other roles gain nothing
// here, unlike in runSetModeratorHidden, which turns away just members.
bool mayDelete(const QString &authorUid, const User &user)
{
    return authorUid == user.uid || user.role == UserRole::admin;
}

} // namespace

// Does nothing when the item is not in m_items. The count is held at zero or above: a shown count
// of 0 with a delta of -1 stays 0.
void FeedViewModel::bumpCommentCount(const QString &itemId, qint64 delta)
{
    const auto found = std::find_if(m_items.cbegin(), m_items.cend(),
                                    [&](const FeedItem &item) { return item.id() == itemId; });
    if (found != m_items.cend())
        replace(found->withCommentCount(std::max<qint64>(0, found->commentCount() + delta)));
}

QCoro::Task<> FeedViewModel::openComments(FeedItem item)
{
    return runOpenComments(Self(this), std::move(item));
}

// The item is taken by value because the coroutine outlives the call that started it, and a
// reference could dangle after the first wait.
QCoro::Task<> FeedViewModel::runOpenComments(Self self, FeedItem item)
{
    // The old list is emptied before the wait, so comments of a previously opened item do not show
    // under this one while loading.
    self->setCommentsItem(item);
    self->setComments({});
    self->setCommentsLoading(true);
    QList<Comment> comments;
    try {
        comments = co_await self->m_feedRepo.getComments(item);
    } catch (...) {
        comments.clear();
    }
    if (!self)
        co_return;
    self->setComments(std::move(comments));
    self->setCommentsLoading(false);
}

QCoro::Task<> FeedViewModel::sendComment(FeedItem item, QString text, User user, std::optional<Comment> replyTo,
                                         std::optional<QString> stickerId, std::optional<QString> clientRequestId)
{
    return runSendComment(Self(this), std::move(item), std::move(text), std::move(user), std::move(replyTo),
                          std::move(stickerId), std::move(clientRequestId));
}

// Nothing is caught here: when addComment throws, the exception reaches whoever awaits the task,
// and neither the list nor the count has changed.
QCoro::Task<> FeedViewModel::runSendComment(Self self, FeedItem item, QString text, User user,
                                            std::optional<Comment> replyTo, std::optional<QString> stickerId,
                                            std::optional<QString> clientRequestId)
{
    // This repository lives in the coroutine's own frame rather than in the view model, so the
    // request does not depend on the view model surviving the wait.
    FeedRepository repository;
    const Comment comment = co_await repository.addComment(item, user, text.trimmed(), std::move(replyTo),
                                                           std::move(stickerId), std::move(clientRequestId));
    // The comments of another item, or none, may be open by now. The new comment must not be
    // appended to a list it does not belong to.
    if (!self || !self->m_commentsItem || self->m_commentsItem->id() != item.id())
        co_return;
    // The list may already hold this comment, for instance through a reload during the wait.
    // Leaving here avoids both a double entry and a second count.
    const bool known = std::any_of(self->m_comments.cbegin(), self->m_comments.cend(),
                                   [&](const Comment &shown) { return shown.id == comment.id; });
    if (known)
        co_return;
    self->setComments(self->m_comments + QList<Comment>{comment});
    self->bumpCommentCount(item.id(), 1);
}

QCoro::Task<> FeedViewModel::reportComment(Comment comment)
{
    return runReportComment(Self(this), std::move(comment));
}

QCoro::Task<> FeedViewModel::runReportComment(Self self, Comment comment)
{
    // Needs an open comments item, and ignores reports on the current user's own comments.
    if (!self->m_commentsItem || self->m_currentUserUid == comment.authorUid)
        co_return;
    // Copied before the wait because m_commentsItem can change or be cleared while the report is
    // under way.
    const FeedItem item = *self->m_commentsItem;
    std::exception_ptr failure;
    try {
        co_await self->m_feedRepo.reportComment(item, comment.id, reportCommentReason);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        self->setErrorToast(QStringLiteral("Meldung fehlgeschlagen: ") + describeFeedFailure(failure));
        co_return;
    }
    // Marked after the report has succeeded, so a failed one leaves no mark. An item path of "x/1"
    // and comment id "c7" give "x/1/comments/c7".
    ReportVisibility::shared().mark(item.documentPath() + QStringLiteral("/comments/") + comment.id);
    self->setToast(reportSentText());
}

QCoro::Task<> FeedViewModel::deleteComment(Comment comment, User user)
{
    return runDeleteComment(Self(this), std::move(comment), std::move(user));
}

QCoro::Task<> FeedViewModel::runDeleteComment(Self self, Comment comment, User user)
{
    if (!self->m_commentsItem || !mayDelete(comment.authorUid, user))
        co_return;
    const FeedItem item = *self->m_commentsItem;
    // The comment leaves the shown list at once, but the item's count drops only after the
    // repository confirms the deletion, so a failure needs no count correction.
    QList<Comment> remaining = self->m_comments;
    remaining.removeIf([&](const Comment &shown) { return shown.id == comment.id; });
    self->setComments(std::move(remaining));

    bool failed = false;
    try {
        co_await self->m_feedRepo.deleteComment(item, comment.id);
    } catch (...) {
        failed = true;
    }
    if (!self)
        co_return;
    if (!failed) {
        self->bumpCommentCount(item.id(), -1);
        co_return;
    }
    self->setErrorToast(QStringLiteral("Kommentar konnte nicht gelöscht werden."));
    // The reload stands outside the handler above because C++ forbids co_await inside a catch
    // block, hence the flag.
    try {
        QList<Comment> reloaded = co_await self->m_feedRepo.getComments(item);
        if (self)
            self->setComments(std::move(reloaded));
    } catch (...) {
    }
}

QCoro::Task<> FeedViewModel::toggleFollow(QString authorUid, User user)
{
    return runToggleFollow(Self(this), std::move(authorUid), std::move(user));
}

QCoro::Task<> FeedViewModel::runToggleFollow(Self self, QString authorUid, User user)
{
    if (authorUid == user.uid)
        co_return;
    // Read once before the set changes: it decides which request is sent and, on failure, which
    // way the change is undone.
    const bool wasFollowing = self->m_followingUids.contains(authorUid);
    self->m_signals.recordFollow(self->m_currentUserUid, authorUid, !wasFollowing);
    QSet<QString> changed = self->m_followingUids;
    if (wasFollowing)
        changed.remove(authorUid);
    else
        changed.insert(authorUid);
    self->setFollowingUids(std::move(changed));

    bool failed = false;
    try {
        if (wasFollowing)
            co_await self->m_social.unfollow(authorUid);
        else
            co_await self->m_social.follow(authorUid);
    } catch (...) {
        failed = true;
    }
    if (!self || !failed)
        co_return;
    // The undo starts from the present set, not from a copy taken earlier, so changes made during
    // the wait survive. With {a, b}, unfollowing b leaves {a}; if c is added meanwhile and the
    // request fails, the result is {a, b, c}.
    QSet<QString> restored = self->m_followingUids;
    if (wasFollowing)
        restored.insert(authorUid);
    else
        restored.remove(authorUid);
    self->setFollowingUids(std::move(restored));
    self->setErrorToast(QStringLiteral("Folgen konnte nicht gespeichert werden."));
}

QCoro::Task<> FeedViewModel::blockUser(QString uid, User user)
{
    return runBlockUser(Self(this), std::move(uid), std::move(user));
}

QCoro::Task<> FeedViewModel::runBlockUser(Self self, QString uid, User user)
{
    if (uid == user.uid)
        co_return;
    // Blocking takes effect locally before the request. Users cannot block themselves, as checked
    // above.
    self->setBlockedUids(self->m_blockedUids + QSet<QString>{uid});
    // The exception itself is kept, not just a flag, because the toast text is built from it after
    // the handler has ended.
    std::exception_ptr failure;
    try {
        co_await self->m_social.blockUser(uid);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (!failure) {
        self->setToast(QStringLiteral("Nutzer blockiert. Seine Beiträge werden nicht mehr angezeigt."));
        co_return;
    }
    // Takes just this uid out of the current set, so other blocks added during the wait remain.
    QSet<QString> restored = self->m_blockedUids;
    restored.remove(uid);
    self->setBlockedUids(std::move(restored));
    self->setErrorToast(QStringLiteral("Blockieren fehlgeschlagen: ") + describeFeedFailure(failure));
}

QCoro::Task<> FeedViewModel::deleteItem(FeedItem item, User user)
{
    return runDeleteItem(Self(this), std::move(item), std::move(user));
}

QCoro::Task<> FeedViewModel::runDeleteItem(Self self, FeedItem item, User user)
{
    if (!mayDelete(item.authorUid(), user))
        co_return;
    // Removal works by id on a copy of the list, which then replaces the shown one before the
    // request is sent.
    QList<FeedItem> remaining = self->m_items;
    remaining.removeIf([&](const FeedItem &loaded) { return loaded.id() == item.id(); });
    self->setItems(std::move(remaining));

    std::exception_ptr failure;
    try {
        co_await self->m_feedRepo.deleteItem(item);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !failure)
        co_return;
    self->setErrorToast(QStringLiteral("Löschen fehlgeschlagen: ") + describeFeedFailure(failure));
    try {
        // On failure the list is replaced by a fresh read of up to pageSize items rather than by
        // putting the removed item back.
        QList<FeedItem> reloaded = co_await self->m_feedRepo.getFeed(pageSize);
        if (self)
            self->setItems(std::move(reloaded));
    } catch (...) {
    }
}

QCoro::Task<> FeedViewModel::setModeratorHidden(FeedItem item, bool hidden, User user)
{
    return runSetModeratorHidden(Self(this), std::move(item), hidden, std::move(user));
}

QCoro::Task<> FeedViewModel::runSetModeratorHidden(Self self, FeedItem item, bool hidden, User user)
{
    // Any role other than member passes.
    if (user.role == UserRole::member)
        co_return;
    std::exception_ptr failure;
    try {
        co_await self->m_feedRepo.setModeratorHidden(item, hidden);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        self->setErrorToast(QStringLiteral("Moderation fehlgeschlagen: ") + describeFeedFailure(failure));
        co_return;
    }
    // The shown item changes after the repository accepted the new state, so a failure has nothing
    // to undo.
    self->replace(item.withHiddenByModerator(hidden));
    self->setToast(hidden ? QStringLiteral("Beitrag für andere Nutzer gesperrt.")
                          : QStringLiteral("Beitrag wieder freigegeben."));
}

QCoro::Task<> FeedViewModel::reportContent(FeedItem item)
{
    return runReportContent(Self(this), std::move(item));
}

QCoro::Task<> FeedViewModel::runReportContent(Self self, FeedItem item)
{
    std::exception_ptr failure;
    try {
        co_await self->m_feedRepo.reportContent(item, reportItemReason);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        self->setErrorToast(QStringLiteral("Meldung fehlgeschlagen: ") + describeFeedFailure(failure));
        co_return;
    }
    // Uses the item's bare document path, whereas a reported comment is marked under a longer path
    // below it. As there, a failed report returns before this point.
    ReportVisibility::shared().mark(item.documentPath());
    self->setToast(reportSentText());
}
