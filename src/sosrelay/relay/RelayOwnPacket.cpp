#include "OfflineSOS.h"

#include "device/Settings.h"
#include "packet/P256.h"
#include "packet/RelayPacket.h"

namespace {

QVariantMap stopRequest(const QString &incidentId)
{
    return {{QStringLiteral("incidentId"), incidentId}};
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
    co_await call(QStringLiteral("unregisterSafetyRelayKeys"), {});
    if (!self)
        co_return;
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
        if (!incident.isEmpty() && relayed.typeId() == QMetaType::Bool && relayed.toBool()
            && createdAt >= (mark - settlementLookBack) * 1000) {
            const QVariant id = incident.value(QStringLiteral("id"));
            // A named local: g++ 12 destroys the temporary of a conditional in an awaited operand twice.
            const QString incidentId = id.typeId() == QMetaType::QString ? id.toString() : QString();
            co_await call(QStringLiteral("stopSafetyAlert"), stopRequest(incidentId));
            if (!self)
                co_return;
        }
    }
    // Only this withdrawal is settled: a newer mark stored meanwhile stays for the next run.
    if (withdrawalMark(uid) == mark) {
        m_env.settings->remove(deviceKey(uid, QStringLiteral("cancel")));
        Q_EMIT readinessChanged();
    }
}
