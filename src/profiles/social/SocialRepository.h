#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <qcorotask.h>

// Who follows whom and who has blocked whom: the one writer of follow edges, of the follower and
// following counters and of block records. Stateless: every user makes its own instance; the
// signed-in rider is read from the authentication client at each call.
//
// What a caller may rely on:
// - The reads give empty results while nobody is signed in (except the two lists of any rider).
// - The writes refuse (throw a BackendError of SocialGraphError::domain) while nobody is signed in,
//   for the rider's own id and for an id our authentication never issues; nothing is written then.
// - follow/unfollow answer whether they created or removed the edge. The edge pair and both counter
//   changes are one batch whose edges carry a create-if-absent or delete-if-present precondition, and
//   the work of one pair of riders runs one call at a time in the process, so a counter moves exactly
//   once per edge that really came or went.
// - Errors of the backend reach the caller unchanged.
class SocialRepository
{
public:
    // The "blockedUserId" of every "blockedUsers" record whose "currentUserId" is the rider.
    QCoro::Task<QSet<QString>> getBlockedUids() const;
    // Deletes "blockedUsers/<me>_<blocked>" (also when there is none).
    QCoro::Task<> unblockUser(QString blockedUid) const;
    // The document ids below "users/<me>/following".
    QCoro::Task<QSet<QString>> getFollowingUids() const;
    // True when the edge was removed; false when there was none.
    QCoro::Task<bool> unfollow(QString targetUid) const;
    // True when the edge was created; false when it existed already.
    QCoro::Task<bool> follow(QString targetUid) const;
    // Writes (or overwrites) "blockedUsers/<me>_<blocked>".
    QCoro::Task<> blockUser(QString blockedUid) const;
    // The ids below "users/<uid>/followers" or "users/<uid>/following", in the backend's order.
    QCoro::Task<QStringList> getFollowerUids(QString of) const;
    QCoro::Task<QStringList> getFollowingUids(QString of) const;
    // Whether "users/<target>/followers/<me>" exists; false while nobody is signed in.
    QCoro::Task<bool> isFollowing(QString targetUid) const;
};
