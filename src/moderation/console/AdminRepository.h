#pragma once

#include "session/User.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <qcorotask.h>

class DocumentDatabase;

// The document-database side of the administrator's user tools: the prefix search over the riders,
// the verified tick with its copy into the rider's posts and short videos, and the ban flag. Holds
// no state; every operation works on the installed platform's database, looked up when it starts.
class AdminRepository
{
public:
    // No write batch of the tick's copy holds more updates than this.
    static constexpr int fanOutChunk = 400;

    // The first `limit` riders whose lower-cased username begins with the lower-cased prefix, by
    // "usernameLower"; for an empty prefix the first `limit` riders by "username". Throws the
    // database's error.
    QCoro::Task<QList<User>> searchUsers(QString usernamePrefix, int limit);
    // Writes "isVerified" on "users/{uid}", then copies it as "authorIsVerified" into every short
    // video and then every post of the rider, in batches of at most fanOutChunk. Throws the user
    // document's write error (nothing else is touched then), or, once every batch was tried, a
    // ModerationError when the rider's items could not be listed or a batch failed: the tick
    // counts as set only when it reached everything, and setting it again finishes the copy.
    QCoro::Task<> setVerified(QString uid, bool verified);
    // Writes "isBanned" on "users/{uid}"; throws the write's error.
    QCoro::Task<> setBanned(QString uid, bool banned);

private:
    struct FanOutResult
    {
        int total = 0;
        int failed = 0;
        bool unreadable = false;
    };

    static QCoro::Task<FanOutResult> fanOut(QString uid, QString collection, QString field, QVariant value);
};
