#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// The signed-in rider's relation to one other rider, as the friend functions report it.
enum class FriendState { none, requested, incoming, friends };

// "NONE", "REQUESTED", "INCOMING", "FRIENDS".
QString rawValue(FriendState state);
// The state of exactly one of the four raw values (case counts); anything else, also a value that is
// no text or none at all, is `none`.
FriendState friendStateFrom(const QVariant &value);

// One rider of a relation list.
struct FriendPerson
{
    QString uid;
    QString username;
    QString displayName;
    // Absent when the server sent none or an empty text.
    std::optional<QString> avatarUrl;
    // The signed-in rider has blocked this friend: the friendship stands, but neither sees the
    // other's position while the block does. Only a real boolean true counts.
    bool blocked = false;

    bool operator==(const FriendPerson &) const = default;
};

// The three relation lists, in the server's order.
struct FriendOverview
{
    QList<FriendPerson> friends;
    QList<FriendPerson> incoming;
    QList<FriendPerson> outgoing;

    bool operator==(const FriendOverview &) const = default;
};

// The persons of one list value: empty unless it is a list of dictionaries only; an entry without a
// text "uid" is left out.
QList<FriendPerson> friendPeople(const QVariant &value);
