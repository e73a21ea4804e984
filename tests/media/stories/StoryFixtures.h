#pragma once

#include "UnhinderedWait.h"
#include "testing/TestPlatform.h"

#include <QCoreApplication>
#include <QSize>
#include <QString>
#include <QVariantMap>

#include <functional>

class QTemporaryDir;

// Riders, pictures and stories on a test platform, for the tests of the stories.
namespace storyfixtures {

// An hour of test-clock time; stories live for a day.
constexpr qint64 hourMs = 3'600'000;

// Registers the story and the moderation server functions on the local backend.
void registerFunctions(TestPlatform &platform);
// Creates a verified account with a rider record (it is then signed in); returns its uid.
QString createRider(TestPlatform &platform, const QString &username);
// Signs the rider with that username in (after createRider).
void signIn(TestPlatform &platform, const QString &username);
// A PNG picture of `size` under `dir`; its address as a local file.
QUrl writePicture(const QTemporaryDir &dir, const QString &name, QSize size);
// A story document as the embedded backend keeps it; `expiresAt` in ms since 1970.
void storeStory(TestPlatform &platform, const QString &id, const QString &authorUid, qint64 createdAt,
                qint64 expiresAt);
// An entry of a "listStories" answer.
QVariantMap storyEntry(const QString &id, const QString &authorUid, qint64 expiresAt);
// Answers "listStories" with `entries` and counts the calls.
void answerList(TestPlatform &platform, const QVariantList &entries);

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

} // namespace storyfixtures
