/*
 * Adds a "comments" step to the account erasure that removes one rider's comments and stickers.
 * The step runs eraseComments to its end and then eraseStickers, so a failure in the first leaves
 * the stickers untouched.
 */
#include "LocalCommentErasure.h"

#include "backend/FieldValue.h"
#include "backend/FileStorage.h"
#include "backend/local/AccountErasure.h"

#include "text/DictionaryReaders.h"

namespace {

// There is no query across every item's comments, so each item is asked for the rider's.
QCoro::Task<> eraseComments(DocumentDatabase *database, QString uid)
{
    for (const QString &collection : {QStringLiteral("posts"), QStringLiteral("shorts")}) {
        const QuerySnapshot items = co_await database->getDocuments(Query(CollectionPath(collection)));
        for (const DocumentSnapshot &item : items.documents) {
            const QuerySnapshot own = co_await database->getDocuments(
                Query(item.path.collection(QStringLiteral("comments")))
                    .where(QStringLiteral("authorUid"), Query::Op::Equal, uid));
            if (own.isEmpty())
                continue;
            // One batch for each item keeps its comments and its count in step: three deleted
            // comments lower "commentCount" by 3. After a failure halfway, the finished items no
            // longer match the query, so another run does not lower their counts twice.
            WriteBatch batch;
            for (const DocumentSnapshot &comment : own.documents)
                batch.deleteDocument(comment.path);
            batch.update(item.path, {{QStringLiteral("commentCount"), FieldValue::increment(-qint64(own.size()))}});
            co_await database->commit(std::move(batch));
        }
    }
}

QCoro::Task<> eraseStickers(DocumentDatabase *database, FileStorage *files, QString uid)
{
    const QList<DocumentSnapshot> stickers =
        co_await erasure::whereEqual(*database, QStringLiteral("commentStickers"), QStringLiteral("ownerUid"), uid);
    for (const DocumentSnapshot &sticker : stickers) {
        // The file goes before its document, because only the document knows the path. If deleting
        // the file throws, the document remains and a later run finds it again.
        if (const std::optional<QString> path = str(sticker.data, QStringLiteral("storagePath")))
            co_await erasure::deleteFile(*files, *path);
        co_await database->deleteDocument(sticker.path);
    }
}

QCoro::Task<> eraseCommentsOf(DocumentDatabase *database, FileStorage *files, QString uid)
{
    co_await eraseComments(database, uid);
    co_await eraseStickers(database, files, uid);
}

} // namespace

void registerLocalCommentErasure(AccountErasure &erasure, DocumentDatabase &database, FileStorage &files)
{
    erasure.add(QStringLiteral("comments"),
                [database = &database, files = &files](QString uid) { return eraseCommentsOf(database, files, uid); });
}
