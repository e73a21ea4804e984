/*
 * Answers a community search by scanning stored documents in memory. The registered handler starts
 * a coroutine that checks the caller, cuts the query into words, then reads users, shorts and
 * posts in turn. Each document passes a visibility filter before its texts are split by the same
 * word splitter as the query, so both sides compare alike. Hits become uniform rows, and the list
 * is cut to its limit only after the last collection.
 */
#include "LocalFeedSearch.h"

#include "FeedItem.h"

#include "backend/BackendError.h"
#include "backend/DocumentDatabase.h"
#include "backend/local/FunctionRefusal.h"
#include "backend/local/LocalFunctions.h"
#include "session/User.h"
#include "text/DictionaryReaders.h"
#include "text/Graphemes.h"


#include <algorithm>

namespace LocalFeedSearch {

namespace {

// The first line of a caption or post text, as the row's title.
QString titleOf(const QString &text)
{
    // The cut to one line comes before the trim, so a text that begins with a line break gives an
    // empty title.
    return Graphemes::left(text.section(QLatin1Char('\n'), 0, 0).trimmed(), maxQueryLength);
}

QVariantMap row(const QString &collection, const QString &id, const QString &title, const QString &username)
{
    return {{QStringLiteral("collection"), collection},
            {QStringLiteral("id"), id},
            {QStringLiteral("title"), title},
            {QStringLiteral("username"), username}};
}

QVariantMap answerOf(const QVariantList &rows)
{
    return {{QStringLiteral("results"), rows}};
}

// The parameters are taken by value because the coroutine outlives the call expression: a
// reference to a temporary name would dangle after the first suspension.
QCoro::Task<QList<DocumentSnapshot>> newest(DocumentDatabase *database, QString collection, bool ordered)
{
    Query query(CollectionPath{collection});
    // Ordering makes the limit keep the latest documents. Without it, as for users, the database
    // decides which ones fall within the limit.
    if (ordered)
        query = query.orderBy(QStringLiteral("createdAtEpochMillis"), Query::Direction::Descending);
    query = query.limit(scannedPerCollection);
    const QuerySnapshot snapshot = co_await database->getDocuments(query);
    co_return snapshot.documents;
}

// Only a stored boolean true hides an item; a missing field or a value of another type, such as
// the number 1, counts as visible.
bool isHidden(const QVariantMap &data)
{
    const QVariant hidden = data.value(QStringLiteral("isHiddenByModerator"));
    return hidden.typeId() == QMetaType::Bool && hidden.toBool();
}

// Rows keep the order users, shorts, posts, and within a collection the order of the read. A
// refusal is thrown inside the coroutine, so it reaches whoever awaits the task.
QCoro::Task<QVariant> search(DocumentDatabase *database, QVariantMap request, CallContext context)
{
    requireCaller(context);
    const QVariant query = request.value(QStringLiteral("query"));
    if (query.typeId() != QMetaType::QString)
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("\"query\" fehlt."));
    // The cut may fall inside a word; what remains still works, since query words are compared as
    // prefixes. A query such as "#" leaves no words and is answered with no rows before the
    // database is read.
    const QStringList queryWords = wordsOf(Graphemes::left(query.toString(), maxQueryLength));
    QVariantList rows;
    if (queryWords.isEmpty())
        co_return answerOf(rows);

    const QList<DocumentSnapshot> users = co_await newest(database, QStringLiteral("users"), false);
    for (const DocumentSnapshot &document : users) {
        const User user = User::fromDocument(document.id, document.data);
        if (user.isBanned || user.username.isEmpty() || !isValidPathId(user.uid))
            continue;
        if (matches(queryWords, wordsOf(user.username) + wordsOf(user.displayName)))
            rows.append(row(QStringLiteral("users"), user.uid,
                            user.displayName.isEmpty() ? user.username : user.displayName, user.username));
    }
    const QList<DocumentSnapshot> shorts = co_await newest(database, FeedItem::shortsCollection, true);
    for (const DocumentSnapshot &document : shorts) {
        const ShortVideo video = ShortVideo::fromDocument(document.id, document.data);
        if (isHidden(document.data) || video.processingStatus != ProcessingStatus::ready)
            continue;
        // The hashtags are joined with a space so that neighbouring tags stay separate words.
        // Query words may be spread over caption, tags and username.
        if (matches(queryWords, wordsOf(video.caption) + wordsOf(video.hashtags.join(QLatin1Char(' ')))
                                    + wordsOf(video.authorUsername)))
            rows.append(row(FeedItem::shortsCollection, video.id, titleOf(video.caption), video.authorUsername));
    }
    const QList<DocumentSnapshot> posts = co_await newest(database, FeedItem::postsCollection, true);
    for (const DocumentSnapshot &document : posts) {
        const Post post = Post::fromDocument(document.id, document.data);
        if (isHidden(document.data))
            continue;
        if (matches(queryWords, wordsOf(post.text) + wordsOf(post.authorUsername)))
            rows.append(row(FeedItem::postsCollection, post.id, titleOf(post.text), post.authorUsername));
    }
    // The cut takes rows from the end: with 25 users, 4 shorts and 3 posts found, the last 2 posts
    // are dropped.
    if (rows.size() > maxResults)
        rows.resize(maxResults);
    co_return answerOf(rows);
}

} // namespace

QStringList wordsOf(const QString &text)
{
    QStringList words;
    QString word;
    for (const QChar c : text.toLower()) {
        // Combining marks stay in the word, otherwise a letter stored as base plus accent would
        // split it. "@max_50 fährt" gives "max_50" and "fährt".
        if (c.isLetterOrNumber() || c == QLatin1Char('_') || c.isMark()) {
            word.append(c);
        } else if (!word.isEmpty()) {
            words.append(word);
            word.clear();
        }
    }
    // A word that runs to the end of the text meets no separator, so it is added here.
    if (!word.isEmpty())
        words.append(word);
    return words;
}

// Order does not matter, and two query words may match the same text word: "tre sim" matches
// "simson treffen", while "son" does not. The explicit empty check is needed because all_of is
// true for an empty range.
bool matches(const QStringList &queryWords, const QStringList &textWords)
{
    if (queryWords.isEmpty())
        return false;
    return std::all_of(queryWords.cbegin(), queryWords.cend(), [&](const QString &queryWord) {
        return std::any_of(textWords.cbegin(), textWords.cend(),
                           [&](const QString &textWord) { return textWord.startsWith(queryWord); });
    });
}

void registerHandler(LocalFunctions &functions, DocumentDatabase &database)
{
    // The handler captures a plain pointer, so the database must outlive it. The pointer is handed
    // on as an argument and so lives in the coroutine's own frame.
    DocumentDatabase *db = &database;
    functions.setHandler(QStringLiteral("searchCommunityFeed"),
                         LocalFunctions::Handler([db](QVariantMap request, CallContext context) {
                             return search(db, std::move(request), std::move(context));
                         }));
}

} // namespace LocalFeedSearch
