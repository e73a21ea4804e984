/*
 * Keeps this device's signing key and registers its public half with the backend, which answers
 * with a key id and a server key that buildOwnPacket() later needs. Enrolment and withdrawal both
 * change these stored values, so both go through inKeyTurn(), which makes each wait for its turn.
 */
#include "OfflineSOS.h"

#include "RelayKeyId.h"
#include "core/TurnQueue.h"
#include "device/Keychain.h"
#include "device/Settings.h"
#include "packet/P256.h"
#include "packet/RelayPacket.h"

namespace {

QVariantMap registerRequest(const QByteArray &publicKey)
{
    return {{QStringLiteral("publicKey"), QString::fromLatin1(publicKey.toBase64())}};
}

} // namespace

// A new key is made only when the keychain reports that there is none. Another failed lookup, or
// an empty item, throws, because a fresh key in its place would not match the one enrolled.
P256Key OfflineSOS::signingKey(const QString &uid) const
{
    const Keychain::Lookup lookup = m_env.keychain->find(keychainService, uid);
    if (lookup.status == Keychain::Status::ItemNotFound) {
        P256Key key = P256Key::generate();
        if (m_env.keychain->add(keychainService, uid, key.stored()) != Keychain::Status::Success)
            throw RelayPacket::PacketError();
        return key;
    }
    if (lookup.status != Keychain::Status::Success || lookup.data.isEmpty())
        throw RelayPacket::PacketError();
    return P256Key::fromStored(lookup.data);
}

QCoro::Task<> OfflineSOS::enroll(QString uid)
{
    co_await inKeyTurn(KeyStep::enrol, std::move(uid));
}

QCoro::Task<> OfflineSOS::settleCancel(QString uid)
{
    co_await inKeyTurn(KeyStep::settle, std::move(uid));
}

QCoro::Task<> OfflineSOS::inKeyTurn(KeyStep step, QString uid)
{
    QPointer<OfflineSOS> self(this);
    TurnQueue::Turn turn = m_keyTurns->turn();
    TurnQueue::Turn::Wait waiting = turn.wait();
    co_await waiting;
    if (!self)
        co_return;
    // m_keyEpoch is read here, after the wait, so a withdrawal that ran earlier in the queue is
    // already counted.
    if (step == KeyStep::enrol)
        co_await enrollNow(uid, m_keyEpoch);
    else
        co_await settleCancelNow(uid);
}

QCoro::Task<> OfflineSOS::enrollNow(QString uid, quint64 epoch)
{
    // A stored enrolment is confirmed with the backend once after every refresh (start, return to
    // the app): a key the backend no longer knows would have this phone's SOS refused unseen.
    const bool enrolled = isEnrolled(uid);
    if (!accountMatches(uid) || (enrolled && m_enrolmentConfirmed) || withdrawalMark(uid) > 0)
        co_return;
    QPointer<OfflineSOS> self(this);
    const QByteArray publicKey = signingKey(uid).publicX963();
    const QVariantMap answer = co_await call(QStringLiteral("registerSafetyRelayKey"), registerRequest(publicKey));
    // An answer for another account, or one that arrives after the alert was withdrawn, is dropped.
    if (!self || !accountMatches(uid) || m_keyEpoch != epoch)
        co_return;
    const std::optional<QByteArray> keyId = parseRelayKeyId(answerText(answer, QStringLiteral("keyId")));
    if (!keyId)
        throw RelayPacket::PacketError();
    // Without the abort flag Qt skips invalid characters, and a damaged key could still decode. 65
    // bytes is the size of an uncompressed P-256 point: one prefix byte and two coordinates of 32
    // bytes.
    const QByteArray::FromBase64Result serverKey = QByteArray::fromBase64Encoding(
        answerText(answer, QStringLiteral("serverPublicKey")).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!serverKey || serverKey.decoded.size() != 65)
        throw RelayPacket::PacketError();
    // Reached only after both values passed their checks, so a bad answer leaves the stored
    // enrolment as it was and the key unconfirmed.
    m_enrolmentConfirmed = true;
    if (enrolled && m_env.settings->bytes(deviceKey(uid, QStringLiteral("keyID"))) == keyId
        && m_env.settings->bytes(deviceKey(uid, QStringLiteral("serverKey"))) == serverKey.decoded)
        co_return;
    m_env.settings->setValue(deviceKey(uid, QStringLiteral("keyID")), *keyId);
    m_env.settings->setValue(deviceKey(uid, QStringLiteral("serverKey")), serverKey.decoded);
    Q_EMIT readinessChanged();
}
