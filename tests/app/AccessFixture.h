#pragma once

#include "testing/TestPlatform.h"

#include "backend/BackendError.h"

#include <QString>
#include <QVariantMap>

#include <optional>
#include <qcorotask.h>

class DocumentDatabase;
class FileStorage;
class Functions;

namespace accessfixture {

// Who makes a request: the rider whose data it touches, another rider, nobody signed in, a
// moderator, the administrator.
enum class Caller { owner, other, signedOut, moderator, admin };

// The riders of one fixture: ana owns the data, ben is another rider, mo moderates, ada administers,
// cy is a third rider whom the role functions aim at.
struct Riders
{
    QString ana;
    QString ben;
    QString mo;
    QString ada;
    QString cy;
    // The signed-in rider; empty when nobody is signed in.
    QString caller;
};

// A test platform with the app's rules, the moderation and comment functions and ana's data:
// a post "p1" with her comment "c1" and its picture, a short "s1", her avatar, her emergency pass,
// a confirmed contact, a running incident, a relay key, a block record, an upload reservation, a
// report of hers and a report against her comment; her follower lists are for followers only.
Riders installAccessFixture(TestPlatform &platform);
// Signs in as `caller` (or out) and returns the riders with the caller set.
Riders signInAs(TestPlatform &platform, Riders riders, Caller caller);
// Signs in as the rider with `uid` among `riders`.
void signInUid(TestPlatform &platform, const Riders &riders, const QString &uid);

// What the app's clients reach.
DocumentDatabase &clientDatabase();
FileStorage &clientFiles();
Functions &clientFunctions();

// None when `task` succeeded, else the refusal (PermissionDenied of any domain); any other
// failure is thrown on, since it shows a broken fixture rather than a rule.
std::optional<BackendError> refusalOf(QCoro::Task<> task);

QVariantMap storedAt(TestPlatform &platform, const QString &path);

} // namespace accessfixture
