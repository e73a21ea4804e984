/*
 * Assembles the four writes of a follow or an unfollow into one batch and leaves the sending to
 * the caller. Edges and counters belong in the same batch, so that a failed edge precondition also
 * stops the counter changes.
 */
#include "SocialBatches.h"

#include "SocialIds.h"

#include "backend/FieldValue.h"

namespace {

QVariantMap counter(const QString &field, qint64 delta)
{
    // Sends a change instead of a total, so the current count need not be read first.
    return {{field, FieldValue::increment(delta)}};
}

} // namespace

namespace SocialBatches {

WriteBatch follow(const QString &me, const QString &target, qint64 createdAtEpochMillis)
{
    const QVariantMap edge{{QStringLiteral("createdAtEpochMillis"), createdAtEpochMillis}};
    WriteBatch batch;
    // The edge is stored from both sides: when a follows b, these lines create
    // "users/b/followers/a" and "users/a/following/b".
    batch.create(SocialIds::followerEdge(target, me), edge);
    batch.create(SocialIds::followingEdge(me, target), edge);
    batch.update(SocialIds::userDocument(target), counter(QStringLiteral("followerCount"), 1));
    batch.update(SocialIds::userDocument(me), counter(QStringLiteral("followingCount"), 1));
    return batch;
}

WriteBatch unfollow(const QString &me, const QString &target)
{
    WriteBatch batch;
    batch.deleteExisting(SocialIds::followerEdge(target, me));
    batch.deleteExisting(SocialIds::followingEdge(me, target));
    batch.update(SocialIds::userDocument(target), counter(QStringLiteral("followerCount"), -1));
    batch.update(SocialIds::userDocument(me), counter(QStringLiteral("followingCount"), -1));
    return batch;
}

} // namespace SocialBatches
