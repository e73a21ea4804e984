#pragma once

#include "session/User.h"
#include "UnhinderedWait.h"
#include "testing/TestPlatform.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <functional>

// A signed-in session and the feed's functions on a test platform, for the tests of the feed screens.
namespace screenfixtures {

// Registers the feed's and the moderation's server functions on the local backend.
void registerFunctions(TestPlatform &platform);
// Creates a verified account with a rider record, signs it in and waits until the session
// publishes it; returns its uid.
QString signInRider(TestPlatform &platform, const QString &username = QStringLiteral("lena"),
                    const QString &role = QStringLiteral("MEMBER"));
// Stores a post or a short video document.
void storePost(TestPlatform &platform, const QString &id, qint64 createdAt, const QString &authorUid,
               QVariantMap extra = {});
void storeShort(TestPlatform &platform, const QString &id, qint64 createdAt, const QString &authorUid,
                QVariantMap extra = {});
// Stores the shorts `ids`, each by an author "by_<id>" of its own, that the next load for `rider`
// ranks in this order (at most six): their authors' interests lie further apart than the random
// part of a score reaches, none counts as seen, and each has so many views that no place is kept
// for a newcomer. The shorts of `stored` that `ids` leaves out are deleted.
void storeRankedShorts(TestPlatform &platform, const QString &rider, const QStringList &ids,
                       const QStringList &stored = {});

// Runs the event loop until `done` holds or `timeoutMs` of the time the process could run passed
// (the local backend's answers come from threads, which a busy machine holds back); returns `done()`.
inline bool waitFor(const std::function<bool()> &done, int timeoutMs = 3000)
{
    return TestRunner::waitUnhindered(done, timeoutMs);
}

// Lets queued work (local backend answers, deferred signals) run.
inline void settle()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

} // namespace screenfixtures
