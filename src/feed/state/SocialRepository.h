#pragma once

#include <QSet>
#include <QString>
#include <qcorotask.h>

// Follows and blocks of the signed-in rider. Stateless: every feed state object makes its own.
// Without a signed-in rider the reads give empty sets and the writes change nothing; errors of the
// database reach the caller unchanged.
class SocialRepository
{
public:
    // The "blockedUserId" of every "blockedUsers" document whose "currentUserId" is the rider.
    QCoro::Task<QSet<QString>> getBlockedUids() const;
    // The document ids below "users/<own uid>/following".
    QCoro::Task<QSet<QString>> getFollowingUids() const;
    // Creates both edges and raises both counters in one batch, unless the edge exists already.
    QCoro::Task<> follow(QString targetUid) const;
    // Deletes both edges and lowers both counters in one batch, when the edge exists.
    QCoro::Task<> unfollow(QString targetUid) const;
    // Writes "blockedUsers/<own uid>_<blocked uid>".
    QCoro::Task<> blockUser(QString blockedUid) const;
};
