#pragma once

#include "session/User.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

#include <optional>

// The riders who follow a rider ("Follower"), or whom that rider follows (any other kind), sorted by
// username in the device language's collation, letter case ignored. Each load reads the id list, the
// owner's record and every listed rider (all at once); riders whose record is missing or unreadable
// are left out. A load started while another runs replaces it: the earlier one's result is dropped.
// Main thread.
//
// Roles: uid, username, isVerified, avatarUrl (empty for none).
class FollowListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    // The rider whose list is shown.
    Q_PROPERTY(QString ownerUid READ ownerUid WRITE setOwnerUid NOTIFY definitionChanged)
    // "Follower" for the followers; anything else for the followed riders.
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY definitionChanged)
    // The navigation title and the empty message (the same in every language).
    Q_PROPERTY(QString title READ title NOTIFY definitionChanged)
    Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY definitionChanged)
    // True from creation until a load ends.
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateChanged)
    // The last load could not read the id list or the owner's record.
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)
    // The last load failed because the owner keeps the list to themselves (or to their followers):
    // asking again does not help.
    Q_PROPERTY(bool withheld READ withheld NOTIFY stateChanged)
    // What the failure state says: why the list is not shown; empty while nothing failed.
    Q_PROPERTY(QString failureMessage READ failureMessage NOTIFY stateChanged)
    // The signed-in rider is the owner (the privacy settings are offered).
    Q_PROPERTY(bool isOwnList READ isOwnList NOTIFY stateChanged)
    // The owner's record has been read (the privacy settings can open).
    Q_PROPERTY(bool hasOwnerProfile READ hasOwnerProfile NOTIFY stateChanged)
    // The riders listed.
    Q_PROPERTY(int count READ count NOTIFY stateChanged)

public:
    enum Role { UidRole = Qt::UserRole + 1, UsernameRole, IsVerifiedRole, AvatarUrlRole };

    explicit FollowListModel(QObject *parent = nullptr);

    QString ownerUid() const { return m_ownerUid; }
    void setOwnerUid(const QString &uid);
    QString kind() const { return m_kind; }
    void setKind(const QString &kind);
    bool followers() const { return m_kind == QLatin1String("Follower"); }
    QString title() const;
    QString emptyMessage() const;
    bool isLoading() const { return m_isLoading; }
    bool failed() const { return m_failed; }
    bool withheld() const { return m_withheld; }
    QString failureMessage() const;
    bool isOwnList() const;
    bool hasOwnerProfile() const { return m_ownerProfile.has_value(); }
    const std::optional<User> &ownerProfile() const { return m_ownerProfile; }
    const QList<User> &users() const { return m_users; }
    int count() const { return int(m_users.size()); }

    QCoro::Task<> load();
    Q_INVOKABLE void startLoad();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // `users` sorted by username for the device language, case ignored; equal names keep their order.
    static QList<User> sortedByUsername(QList<User> users);

Q_SIGNALS:
    void definitionChanged();
    void stateChanged();

private:
    static QCoro::Task<> run(QPointer<FollowListModel> self, int generation, QString owner, bool followers);

    void setState(bool loading, bool failed, bool withheld = false);
    void setUsers(QList<User> users);

    QString m_ownerUid;
    QString m_kind;
    QList<User> m_users;
    std::optional<User> m_ownerProfile;
    bool m_isLoading = true;
    bool m_failed = false;
    bool m_withheld = false;
    int m_generation = 0;
};
