#pragma once

#include "FriendRecords.h"

#include <QString>
#include <QVariantMap>
#include <qcorotask.h>

#include <optional>

// Calls the server function `name` once and returns its answer as a dictionary; an answer of any
// other kind (none, a list, a number, a text) reads as an empty one. Failures reach the caller
// unchanged. The one call of the friend relations, the friends map and the location share button.
QCoro::Task<QVariantMap> callFriendFunction(QString name, QVariantMap request);

// The outcome of callFriendFunction() for callers that show a failure rather than pass it on: the
// answer, or the rider's text of the failure (and then an empty answer).
struct FriendCallOutcome
{
    QVariantMap answer;
    std::optional<QString> failure;

    bool failed() const { return failure.has_value(); }
};
QCoro::Task<FriendCallOutcome> tryFriendFunction(QString name, QVariantMap request);

// The one client of the friend server functions. It keeps nothing between calls and checks no
// argument; an unusable answer reads as empty lists or `none`, and every failure of a call reaches
// the caller unchanged. Platform::current().shared<FriendRepository>(), or FriendRepository::shared().
class FriendRepository
{
public:
    static FriendRepository &shared();

    // "listFriends".
    QCoro::Task<FriendOverview> overview() const;
    // "getFriendStatus" {"uid"}.
    QCoro::Task<FriendState> status(QString uid) const;
    // "sendFriendRequest" {"uid"}.
    QCoro::Task<FriendState> request(QString uid) const;
    // "respondFriendRequest" {"uid", "accept"}: true accepts, false declines.
    QCoro::Task<FriendState> respond(QString uid, bool accept) const;
    // "removeFriend" {"uid"}: ends a friendship or withdraws the own request.
    QCoro::Task<FriendState> remove(QString uid) const;

private:
    static QCoro::Task<FriendState> stateOf(QString name, QVariantMap request);
};
