#pragma once

#include "records/ChatRecords.h"

#include "backend/BackendError.h"
#include "backend/database/ListenerRegistration.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

// The way to group chats: the "groups" documents and their messages, the server function that
// creates a group, and the signed-in rider's own membership changes (accept or decline an
// invitation, leave). The client never writes a whole group document. Holds no state; the
// signed-in rider is read at every call. Callbacks run on the main thread.
class ChatGroupRepository
{
public:
    using GroupsCallback = std::function<void(const QList<ChatGroup> &)>;
    using GroupCallback = std::function<void(const std::optional<ChatGroup> &)>;
    using MessagesCallback = std::function<void(const QList<ChatMessage> &)>;
    using ErrorCallback = std::function<void(const BackendError &)>;

    // The groups the rider belongs to and those the rider is invited to, merged (one entry per
    // group) and newest activity first, again on every change of either half. A half whose listener
    // fails counts as empty. Without a signed-in rider `onChange` gets an empty list before this
    // returns and nothing is attached; otherwise the member listener comes first.
    [[nodiscard]] std::vector<ListenerRegistration> observeGroups(GroupsCallback onChange) const;
    [[nodiscard]] ListenerRegistration observeGroup(const QString &id, GroupCallback onChange, ErrorCallback onError) const;
    // The newest messages of a group, oldest first, without those a moderator hid.
    [[nodiscard]] ListenerRegistration observeMessages(const QString &id, MessagesCallback onChange,
                                                       ErrorCallback onError) const;

    // Asks the server for a new group; returns its id. Empty ids and the rider's own are dropped
    // from `memberUids`.
    QCoro::Task<QString> createGroup(QString name, QStringList memberUids) const;
    QCoro::Task<> accept(QString id) const;
    // A group that is gone needs no answer: these succeed without writing.
    QCoro::Task<> decline(QString id) const;
    // Leaves the members and withdraws an open invitation in one update; a group the backend no
    // longer shows the rider counts as gone.
    QCoro::Task<> leave(QString id) const;
    // Failures are dropped.
    QCoro::Task<> markRead(QString id) const;
    QCoro::Task<> sendMessage(QString groupId, QString text) const;
    QCoro::Task<> shareLocation(QString groupId, double lat, double lng) const;

    // The invited list of a new group: `memberUids` without `me` and empty ids, each once, in order.
    static QStringList invitedList(const QStringList &memberUids, const QString &me);

private:
    static QCoro::Task<> changeMembership(QString id, QVariantMap fields);
    static QCoro::Task<> writeMessage(QString groupId, QVariantMap fields, QString preview);
};
