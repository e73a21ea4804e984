/*
 * Shared setup for the story tests: it registers the embedded functions on a test platform,
 * creates and signs in accounts, and supplies pictures and stories. Accounts are tied together by
 * the username, from which both creation and sign-in derive the same email. Stories can be written
 * to the database for the real functions to read, or returned as fixed entries by a replaced
 * listStories.
 */
#include "StoryFixtures.h"

#include "localserver/LocalModerationFunctions.h"
#include "localserver/LocalStoryFunctions.h"

#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFileStorage.h"
#include "backend/local/LocalFunctions.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"

#include <QImage>
#include <QTemporaryDir>

namespace storyfixtures {

namespace {

QString emailOf(const QString &username)
{
    return username + QStringLiteral("@example.com");
}

} // namespace

void registerFunctions(TestPlatform &platform)
{
    registerLocalStoryFunctions(*platform.functions, *platform.database, *platform.storage, *platform.clock);
    // The moderation functions receive the storage too, because deleting a story on a report also
    // removes its picture file.
    registerLocalModerationFunctions(*platform.functions, *platform.database, *platform.clock, platform.storage);
}

// Returns the new uid. usernameLower is written from the username unchanged, so callers must pass
// it in lower case. The email is marked as verified before reload(), so that the reloaded account
// can reflect it.
QString createRider(TestPlatform &platform, const QString &username)
{
    const QString uid = awaitTask(platform.auth->createAccount(emailOf(username), QStringLiteral("secret-123"))).uid;
    platform.auth->markEmailVerified(uid);
    awaitTask(platform.auth->reload());
    awaitTask(platform.database->set(DocumentPath(QStringLiteral("users"), uid),
                                     {{QStringLiteral("username"), username},
                                      {QStringLiteral("usernameLower"), username},
                                      {QStringLiteral("email"), emailOf(username)},
                                      {QStringLiteral("role"), QStringLiteral("MEMBER")}}));
    return uid;
}

// Ends the current session first, so tests can switch accounts with one call. The username must
// have gone through createRider on the same platform.
void signIn(TestPlatform &platform, const QString &username)
{
    platform.auth->signOut();
    awaitTask(platform.auth->signInWithPassword(emailOf(username), QStringLiteral("secret-123")));
}

// The format is always PNG, whatever ending the name has. The file lives only as long as dir,
// which removes its contents when destroyed.
QUrl writePicture(const QTemporaryDir &dir, const QString &name, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0x56, 0xAE, 0xF2));
    const QString path = dir.filePath(name);
    image.save(path, "PNG");
    return QUrl::fromLocalFile(path);
}

// Writes the document without publishStory, so a test can choose the id and times freely, even a
// story already expired. No picture is stored behind imageUrl, and the author's name is made from
// the uid.
void storeStory(TestPlatform &platform, const QString &id, const QString &authorUid, qint64 createdAt, qint64 expiresAt)
{
    awaitTask(platform.database->set(DocumentPath(QStringLiteral("stories"), id),
                                     {{QStringLiteral("authorUid"), authorUid},
                                      {QStringLiteral("authorUsername"), authorUid + QStringLiteral("_rides")},
                                      {QStringLiteral("imageUrl"), QStringLiteral("https://files.example/") + id},
                                      {QStringLiteral("createdAtEpochMillis"), createdAt},
                                      {QStringLiteral("expiresAtEpochMillis"), expiresAt}}));
}

// The listed form of what storeStory writes: the id is added and the creation time is left out.
QVariantMap storyEntry(const QString &id, const QString &authorUid, qint64 expiresAt)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("authorUid"), authorUid},
            {QStringLiteral("authorUsername"), authorUid + QStringLiteral("_rides")},
            {QStringLiteral("imageUrl"), QStringLiteral("https://files.example/") + id},
            {QStringLiteral("expiresAtEpochMillis"), expiresAt}};
}

void answerList(TestPlatform &platform, const QVariantList &entries)
{
    platform.functions->setHandler(QStringLiteral("listStories"),
                                   LocalFunctions::PlainHandler([entries](const QVariantMap &, const CallContext &) {
                                       return QVariant(QVariantMap{{QStringLiteral("stories"), entries}});
                                   }));
}

} // namespace storyfixtures
