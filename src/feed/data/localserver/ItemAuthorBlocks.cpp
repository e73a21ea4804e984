/*
 * Decides whether a block stops a rider from writing, by taking author uids from stored documents
 * and asking RiderBlocks about each. For a reply it first gathers everyone who may be meant, then
 * asks one by one until somebody has blocked the rider.
 */
#include "ItemAuthorBlocks.h"

#include "RiderBlocks.h"

#include "backend/DocumentDatabase.h"
#include "text/DictionaryReaders.h"

namespace {

QString authorOf(const DocumentSnapshot &document)
{
    return str(document.data, QStringLiteral("authorUid")).value_or(QString());
}

} // namespace

// The path and the rider are taken by value because a coroutine outlives the call expression: a
// reference to a temporary could dangle after the first co_await.
QCoro::Task<bool> itemAuthorBlocked(DocumentDatabase &database, DocumentPath item, QString rider)
{
    const DocumentSnapshot stored = co_await database.getDocument(std::move(item));
    if (!stored.exists)
        co_return false;
    co_return co_await RiderBlocks::hasBlocked(database, authorOf(stored), rider);
}

QCoro::Task<bool> answeredRiderBlocked(DocumentDatabase &database, CollectionPath comments, QString threadId,
                                       QString answeredName, QString rider)
{
    QStringList answered;
    // An invalid id names no document, so the first comment is skipped and just the name search
    // below can add somebody.
    if (isValidPathId(threadId)) {
        const DocumentSnapshot first = co_await database.getDocument(comments.document(threadId));
        if (first.exists)
            answered.append(authorOf(first));
    }
    if (!answeredName.isEmpty()) {
        const QString answeredLower = answeredName.toLower();
        const Query thread = Query(comments).where(QStringLiteral("parentCommentId"), Query::Op::Equal, threadId);
        const QuerySnapshot replies = co_await database.getDocuments(thread);
        for (const DocumentSnapshot &reply : replies.documents) {
            const QString name = str(reply.data, QStringLiteral("authorUsername")).value_or(QString());
            // The list holds uids, so a rider with several replies under this name is asked about
            // once, while two riders who wrote under the same name both count.
            if (name.toLower() == answeredLower && !answered.contains(authorOf(reply)))
                answered.append(authorOf(reply));
        }
    }
    for (const QString &author : std::as_const(answered)) {
        if (co_await RiderBlocks::hasBlocked(database, author, rider))
            co_return true;
    }
    co_return false;
}
