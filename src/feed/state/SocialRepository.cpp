/*
 * Reads and writes the signed-in user's follows and blocks as database documents. The member
 * functions only forward to free coroutines that take their arguments by value and use no
 * repository object, so a running task does not need the object that started it. A follow is
 * stored as one edge below each of the two users plus a counter on each, and these four writes
 * share one batch so that they cannot drift apart.
 */
#include "SocialRepository.h"

#include "FeedBackend.h"

#include "backend/DocumentDatabase.h"
#include "backend/FieldValue.h"
#include "text/DictionaryReaders.h"

namespace {

DocumentPath followingEdge(const QString &uid, const QString &target)
{
    return DocumentPath(QStringLiteral("users"), uid).collection(QStringLiteral("following")).document(target);
}

DocumentPath followerEdge(const QString &target, const QString &uid)
{
    return DocumentPath(QStringLiteral("users"), target).collection(QStringLiteral("followers")).document(uid);
}

QCoro::Task<QSet<QString>> readBlocked()
{
    QSet<QString> blocked;
    const std::optional<QString> uid = FeedBackend::signedInUid();
    if (!uid)
        co_return blocked;
    const Query query = Query(CollectionPath(QStringLiteral("blockedUsers")))
                            .where(QStringLiteral("currentUserId"), Query::Op::Equal, *uid);
    const QuerySnapshot documents = co_await FeedBackend::database().getDocuments(query);
    for (const DocumentSnapshot &document : documents.documents) {
        // A document without a readable "blockedUserId" is skipped and does not fail the whole
        // read.
        if (const std::optional<QString> blockedUid = str(document.data, QStringLiteral("blockedUserId")))
            blocked.insert(*blockedUid);
    }
    co_return blocked;
}

QCoro::Task<QSet<QString>> readFollowing()
{
    QSet<QString> following;
    const std::optional<QString> uid = FeedBackend::signedInUid();
    if (!uid)
        co_return following;
    const Query query(DocumentPath(QStringLiteral("users"), *uid).collection(QStringLiteral("following")));
    const QuerySnapshot documents = co_await FeedBackend::database().getDocuments(query);
    for (const DocumentSnapshot &document : documents.documents)
        following.insert(document.id);
    co_return following;
}

// Brings the follow to the wanted state, true for following and false for not. Following oneself
// is ignored.
QCoro::Task<> changeFollow(QString target, bool following)
{
    const std::optional<QString> uid = FeedBackend::signedInUid();
    if (!uid || *uid == target)
        co_return;
    const DocumentSnapshot edge = co_await FeedBackend::database().getDocument(followingEdge(*uid, target));
    // The own edge decides whether there is anything to do. Without this test a repeated follow
    // would raise both counters again, and an unfollow without a follow would lower them.
    if (edge.exists == following)
        co_return;
    // The counters get a difference, not a total computed here: an unfollow turns the target's 12
    // followers into 11 and the own 5 followed into 4.
    const qint64 delta = following ? 1 : -1;
    WriteBatch batch;
    if (following) {
        const QVariantMap mine{{QStringLiteral("createdAtEpochMillis"), FeedBackend::nowMs()}};
        batch.set(followingEdge(*uid, target), mine);
        batch.set(followerEdge(target, *uid), mine);
    } else {
        batch.deleteDocument(followingEdge(*uid, target));
        batch.deleteDocument(followerEdge(target, *uid));
    }
    // Merge changes the counter alone; a plain set would replace the rest of the user's document.
    batch.set(DocumentPath(QStringLiteral("users"), target),
              {{QStringLiteral("followerCount"), FieldValue::increment(delta)}}, SetMode::Merge);
    batch.set(DocumentPath(QStringLiteral("users"), *uid),
              {{QStringLiteral("followingCount"), FieldValue::increment(delta)}}, SetMode::Merge);
    co_await FeedBackend::database().commit(std::move(batch));
}

QCoro::Task<> writeBlock(QString blockedUid)
{
    const std::optional<QString> uid = FeedBackend::signedInUid();
    if (!uid || *uid == blockedUid)
        co_return;
    const QVariantMap block{{QStringLiteral("currentUserId"), *uid},
                            {QStringLiteral("blockedUserId"), blockedUid},
                            {QStringLiteral("createdAtEpochMillis"), FeedBackend::nowMs()}};
    // The id is built from both uids, so "u1" blocking "u2" gives "u1_u2". Blocking again
    // overwrites that document with a new time and adds no second one. Follow edges are not
    // touched.
    const DocumentPath path(QStringLiteral("blockedUsers"), *uid + QLatin1Char('_') + blockedUid);
    co_await FeedBackend::database().set(path, block);
}

} // namespace

QCoro::Task<QSet<QString>> SocialRepository::getBlockedUids() const
{
    return readBlocked();
}

QCoro::Task<QSet<QString>> SocialRepository::getFollowingUids() const
{
    return readFollowing();
}

QCoro::Task<> SocialRepository::follow(QString targetUid) const
{
    return changeFollow(std::move(targetUid), true);
}

QCoro::Task<> SocialRepository::unfollow(QString targetUid) const
{
    return changeFollow(std::move(targetUid), false);
}

QCoro::Task<> SocialRepository::blockUser(QString blockedUid) const
{
    return writeBlock(std::move(blockedUid));
}
