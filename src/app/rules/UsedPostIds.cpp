/*
 * Adds a database rule that refuses to create a post under an id to which traces of an earlier
 * post still cling. checkPostId() first narrows the writes to posts that are not stored yet, then
 * wasUsed() looks for a picture, a comment and a report in turn, and the first trace found ends
 * the search with a refusal.
 */
#include "UsedPostIds.h"

#include "backend/FileStorage.h"
#include "backend/local/RuledDocumentDatabase.h"
#include "text/DictionaryReaders.h"

#include <QStringList>

namespace {

using Kind = WriteBatch::Write::Kind;

const QString postsCollection = QStringLiteral("posts");

QCoro::Task<bool> reportsName(DocumentDatabase *store, QString postId)
{
    const QuerySnapshot reports = co_await store->getDocuments(
        Query(CollectionPath(QStringLiteral("contentReports"))).where(QStringLiteral("targetId"), Query::Op::Equal, postId));
    // The query matches the id alone, so a report on another kind of target with the same id is
    // passed over here.
    for (const DocumentSnapshot &report : reports.documents) {
        if (str(report.data, QStringLiteral("targetType")) == QStringLiteral("post"))
            co_return true;
    }
    co_return false;
}

QCoro::Task<bool> wasUsed(DocumentDatabase *store, const FileStorage *files, DocumentPath post)
{
    if (files->uploaderOf(QStringLiteral("posts/%1/image.jpg").arg(post.id())))
        co_return true;
    // One comment settles the question, so no more are fetched.
    const QuerySnapshot comments = co_await store->getDocuments(Query(post.collection(QStringLiteral("comments"))).limit(1));
    if (!comments.isEmpty())
        co_return true;
    co_return co_await reportsName(store, post.id());
}

QCoro::Task<> checkPostId(DocumentDatabase *store, const FileStorage *files, WriteBatch::Write write)
{
    // "posts/a" gives two segments and goes on; "posts/a/comments/b" gives four and is left alone.
    const QStringList segments = write.path.toString().split(u'/');
    const bool mayCreate = write.kind == Kind::Set || write.kind == Kind::Merge || write.kind == Kind::Create;
    if (segments.size() != 2 || segments.at(0) != postsCollection || !mayCreate)
        co_return;
    // Rewriting a stored post must pass, or a post with comments could no longer be set.
    const DocumentSnapshot stored = co_await store->getDocument(write.path);
    if (stored.exists)
        co_return;
    if (co_await wasUsed(store, files, write.path))
        throw RuledDocumentDatabase::refused(QStringLiteral("This post id was used before."));
}

} // namespace

void registerUsedPostIdRule(RuledDocumentDatabase &database, DocumentDatabase &store, const FileStorage &files)
{
    // The rule keeps bare pointers, so the store and the files must outlive it.
    database.addRule([store = &store, files = &files](WriteBatch::Write write, QString) {
        return checkPostId(store, files, std::move(write));
    });
}
