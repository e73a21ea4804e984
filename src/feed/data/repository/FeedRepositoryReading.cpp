/*
 * Reads videos, posts and comments from the document database and turns the documents into feed
 * types. The public methods only forward to coroutines in the unnamed namespace, which take their
 * arguments by value because a reference could dangle once the coroutine suspends. Paged reads
 * share one query order, newestFirst, and continue from a cursor through below. Reads that join
 * several queries merge and sort the results here. A failed database or function call is not
 * caught, so it reaches whoever awaits the task.
 */
#include "FeedRepository.h"

#include "FeedBackend.h"

#include "backend/DocumentDatabase.h"
#include "backend/Functions.h"
#include "text/DictionaryReaders.h"

#include <QHash>

#include <algorithm>

namespace {

const QString createdAtKey = QStringLiteral("createdAtEpochMillis");

// Newest first, ties by descending document id: the order every page and cursor follows.
Query newestFirst(const QString &collection, int limit)
{
    // Only the time is ordered explicitly; the order by id among equal times is left to the
    // database. A cursor built in below must therefore carry both values.
    return Query(CollectionPath(collection)).orderBy(createdAtKey, Query::Direction::Descending).limit(limit);
}

// Narrows a newest-first query to what follows the cursor. Without a cursor the query stays as it
// is and gives the first page.
Query below(Query query, const QString &collection, const std::optional<FeedCursor> &before)
{
    if (!before)
        return query;
    // A cursor without an id can only compare times, and strictly: after 5000 the next item is at
    // 4999 or earlier, so further items at exactly 5000 are passed over. With an id the page
    // resumes right behind that document, even among equal times.
    if (before->id.isEmpty())
        return query.where(createdAtKey, Query::Op::Less, before->createdAtEpochMillis);
    // The cursor document carries only what the order looks at: its time and its id.
    DocumentSnapshot cursor;
    cursor.id = before->id;
    cursor.path = DocumentPath(collection, before->id);
    cursor.exists = true;
    cursor.data.insert(createdAtKey, before->createdAtEpochMillis);
    return query.startAfterDocument(cursor);
}

// One page of a single collection, in the order the query returns it. Anything other than the
// shorts collection is read as posts, so a third collection would need its own branch here.
QCoro::Task<QList<FeedItem>> readPage(QString collection, int limit, std::optional<FeedCursor> before)
{
    const QuerySnapshot page =
        co_await FeedBackend::database().getDocuments(below(newestFirst(collection, limit), collection, before));
    QList<FeedItem> items;
    items.reserve(page.size());
    for (const DocumentSnapshot &document : page.documents) {
        if (collection == FeedItem::shortsCollection)
            items.append(FeedItem::video(ShortVideo::fromDocument(document.id, document.data)));
        else
            items.append(FeedItem::post(Post::fromDocument(document.id, document.data)));
    }
    co_return items;
}

QCoro::Task<QList<FeedItem>> readFeed(int limit)
{
    // A QCoro::Task starts running when it is created, so both reads are under way before the
    // first co_await. Awaiting each one where it is created would run them one after the other.
    QCoro::Task<QList<FeedItem>> videoRead = readPage(FeedItem::shortsCollection, limit, std::nullopt);
    QCoro::Task<QList<FeedItem>> postRead = readPage(FeedItem::postsCollection, limit, std::nullopt);
    // A failed video read leaves the post read running unobserved; its result is dropped.
    QList<FeedItem> items = co_await std::move(videoRead);
    // The limit applies to each collection and the merged list is not cut: with a limit of 20 up
    // to 40 items come back. Both lists arrive sorted on their own, so the joined list needs a new
    // sort.
    items += co_await std::move(postRead);
    sortNewestFirst(items);
    co_return items;
}

// Splits the followed uids into chunks, since an "in" query takes only a limited number of values,
// then merges the answers. An empty set runs no query and gives an empty list.
QCoro::Task<QList<FeedItem>> readFollowingVideos(QSet<QString> uids, int limit)
{
    // A QSet has no dependable order. Sorting makes the same uids fall into the same chunks on
    // every call.
    QStringList sorted(uids.cbegin(), uids.cend());
    std::sort(sorted.begin(), sorted.end());
    QList<FeedItem> items;
    // The chunks are read one after another, and mid() shortens the last one by itself. If the
    // chunk size were 10, 23 uids would make queries of 10, 10 and 3.
    for (qsizetype start = 0; start < sorted.size(); start += FeedRepository::followChunkSize) {
        QVariantList chunk;
        for (const QString &uid : sorted.mid(start, FeedRepository::followChunkSize))
            chunk.append(uid);
        // Each chunk asks for the full limit, because the newest videos overall may all belong to
        // authors of one chunk.
        const QuerySnapshot page = co_await FeedBackend::database().getDocuments(
            newestFirst(FeedItem::shortsCollection, limit).where(QStringLiteral("authorUid"), Query::Op::In, chunk));
        for (const DocumentSnapshot &document : page.documents)
            items.append(FeedItem::video(ShortVideo::fromDocument(document.id, document.data)));
    }
    sortNewestFirst(items);
    // Cutting comes after sorting, so the newest items across the chunks remain. A negative limit
    // counts as 0, since a list cannot be resized below zero.
    if (items.size() > limit)
        items.resize(std::max(limit, 0));
    co_return items;
}

// A short that does not exist gives no value, while a failed read throws, so callers can tell the
// two apart.
QCoro::Task<std::optional<FeedItem>> readShort(QString shortId)
{
    const DocumentSnapshot document =
        co_await FeedBackend::database().getDocument(DocumentPath(FeedItem::shortsCollection, shortId));
    if (!document.exists)
        co_return std::nullopt;
    co_return FeedItem::video(ShortVideo::fromDocument(document.id, document.data));
}

// Collects an author's published videos and, when the author is the signed-in user, also the
// uploads that are still processing or have failed. Nothing is limited here, and the sort happens
// at the end because the queries ask for no order.
QCoro::Task<QList<ShortVideo>> readShortsByAuthor(QString uid)
{
    const QuerySnapshot published = co_await FeedBackend::database().getDocuments(
        Query(CollectionPath(FeedItem::shortsCollection)).where(QStringLiteral("authorUid"), Query::Op::Equal, uid));
    QList<ShortVideo> combined;
    for (const DocumentSnapshot &document : published.documents)
        combined.append(ShortVideo::fromDocument(document.id, document.data));

    if (FeedBackend::signedInUid() == uid) {
        const QuerySnapshot reservations = co_await FeedBackend::database().getDocuments(
            Query(CollectionPath(QStringLiteral("shortUploadReservations")))
                .where(QStringLiteral("ownerUid"), Query::Op::Equal, uid));
        for (const DocumentSnapshot &reservation : reservations.documents) {
            const std::optional<QString> status = str(reservation.data, QStringLiteral("status"));
            const QVariant shortData = reservation.data.value(QStringLiteral("shortData"));
            // A missing status differs from both texts and is skipped too, so *status below always
            // has a value.
            if ((status != QStringLiteral("processing") && status != QStringLiteral("failed"))
                || shortData.typeId() != QMetaType::QVariantMap)
                continue;
            // Without a shortId field, the reservation's own document id serves as the video id.
            const QString id = str(reservation.data, QStringLiteral("shortId")).value_or(reservation.id);
            ShortVideo provisional = ShortVideo::fromDocument(id, shortData.toMap());
            // The reservation's status replaces whatever status its shortData carries.
            provisional.processingStatus = *status;
            combined.append(provisional);
        }
    }

    // The last record of an id wins, at the place where that id first appeared.
    QHash<QString, qsizetype> placeOf;
    // Published videos come first in combined, so a reservation replaces the published record of
    // the same id. Published A and B followed by a reservation for A give the reserved A, then B.
    QList<ShortVideo> unique;
    for (const ShortVideo &video : combined) {
        const auto found = placeOf.constFind(video.id);
        if (found != placeOf.constEnd()) {
            unique[*found] = video;
        } else {
            placeOf.insert(video.id, unique.size());
            unique.append(video);
        }
    }
    // A stable sort leaves videos with the same time in the order they were collected.
    std::stable_sort(unique.begin(), unique.end(), [](const ShortVideo &a, const ShortVideo &b) {
        return a.createdAtEpochMillis > b.createdAtEpochMillis;
    });
    co_return unique;
}

// Fetches the author's posts without a limit and sorts them newest first here, since the query
// sets no order.
QCoro::Task<QList<Post>> readPostsByAuthor(QString uid)
{
    const QuerySnapshot page = co_await FeedBackend::database().getDocuments(
        Query(CollectionPath(FeedItem::postsCollection)).where(QStringLiteral("authorUid"), Query::Op::Equal, uid));
    QList<Post> posts;
    for (const DocumentSnapshot &document : page.documents)
        posts.append(Post::fromDocument(document.id, document.data));
    std::stable_sort(posts.begin(), posts.end(),
                     [](const Post &a, const Post &b) { return a.createdAtEpochMillis > b.createdAtEpochMillis; });
    co_return posts;
}

QCoro::Task<QList<Comment>> readComments(FeedItem item)
{
    // The newest comments, so that a new one stays visible on a long thread; shown oldest first.
    const QuerySnapshot page = co_await FeedBackend::database().getDocuments(
        Query(DocumentPath(item.collection(), item.id()).collection(QStringLiteral("comments")))
            .orderBy(createdAtKey, Query::Direction::Ascending)
            .limitToLast(FeedRepository::commentPageLimit));
    QList<Comment> comments;
    for (const DocumentSnapshot &document : page.documents) {
        // Only a real boolean true hides a comment; a missing field, a number or a text leaves it
        // visible. The filter runs after the page limit, so a page with hidden comments comes out
        // shorter and is not refilled.
        const QVariant hidden = document.data.value(QStringLiteral("isHiddenByModerator"));
        if (hidden.typeId() == QMetaType::Bool && hidden.toBool())
            continue;
        comments.append(Comment::fromDocument(document.id, document.data));
    }
    co_return comments;
}

// Asks the server how far a video's processing has got. An answer that is no map is not an error
// but gives a default ProcessingCheck.
QCoro::Task<ProcessingCheck> checkProcessing(QString shortId)
{
    // Braced lists stay out of co_await expressions: g++ 12 cannot keep their arrays in the frame.
    const QVariantMap request{{QStringLiteral("shortId"), shortId}};
    const QVariant answer = co_await FeedBackend::functions().call(QStringLiteral("checkBunnyShortStatus"), request);
    if (answer.typeId() != QMetaType::QVariantMap)
        co_return ProcessingCheck{};
    const QVariantMap map = answer.toMap();
    // A key that is missing or holds no boolean counts as false.
    const auto flag = [&](const QString &key) {
        const QVariant value = map.value(key);
        return value.typeId() == QMetaType::Bool && value.toBool();
    };
    co_return ProcessingCheck{flag(QStringLiteral("ready")), flag(QStringLiteral("failed"))};
}

} // namespace

// Like the methods below, this is no coroutine itself: it hands its arguments to a free function,
// whose task keeps no pointer to the repository.
QCoro::Task<QList<FeedItem>> FeedRepository::getVideos(int limit, std::optional<FeedCursor> before) const
{
    return readPage(FeedItem::shortsCollection, limit, std::move(before));
}

QCoro::Task<QList<FeedItem>> FeedRepository::getPosts(int limit, std::optional<FeedCursor> before) const
{
    return readPage(FeedItem::postsCollection, limit, std::move(before));
}

QCoro::Task<QList<FeedItem>> FeedRepository::getFeed(int limit) const
{
    return readFeed(limit);
}

QCoro::Task<QList<FeedItem>> FeedRepository::getFollowingVideos(QSet<QString> uids, int limit) const
{
    return readFollowingVideos(std::move(uids), limit);
}

QCoro::Task<std::optional<FeedItem>> FeedRepository::getShort(QString shortId) const
{
    return readShort(std::move(shortId));
}

QCoro::Task<QList<ShortVideo>> FeedRepository::getShortsByAuthor(QString uid) const
{
    return readShortsByAuthor(std::move(uid));
}

QCoro::Task<QList<Post>> FeedRepository::getPostsByAuthor(QString uid) const
{
    return readPostsByAuthor(std::move(uid));
}

QCoro::Task<QList<Comment>> FeedRepository::getComments(FeedItem item) const
{
    return readComments(std::move(item));
}

QCoro::Task<ProcessingCheck> FeedRepository::checkShortProcessingStatus(QString shortId) const
{
    return checkProcessing(std::move(shortId));
}
