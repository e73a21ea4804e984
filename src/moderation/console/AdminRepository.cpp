#include "AdminRepository.h"

#include "ModerationError.h"

#include "Platform.h"
#include "backend/DocumentDatabase.h"

namespace {

DocumentDatabase &database()
{
    return *Platform::current().backend().database;
}

const QString usersCollection = QStringLiteral("users");

} // namespace

QCoro::Task<QList<User>> AdminRepository::searchUsers(QString usernamePrefix, int limit)
{
    const QString prefix = usernamePrefix.toLower();
    Query query(CollectionPath{usersCollection});
    if (prefix.isEmpty()) {
        query = query.orderBy(QStringLiteral("username"));
    } else {
        query = query.orderBy(QStringLiteral("usernameLower"))
                    .startAt({prefix})
                    .endAt({prefix + QChar(0xF8FF)});
    }
    query = query.limit(limit);
    const QuerySnapshot snapshot = co_await database().getDocuments(query);
    QList<User> users;
    users.reserve(snapshot.size());
    for (const DocumentSnapshot &document : snapshot.documents)
        users.append(User::fromDocument(document.id, document.data));
    co_return users;
}

QCoro::Task<> AdminRepository::setVerified(QString uid, bool verified)
{
    const QVariantMap tick{{QStringLiteral("isVerified"), verified}};
    co_await database().update(DocumentPath(usersCollection, uid), tick);

    const QString field = QStringLiteral("authorIsVerified");
    // Short videos first, then posts; each walk finishes before the next starts.
    const QString shortsCollection = QStringLiteral("shorts");
    const QString postsCollection = QStringLiteral("posts");
    const FanOutResult shorts = co_await fanOut(uid, shortsCollection, field, verified);
    const FanOutResult posts = co_await fanOut(uid, postsCollection, field, verified);
    if (shorts.unreadable || posts.unreadable)
        throw ModerationError::itemsUnreadable();
    if (shorts.failed + posts.failed > 0)
        throw ModerationError::fanOutIncomplete(shorts.failed + posts.failed, shorts.total + posts.total);
}

QCoro::Task<> AdminRepository::setBanned(QString uid, bool banned)
{
    const QVariantMap ban{{QStringLiteral("isBanned"), banned}};
    co_await database().update(DocumentPath(usersCollection, uid), ban);
}

QCoro::Task<AdminRepository::FanOutResult> AdminRepository::fanOut(QString uid, QString collection, QString field,
                                                                  QVariant value)
{
    FanOutResult result;
    const Query items = Query(CollectionPath{collection}).where(QStringLiteral("authorUid"), Query::Op::Equal, uid);
    QuerySnapshot snapshot;
    try {
        snapshot = co_await database().getDocuments(items);
    } catch (const std::exception &) {
        result.unreadable = true;
        co_return result;
    }
    result.total = static_cast<int>(snapshot.size());
    // A failed batch does not stop the walk: every other chunk still gets the new value.
    for (qsizetype start = 0; start < snapshot.size(); start += fanOutChunk) {
        const qsizetype count = std::min<qsizetype>(fanOutChunk, snapshot.size() - start);
        WriteBatch batch;
        for (qsizetype i = start; i < start + count; ++i)
            batch.update(snapshot.documents.at(i).path, {{field, value}});
        try {
            co_await database().commit(std::move(batch));
        } catch (const std::exception &) {
            result.failed += static_cast<int>(count);
        }
    }
    co_return result;
}
