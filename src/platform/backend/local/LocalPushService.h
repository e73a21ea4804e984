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
// is this app, and it can take a rider's pushes only while that rider is signed in. So a push for
// the rider signed in reaches the receiver at once; any other waits in the backend's document
// store (it outlives a restart) until that rider's session starts here, unless its expiry passes
// first. Each push is handed over once. Main thread only; the store, clock and authentication
// must outlive the service.
class LocalPushService : public QObject
{
    Q_OBJECT

public:
    using Receiver = std::function<void(const QVariantMap &payload)>;

    // Where waiting pushes are kept, one document each.
    static inline const QString collection = QStringLiteral("localPushQueue");

    LocalPushService(DocumentDatabase &store, Clock &clock, Auth &auth, QObject *parent = nullptr);

    // Where pushes go while the app runs; null keeps every push waiting. Setting one hands over
    // what waits for the rider signed in now.
    void setReceiver(Receiver receiver);

    // Sends `payload` to the device of `recipientUid` on `terms`.
    QCoro::Task<> send(QString recipientUid, QVariantMap payload, PushTerms terms);

    // Hands what waits for the signed-in rider to the receiver, oldest first, and forgets it;
    // drops what has expired. Runs by itself whenever another rider's session starts.
    QCoro::Task<> deliverWaiting();

private:
    QCoro::Task<> deliverWaitingOnce();

    DocumentDatabase &m_store;
    Clock &m_clock;
    Auth &m_auth;
    Receiver m_receiver;
    // The rider whose session the service last saw; a change starts a delivery.
    QString m_sessionUid;
    bool m_delivering = false;
    bool m_deliverAgain = false;
};
