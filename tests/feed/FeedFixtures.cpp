/*
 * Builds riders and feed records with predictable values, writes them to the platform's database
 * and reads them back. Records are plain values until a store function writes them, so a test can
 * still change fields first. Each database or account call is awaited here, which lets the tests
 * run from top to bottom.
 */
#include "FeedFixtures.h"

#include "backend/DocumentDatabase.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "testing/TaskProbe.h"

namespace feedfixtures {

QString signIn(TestPlatform &platform, const QString &email)
{
    return awaitTask(platform.auth->createAccount(email, QStringLiteral("secret123"))).uid;
}

User rider(const QString &uid, UserRole role, const QString &username)
{
    User user;
    user.uid = uid;
    user.username = username;
    user.role = role;
    // True for the moderator role alone; an admin rider has it false and is known by the role.
    user.isModerator = role == UserRole::moderator;
    user.avatarUrl = QStringLiteral("https://img.example/%1.jpg").arg(uid);
    return user;
}

// The author's name equals the uid, and fields not set here keep the record's defaults.
ShortVideo video(const QString &id, qint64 createdAt, const QString &authorUid)
{
    ShortVideo record;
    record.id = id;
    record.authorUid = authorUid;
    record.authorUsername = authorUid;
    record.caption = QStringLiteral("Video ") + id;
    record.createdAtEpochMillis = createdAt;
    return record;
}

Post post(const QString &id, qint64 createdAt, const QString &authorUid)
{
    Post record;
    record.id = id;
    record.authorUid = authorUid;
    record.authorUsername = authorUid;
    record.text = QStringLiteral("Post ") + id;
    record.createdAtEpochMillis = createdAt;
    return record;
}

// Writes under the record's own id, so storing a changed record again updates the same document.
void store(TestPlatform &platform, const ShortVideo &video)
{
    awaitTask(platform.database->set(DocumentPath(QStringLiteral("shorts"), video.id), video.asFirestoreData()));
}

void store(TestPlatform &platform, const Post &post)
{
    awaitTask(platform.database->set(DocumentPath(QStringLiteral("posts"), post.id), post.asFirestoreData()));
}

// Writes just the comment; a test that needs the parent's commentCount to match sets it itself.
void storeComment(TestPlatform &platform, const FeedItem &item, const QString &id, qint64 createdAt, QVariantMap extra)
{
    Comment comment = Comment::make(id, item.id(), QStringLiteral("someone"), QStringLiteral("someone"), std::nullopt,
                                    false, QStringLiteral("Kommentar ") + id, createdAt);
    QVariantMap data = comment.asFirestoreData();
    // Fields in extra replace those of the same name. With {"authorUid", me} the uid changes,
    // while the user name stays "someone".
    data.insert(extra);
    // The item supplies the collection, so comment c1 of post p1 lands at posts/p1/comments/c1.
    awaitTask(platform.database->set(DocumentPath::parse(item.documentPath() + QStringLiteral("/comments/") + id), data));
}

QVariantMap stored(TestPlatform &platform, const QString &path)
{
    return awaitTask(platform.database->getDocument(DocumentPath::parse(path))).data;
}

bool exists(TestPlatform &platform, const QString &path)
{
    return awaitTask(platform.database->getDocument(DocumentPath::parse(path))).exists;
}

QStringList idsOf(const QList<FeedItem> &items)
{
    QStringList ids;
    for (const FeedItem &item : items)
        ids.append(item.id());
    return ids;
}

} // namespace feedfixtures
