#pragma once

#include "FriendRecords.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

#include <functional>

// The friends card's state: the rider's relations in three lists, and the changes the card offers
// (accept or decline an open request, end a friendship, withdraw an own request). A change disables
// the card until it and the reload after it have finished; the lists change only with a reloaded
// overview, never ahead of the server. Main thread only.
class FriendsManageModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // Open requests to the rider, confirmed friends and the rider's own open requests, in the
    // server's order: maps with "uid", "username", "displayName", "avatarUrl" ("" when none) and
    // "name" (the display name, or the username when it is empty) and "blocked" (a friend the rider
    // has blocked). Empty lists before the first answer and when there are none.
    Q_PROPERTY(QVariantList incoming READ incoming NOTIFY overviewChanged)
    Q_PROPERTY(QVariantList friends READ friends NOTIFY overviewChanged)
    Q_PROPERTY(QVariantList outgoing READ outgoing NOTIFY overviewChanged)
    // All three lists are empty.
    Q_PROPERTY(bool empty READ empty NOTIFY overviewChanged)
    // A change runs; the card is disabled.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The last failure's text, kept until the next change starts; empty when there is none.
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)

public:
    explicit FriendsManageModel(QObject *parent = nullptr);

    // "listFriends"; a failure ends in `message`, an old message stays after a success.
    Q_INVOKABLE void load();
    Q_INVOKABLE void accept(const QString &uid);
    Q_INVOKABLE void decline(const QString &uid);
    // Ends a friendship.
    Q_INVOKABLE void remove(const QString &uid);
    // Withdraws the rider's own open request.
    Q_INVOKABLE void withdraw(const QString &uid);

    QCoro::Task<> loadOverview();
    // One change: busy, message cleared, the call, then (only after a success) a reload.
    QCoro::Task<> change(std::function<QCoro::Task<FriendState>()> call);

    const FriendOverview &overview() const { return m_overview; }
    QVariantList incoming() const;
    QVariantList friends() const;
    QVariantList outgoing() const;
    bool empty() const;
    bool busy() const { return m_busy; }
    QString message() const { return m_message; }

Q_SIGNALS:
    void overviewChanged();
    void busyChanged();
    void messageChanged();

private:
    void setOverview(FriendOverview overview);
    void setBusy(bool busy);
    void setMessage(const QString &message);

    FriendOverview m_overview;
    bool m_busy = false;
    QString m_message;
};
