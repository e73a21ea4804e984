/*
 * Puts accounts, feed documents and ranking interests into a test platform, waiting for each
 * database write, so that a test can load a screen as soon as a helper returns. Posts and shorts
 * go through one function that fills in default fields and lets the caller replace them; the
 * ranked shorts build on it and add the rider's interests to the settings. A platform has to be
 * installed first, since signing in also waits on the session that belongs to the current
 * platform.
 */
#include "ScreenFixtures.h"

#include "data/localserver/LocalFeedFunctions.h"
#include "localserver/LocalModerationFunctions.h"
#include "signals/InterestStore.h"

#include "Platform.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFunctions.h"
#include "testing/InMemorySettings.h"
#include "testing/TestClock.h"
#include "session/AuthViewModel.h"
#include "testing/TaskProbe.h"

namespace screenfixtures {

void registerFunctions(TestPlatform &platform)
{
    registerLocalFeedFunctions(*platform.functions, *platform.database, *platform.clock);
    registerLocalModerationFunctions(*platform.functions, *platform.database, *platform.clock);
}

// The steps build on each other: the account gives the uid, the uid names the record in "users",
// and the session's role is compared with the one stored there.
QString signInRider(TestPlatform &platform, const QString &username, const QString &role)
{
    const QString email = username + QStringLiteral("@example.com");
    const QString uid = awaitTask(platform.auth->createAccount(email, QStringLiteral("secret-123"))).uid;
    platform.auth->markEmailVerified(uid);
    // Comes after the mark so that the signed-in user is read again with the verified address.
    awaitTask(platform.auth->reload());
    // The name is stored unchanged as "usernameLower" too, so callers must pass it in lower case.
    awaitTask(platform.database->set(DocumentPath(QStringLiteral("users"), uid),
                                     {{QStringLiteral("username"), username},
                                      {QStringLiteral("usernameLower"), username},
                                      {QStringLiteral("email"), email},
                                      {QStringLiteral("role"), role}}));
    AuthViewModel &session = Platform::current().shared<AuthViewModel>();
    // Any other role text, "MEMBER" included, is awaited as a member.
    const UserRole expected = role == QStringLiteral("ADMIN")       ? UserRole::admin
                              : role == QStringLiteral("MODERATOR") ? UserRole::moderator
                                                                    : UserRole::member;
    // Checks uid and role together: a session that still shows another rider, or this one without
    // the stored role, doesn't end the wait.
    waitFor([&] {
        return session.hasCurrentUser() && session.currentUser()->uid == uid
            && session.currentUser()->role == expected;
    });
    return uid;
}

namespace {

// Writes the fields both kinds share, then those of one kind: "posts" gets a type and a text, any
// other collection the fields of a finished video. The author's username is made from the uid, so
// "mara" becomes "mara_rides".
void storeItem(TestPlatform &platform, const QString &collection, const QString &id, qint64 createdAt,
               const QString &authorUid, QVariantMap extra)
{
    QVariantMap data{{QStringLiteral("authorUid"), authorUid},
                     {QStringLiteral("authorUsername"), authorUid + QStringLiteral("_rides")},
                     {QStringLiteral("createdAtEpochMillis"), createdAt},
                     {QStringLiteral("likeCount"), qint64(0)},
                     {QStringLiteral("commentCount"), qint64(0)}};
    if (collection == QStringLiteral("posts")) {
        data.insert(QStringLiteral("type"), QStringLiteral("TEXT"));
        data.insert(QStringLiteral("text"), QStringLiteral("Beitrag ") + id);
    } else {
        data.insert(QStringLiteral("caption"), QStringLiteral("Video ") + id);
        data.insert(QStringLiteral("processingStatus"), QStringLiteral("ready"));
        data.insert(QStringLiteral("videoUrl"), QStringLiteral("https://video.example/") + id);
    }
    // Runs last so that a caller's value wins over a default, as when a test sets
    // "processingStatus" to "processing" to get an unfinished short.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        data.insert(it.key(), it.value());
    awaitTask(platform.database->set(DocumentPath(collection, id), data));
}

} // namespace

void storePost(TestPlatform &platform, const QString &id, qint64 createdAt, const QString &authorUid, QVariantMap extra)
{
    storeItem(platform, QStringLiteral("posts"), id, createdAt, authorUid, std::move(extra));
}

void storeShort(TestPlatform &platform, const QString &id, qint64 createdAt, const QString &authorUid,
                QVariantMap extra)
{
    storeItem(platform, QStringLiteral("shorts"), id, createdAt, authorUid, std::move(extra));
}

void storeRankedShorts(TestPlatform &platform, const QString &rider, const QStringList &ids, const QStringList &stored)
{
    // A short left over from an earlier ranking would compete for a place, so it is deleted before
    // the new order is stored.
    for (const QString &id : stored) {
        if (!ids.contains(id))
            awaitTask(platform.database->deleteDocument(DocumentPath(QStringLiteral("shorts"), id)));
    }
    // An author interest of 20 or more adds the most (0.12), one of −20 or less the least; the
    // places lie 0.048 apart, the random part of a score reaches 0.04. A short seen would lose 0.3.
    platform.settings->setValue(InterestStore::seenKey(rider), QString());
    // The interests fall by 8 for each place: 20, 12, 4, −4, −12, −20. A seventh short would get
    // −28, which counts no less than −20, so the last two would no longer be apart. Creation time
    // and views are equal for all, which leaves the interest to decide; each short needs its own
    // author because the interest is stored per author.
    for (qsizetype place = 0; place < ids.size(); ++place) {
        const QString &id = ids.at(place);
        storeShort(platform, id, 1'000, QStringLiteral("by_") + id, {{QStringLiteral("viewCount"), qint64(100)}});
        platform.settings->setValue(InterestStore::authorKey(rider, QStringLiteral("by_") + id), 20.0 - 8.0 * double(place));
    }
}

} // namespace screenfixtures
