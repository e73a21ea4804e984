#pragma once

#include "session/User.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The riders the moderation console lists, one card per row. A new search replaces the rows; a
// search that finds the same riders in the same order, and a tick, moderator or ban change of one
// rider, change only the rows that differ, so the list keeps its place under the administrator's
// thumb. Main thread.
//
// Role "user": the rider's document fields plus "uid", as a map.
class AdminUserListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The console's state object owns its list of riders.")

    // The riders listed.
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { UserRole = Qt::UserRole + 1 };

    explicit AdminUserListModel(QObject *parent = nullptr);

    const QList<User> &users() const { return m_users; }
    int count() const { return int(m_users.size()); }
    // The row `row` as the role hands it to a card; empty outside the list.
    Q_INVOKABLE QVariantMap userAt(int row) const;

    void replace(QList<User> users);
    // Puts `user` in place of the listed rider at `row`.
    void setUser(qsizetype row, const User &user);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QList<User> m_users;
};
