#include "LocalPushService.h"

#include "RandomText.h"
#include "backend/Auth.h"
#include "backend/DocumentDatabase.h"
#include "core/Clock.h"

#include <QCryptographicHash>
#include <QPointer>

#include <algorithm>

namespace {

const QString recipientKey = QStringLiteral("recipientUid");
const QString payloadKey = QStringLiteral("payload");
const QString sentAtKey = QStringLiteral("sentAt");
const QString expiresAtKey = QStringLiteral("expiresAt");

QString signedInUid(const Auth &auth)
{
    const std::optional<AuthAccount> account = auth.currentAccount();
    return account ? account->uid : QString();
}

// A push that replaces another of its kind lives under a name of the rider and the key; the name
// is a hash, so neither needs to be a valid document id.
QString waitingPushId(const QString &recipientUid, const QString &collapseKey)
{
    if (collapseKey.isEmpty())
        return randomAlphanumeric(24);
    const QByteArray name = (recipientUid + QLatin1Char('\n') + collapseKey).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(name, QCryptographicHash::Sha256).toHex());
}

qint64 storedTime(const QVariantMap &data, const QString &key)
{
    const QVariant value = data.value(key);
    return value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int ? value.toLongLong() : 0;
}

} // namespace

LocalPushService::LocalPushService(DocumentDatabase &store, Clock &clock, Auth &auth, QObject *parent)
    : QObject(parent), m_store(store), m_clock(clock), m_auth(auth)
{
}

void LocalPushService::setSessionRider(const QString &uid)
{
    if (uid == m_sessionUid)
        return;
    m_sessionUid = uid;
    if (!uid.isEmpty())
        deliverWaiting();
}

QString LocalPushService::presentRider() const
{
    if (!m_receiver || m_sessionUid.isEmpty() || signedInUid(m_auth) != m_sessionUid)
        return {};
    return m_sessionUid;
}

void LocalPushService::setReceiver(Receiver receiver)
{
    m_receiver = std::move(receiver);
    if (m_receiver)
        deliverWaiting();
}

QCoro::Task<> LocalPushService::send(QString recipientUid, QVariantMap payload, PushTerms terms)
{
    if (recipientUid.isEmpty())
        co_return;
    if (presentRider() == recipientUid) {
        m_receiver(payload);
        co_return;
    }
    const qint64 now = m_clock.nowMs();
    if (terms.expiresAtMs <= now)
        co_return;
    QVariantMap waiting;
    waiting.insert(recipientKey, recipientUid);
    waiting.insert(payloadKey, payload);
    waiting.insert(sentAtKey, now);
    waiting.insert(expiresAtKey, terms.expiresAtMs);
    co_await m_store.set(DocumentPath(collection, waitingPushId(recipientUid, terms.collapseKey)), waiting);
}

QCoro::Task<> LocalPushService::deliverWaiting()
{
    // One delivery at a time, or two could hand over the same push; a request meanwhile runs the
    // delivery once more when the current one ends.
    if (m_delivering) {
        m_deliverAgain = true;
        co_return;
    }
    QPointer<LocalPushService> self(this);
    m_delivering = true;
    do {
        m_deliverAgain = false;
        try {
            co_await deliverWaitingOnce();
        } catch (const BackendError &) {
            // The pushes stay where they are; the next session start tries again.
        }
        if (!self)
            co_return;
    } while (m_deliverAgain);
    m_delivering = false;
}

QCoro::Task<> LocalPushService::deliverWaitingOnce()
{
    QPointer<LocalPushService> self(this);
    const QString uid = presentRider();
    if (uid.isEmpty())
        co_return;
    const QuerySnapshot found = co_await m_store.getDocuments(
        Query(CollectionPath(collection)).where(recipientKey, Query::Op::Equal, uid));
    if (!self || found.documents.isEmpty())
        co_return;
    QList<DocumentSnapshot> waiting = found.documents;
    std::stable_sort(waiting.begin(), waiting.end(), [](const DocumentSnapshot &a, const DocumentSnapshot &b) {
        return storedTime(a.data, sentAtKey) < storedTime(b.data, sentAtKey);
    });
    // Gone from the store before the rider sees any of them, so none is handed over twice.
    WriteBatch taken;
    for (const DocumentSnapshot &push : std::as_const(waiting))
        taken.deleteDocument(push.path);
    co_await m_store.commit(taken);
    if (!self)
        co_return;
    const qint64 now = m_clock.nowMs();
    for (const DocumentSnapshot &push : std::as_const(waiting)) {
        if (storedTime(push.data, expiresAtKey) <= now)
            continue;
        if (presentRider() != uid) {
            // The rider left meanwhile: the rest waits for the next session.
            co_await m_store.set(push.path, push.data);
            if (!self)
                co_return;
            continue;
        }
        // The receiver may sign the rider out or drop this service.
        m_receiver(push.data.value(payloadKey).toMap());
        if (!self)
            co_return;
    }
}

#include "moc_LocalPushService.cpp"
