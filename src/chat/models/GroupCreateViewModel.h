#pragma once

#include "records/ChatRecords.h"

#include "backend/database/ListenerRegistration.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

#include <optional>

// The state behind creating a group: the riders the signed-in rider may invite (the other rider of
// each open one-to-one chat), the chosen ones, and the creation through the server.
class GroupCreateViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The contacts as maps {uid, username, avatarUrl, isVerified}; empty until the chats arrived.
    Q_PROPERTY(QVariantList contacts READ contactList NOTIFY contactsChanged)
    // The chosen uids; empty at first.
    Q_PROPERTY(QStringList selected READ selectedList NOTIFY selectedChanged)
    // A creation is running.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The last failed creation's text, until the error toast clears it; empty when there is none.
    Q_PROPERTY(QString error READ error WRITE setError NOTIFY errorChanged)
    // The id of the group this model created; empty until then.
    Q_PROPERTY(QString createdGroupId READ createdGroupId NOTIFY createdGroupIdChanged)

public:
    explicit GroupCreateViewModel(QObject *parent = nullptr);
    ~GroupCreateViewModel() override;

    // Follows the rider's chats for the contacts, unless it does already; stop() ends that. The
    // contacts stay as they were while stopped.
    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void toggle(const QString &uid);
    Q_INVOKABLE void create(const QString &name);
    QCoro::Task<> createGroup(QString name);

    const QList<ChatParticipant> &contacts() const { return m_contacts; }
    QVariantList contactList() const;
    const QSet<QString> &selected() const { return m_selected; }
    QStringList selectedList() const;
    bool busy() const { return m_busy; }
    QString error() const { return m_error; }
    void setError(const QString &error);
    QString createdGroupId() const { return m_createdGroupId; }
    bool isListening() const { return m_listener.has_value(); }

Q_SIGNALS:
    void contactsChanged();
    void selectedChanged();
    void busyChanged();
    void errorChanged();
    void createdGroupIdChanged();

private:
    void setBusy(bool busy);

    QList<ChatParticipant> m_contacts;
    QSet<QString> m_selected;
    bool m_busy = false;
    QString m_error;
    QString m_createdGroupId;
    std::optional<ListenerRegistration> m_listener;
};
