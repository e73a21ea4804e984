#pragma once

#include "session/User.h"
#include "testing/TestPlatform.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>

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

// Runs the event loop until `done` holds or `timeoutMs` of real time passed; returns `done()`.
inline bool waitFor(const std::function<bool()> &done, int timeoutMs = 3000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// Lets queued work (local backend answers, deferred signals) run.
inline void settle()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

} // namespace screenfixtures
