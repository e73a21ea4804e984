/*
 * Adds a step to account erasure that removes a user's follow edges and block records. The step
 * runs its passes one after another: followers, followed riders, then blocks. An exception in one
 * pass keeps the later ones from starting.
 */
#include "SocialGraphErasure.h"

#include "SocialIds.h"

#include "backend/FieldValue.h"
#include "backend/local/AccountErasure.h"

namespace {

// The rider's own list of `side` ("followers" or "following") and, for each entry, the other
// rider's mirror edge and counter.
QCoro::Task<> dropEdges(DocumentDatabase *database, QString uid, bool followersSide)
{
    const CollectionPath list =
        SocialIds::userDocument(uid).collection(followersSide ? QStringLiteral("followers") : QStringLiteral("following"));
    const QuerySnapshot edges = co_await database->getDocuments(Query(list));
    for (const DocumentSnapshot &edge : edges.documents) {
        const QString other = edge.id;
        // Each entry gets its own batch, holding both copies of the edge and the counter step, so
        // they are committed together.
        WriteBatch batch;
        batch.deleteDocument(edge.path);
        if (followersSide)
            batch.deleteDocument(SocialIds::followingEdge(other, uid));
        else
            batch.deleteDocument(SocialIds::followerEdge(other, uid));
        const DocumentSnapshot otherUser = co_await database->getDocument(SocialIds::userDocument(other));
        // The other rider follows one fewer (followers side) or has one follower fewer.
        const QString counter = followersSide ? QStringLiteral("followingCount") : QStringLiteral("followerCount");
        // Keeps the counter from going below zero: 1 becomes 0, while 0 or a missing field is left
        // alone. A missing user record gets no update.
        if (otherUser.exists && otherUser.data.value(counter).toLongLong() > 0)
            batch.update(otherUser.path, {{counter, FieldValue::increment(qint64(-1))}});
        co_await database->commit(std::move(batch));
    }
}

QCoro::Task<> dropBlocks(DocumentDatabase *database, QString uid)
{
    // A block names the rider in one of two fields, depending on who set it, so each field needs
    // its own deletion.
    for (const QString &field : {QStringLiteral("currentUserId"), QStringLiteral("blockedUserId")})
        co_await erasure::deleteWhereEqual(*database, QStringLiteral("blockedUsers"), field, uid);
}

QCoro::Task<> eraseSocialGraph(DocumentDatabase *database, QString uid)
{
    co_await dropEdges(database, uid, true);
    co_await dropEdges(database, uid, false);
    co_await dropBlocks(database, uid);
}

} // namespace

void registerSocialGraphErasure(AccountErasure &erasure, DocumentDatabase &database)
{
    // The lambda is no coroutine itself: it passes the pointer and the uid on, and the coroutine's
    // frame keeps its own copies across the waits.
    erasure.add(QStringLiteral("follow graph"), [database = &database](QString uid) { return eraseSocialGraph(database, uid); });
}
