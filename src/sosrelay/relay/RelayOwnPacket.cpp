#include "OfflineSOS.h"

#include "device/Settings.h"
#include "packet/P256.h"
#include "packet/RelayPacket.h"

namespace {

QVariantMap stopRequest(const QString &incidentId)
{
    return {{QStringLiteral("incidentId"), incidentId}};
}

// Names the key this phone signed its packets with, so that the backend drops that key alone: the
// rider's other phones keep theirs and their SOS goes on being raised.
QVariantMap withdrawalRequest(const QByteArray &keyId)
{
    if (keyId.isEmpty())
        return {};
    return {{QStringLiteral("keyId"), QString::fromLatin1(keyId.toHex())}};
}

} // namespace

void OfflineSOS::updateAlert(bool due, bool automatic, std::optional<RelayLocation> location, bool riding)
{
    m_rideActive = riding;
    if (!m_enabled || !m_sendEnabled || !accountMatches()) {
        setOwn(std::nullopt, std::nullopt);
        sync();
        return;
    }
    if (!due) {
        setOwn(std::nullopt, std::nullopt);
        sync();
        return;
    }
    // No packet while an earlier withdrawal is not settled: the backend would drop its keys.
    if (withdrawalMark(m_uid) > 0) {
        sync();
        return;
    }
    if (m_own && m_ownStarted && nowSeconds() - *m_ownStarted <= ownPacketLifetime) {
        sync();
        return;
    }
    buildOwnPacket(automatic, location);
    sync();
}

void OfflineSOS::buildOwnPacket(bool automatic, const std::optional<RelayLocation> &location)
{
    const std::optional<QByteArray> keyId = m_env.settings->bytes(key(QStringLiteral("keyID")));
    const std::optional<QByteArray> serverKey = m_env.settings->bytes(key(QStringLiteral("serverKey")));
    if (!keyId || !serverKey)
        return;
    std::optional<P256Key> signer;
    try {
        signer = signingKey(*m_uid);
    } catch (...) {
        return;
    }
    const double now = nowSeconds();
    try {
        const P256Key ephemeral = P256Key::generate();
        const P256Key &device = *signer;
        const QByteArray packet = RelayPacket::build(*keyId, now, automatic, location, *serverKey,
                                                     [&device](const QByteArray &data) { return device.signRaw(data); },
                                                     ephemeral);
        setOwn(packet, now);
        m_usedForAlert = true;
    } catch (...) {
        // A packet that cannot be built is no packet; the engine asks again next second.
        setOwn(std::nullopt, std::nullopt);
    }
}

void OfflineSOS::cancelOwnAlert()
{
    setOwn(std::nullopt, std::nullopt);
    const bool withdrawing = m_usedForAlert;
    if (m_usedForAlert) {
        storeWithdrawalMark();
        m_usedForAlert = false;
    }
    sync();
    // A delivery run under way settled before this mark, and the run started here returns at once.
    // The backend keeps this rider's late packets back only for a while to learn of the withdrawal,
    // so it goes out now rather than after that run.
    if (withdrawing && m_flushing && accountMatches())
        settleDetached(QPointer<OfflineSOS>(this), *m_uid);
    runDetached(QPointer<OfflineSOS>(this), false);
}

QCoro::Task<> OfflineSOS::settleDetached(QPointer<OfflineSOS> self, QString uid)
{
    try {
        co_await self->settleCancel(std::move(uid));
    } catch (...) {
        // The mark stays; the next delivery run settles it.
    }
}

void OfflineSOS::withdrawOwnPacket()
{
    setOwn(std::nullopt, std::nullopt);
    sync();
}

QCoro::Task<> OfflineSOS::settleCancelNow(QString uid)
{
    const double mark = withdrawalMark(uid);
    if (!(mark > 0) || !accountMatches(uid))
        co_return;
    QPointer<OfflineSOS> self(this);
    // The key leaves the enrolment once the backend dropped it, and is kept as the withdrawn one
    // until the whole withdrawal is settled: a settlement tried again names it again.
    const QString withdrawnKey = deviceKey(uid, QStringLiteral("withdrawnKeyID"));
    const std::optional<QByteArray> enrolled = m_env.settings->bytes(deviceKey(uid, QStringLiteral("keyID")));
    const QByteArray keyId = enrolled.value_or(m_env.settings->bytes(withdrawnKey).value_or(QByteArray()));
    co_await call(QStringLiteral("unregisterSafetyRelayKeys"), withdrawalRequest(keyId));
    if (!self)
        co_return;
    if (enrolled)
        m_env.settings->setValue(withdrawnKey, *enrolled);
    m_env.settings->remove(deviceKey(uid, QStringLiteral("keyID")));
    m_env.settings->remove(deviceKey(uid, QStringLiteral("serverKey")));
    ++m_keyEpoch;
    Q_EMIT readinessChanged();
    if (!accountMatches(uid))
        co_return;

    const QVariantMap status = co_await call(QStringLiteral("getSafetyStatus"), {});
    if (!self)
        co_return;
    const QVariant incidentValue = status.value(QStringLiteral("incident"));
    const QVariantMap incident = incidentValue.typeId() == QMetaType::QVariantMap ? incidentValue.toMap() : QVariantMap();
    if (!m_env.ownAlertRunning()) {
        const QVariant relayed = incident.value(QStringLiteral("relayed"));
        bool numeric = false;
        double createdAt = incident.value(QStringLiteral("createdAt")).toDouble(&numeric);
        const QMetaType::Type kind = QMetaType::Type(incident.value(QStringLiteral("createdAt")).typeId());
        if (!numeric || kind == QMetaType::QString || kind == QMetaType::Bool)
            createdAt = 0;
        // Only an incident that this phone's packets alone raised: one that another phone of the
        // rider raised or joined is that phone's alert.
        const QString ownKey = QString::fromLatin1(keyId.toHex());
        const bool ownPackets = !keyId.isEmpty() && answerText(incident, QStringLiteral("relayKeyId")) == ownKey;
        if (!incident.isEmpty() && relayed.typeId() == QMetaType::Bool && relayed.toBool() && ownPackets
            && createdAt >= (mark - settlementLookBack) * 1000) {
            // A named local: g++ 12 destroys the temporary of a conditional in an awaited operand twice.
            const QString incidentId = answerText(incident, QStringLiteral("id"));
            co_await call(QStringLiteral("stopSafetyAlert"), stopRequest(incidentId));
            if (!self)
                co_return;
        }
    }
    // Only this withdrawal is settled: a newer mark stored meanwhile stays for the next run.
    if (withdrawalMark(uid) == mark) {
        m_env.settings->remove(deviceKey(uid, QStringLiteral("cancel")));
        m_env.settings->remove(withdrawnKey);
        Q_EMIT readinessChanged();
    }
}
