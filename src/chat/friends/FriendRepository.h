#pragma once

#include "FriendRecords.h"

#include <QString>
#include <QVariantMap>
#include <qcorotask.h>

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
    // The answer of `name` as a dictionary; an answer that is none is empty.
    static QCoro::Task<QVariantMap> call(QString name, QVariantMap request);
    static QCoro::Task<FriendState> stateOf(QString name, QVariantMap request);
};
