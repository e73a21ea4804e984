/*
 * Seeds riders into a test platform's accounts and database and reads documents back for
 * assertions. The account comes first because its uid names the rider's document under users. The
 * helpers wait for their tasks, so callers see finished writes.
 */
#include "ProfilesFixtures.h"

#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"

namespace profilesfixtures {

QString addRider(TestPlatform &platform, const QString &username, QVariantMap extra)
{
    const QString uid =
        awaitTask(platform.auth->createAccount(username + QStringLiteral("@example.com"), password)).uid;
    QVariantMap data{{QStringLiteral("username"), username},
                     {QStringLiteral("usernameLower"), username.toLower()},
                     {QStringLiteral("followerCount"), qint64(0)},
                     {QStringLiteral("followingCount"), qint64(0)}};
    // Keys in extra replace the defaults above, so a caller can seed a role or a different counter
    // value.
    data.insert(extra);
    awaitTask(platform.database->set(DocumentPath(QStringLiteral("users"), uid), data));
    return uid;
}

void signInAs(TestPlatform &platform, const QString &username)
{
    platform.auth->signOut();
    awaitTask(platform.auth->signInWithPassword(username + QStringLiteral("@example.com"), password));
}

QVariantMap stored(TestPlatform &platform, const QString &path)
{
    return awaitTask(platform.database->getDocument(DocumentPath::parse(path))).data;
}

bool exists(TestPlatform &platform, const QString &path)
{
    return awaitTask(platform.database->getDocument(DocumentPath::parse(path))).exists;
}

// An absent field reads as 0 too, so a 0 alone does not prove that the counter was stored.
qint64 counter(TestPlatform &platform, const QString &uid, const QString &field)
{
    return stored(platform, QStringLiteral("users/") + uid).value(field).toLongLong();
}

} // namespace profilesfixtures
