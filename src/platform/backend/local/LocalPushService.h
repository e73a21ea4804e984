#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <qcorotask.h>

#include <functional>

class Auth;
class Clock;
class DocumentDatabase;

// How long a push may wait for its device, and which waiting push it replaces.
struct PushTerms
{
    // After this (ms since 1970 on the backend's clock) the push is dropped unread.
    qint64 expiresAtMs = 0;
    // A later push of the same key for the same rider replaces one that still waits; empty
    // replaces nothing.
    QString collapseKey;
};

// The embedded backend's push service. A push service keeps a notification for a device that
// cannot take it now and hands it over when the device comes back; on the desktop the one device
// is this app, and it can take a rider's pushes only while that rider's session stands here. A
// sign-in is not yet a session: the app may still refuse the account (a banned rider is signed out
// again at once), so the app names the rider whose session stands (setSessionRider). A push for
// that rider, while the authentication client has them signed in, reaches the receiver at once;
// any other waits in the backend's document store (it outlives a restart) until that rider's
// session stands here, unless its expiry passes first. Each push is handed over once. Main thread
// only; the store, clock and authentication must outlive the service.
class LocalPushService : public QObject
{
    Q_OBJECT

public:
    using Receiver = std::function<void(const QVariantMap &payload)>;

    // Where waiting pushes are kept, one document each.
    static inline const QString collection = QStringLiteral("localPushQueue");

    LocalPushService(DocumentDatabase &store, Clock &clock, Auth &auth, QObject *parent = nullptr);

    // Where pushes go while the app runs; null keeps every push waiting. Setting one hands over
    // what waits for the rider whose session stands.
    void setReceiver(Receiver receiver);

    // The rider whose session now stands on this device; empty while none does (signed out, or an
    // account that is being signed in and may still be refused). Naming a rider hands over what
    // waits for them.
    void setSessionRider(const QString &uid);

    // Sends `payload` to the device of `recipientUid` on `terms`.
    QCoro::Task<> send(QString recipientUid, QVariantMap payload, PushTerms terms);

    // Hands what waits for the rider of the standing session to the receiver, oldest first, and
    // forgets it; drops what has expired. Runs by itself whenever another rider's session stands.
    QCoro::Task<> deliverWaiting();

private:
    QCoro::Task<> deliverWaitingOnce();
    // The rider whose pushes the receiver takes now: the standing session's, and only while the
    // authentication client still has that account signed in; empty otherwise.
    QString presentRider() const;

    DocumentDatabase &m_store;
    Clock &m_clock;
    Auth &m_auth;
    Receiver m_receiver;
    // The rider whose session stands, as the app named it.
    QString m_sessionUid;
    bool m_delivering = false;
    bool m_deliverAgain = false;
};
