/*
 * Holds the relay's state for one account and brings it in line with the stored settings, the
 * remote switch and the rider's own switches. refresh() first loads what the device remembers and
 * starts from that, then asks the backend, stores the tester result and ends in a delivery run. An
 * account change goes through switchAccount(), which stops Bluetooth and clears the old state
 * before the new account's queue is loaded. Coroutines hold a QPointer and, after a wait, test it
 * before touching members, because the relay may be gone by then. The setters at the end signal
 * only real changes, and those that feed canStartOffline() also emit readinessChanged().
 */
#include "OfflineSOS.h"

#include "Platform.h"
#include "backend/Auth.h"
#include "backend/DocumentDatabase.h"
#include "backend/Functions.h"
#include "backend/RemoteConfig.h"
#include "core/TurnQueue.h"
#include "device/Keychain.h"
#include "device/NetworkPath.h"
#include "device/Settings.h"
#include "engine/RideSafetyMonitor.h"
#include "text/FeatureText.h"

namespace {

// Owns the platform's relay and makes it the one the safety engine talks to.
struct SharedOfflineSOS
{
    // Members are constructed before this body runs, so the safety engine receives a finished
    // relay.
    SharedOfflineSOS() { OfflineRelay::install(&relay); }
    OfflineSOS relay{OfflineSOS::Environment::fromPlatform()};
};

QVariantMap remoteDefaults()
{
    // Until a fetched value has been activated, the switch reads as off.
    return {{OfflineSOS::remoteSwitchKey, false}};
}

bool isTrue(const QVariantMap &map, const QString &key)
{
    // Only a real boolean counts: a missing key, the number 1 or the text "true" all give false.
    const QVariant value = map.value(key);
    return value.typeId() == QMetaType::Bool && value.toBool();
}

} // namespace

OfflineSOS::Environment OfflineSOS::Environment::fromPlatform()
{
    Platform &platform = Platform::current();
    const BackendClients &backend = platform.backend();
    Environment environment;
    environment.clock = &platform.clock();
    environment.settings = &platform.settings();
    environment.auth = backend.auth.get();
    environment.functions = backend.functions.get();
    environment.remoteConfig = backend.remoteConfig.get();
    environment.database = backend.database.get();
    environment.keychain = &platform.keychain();
    environment.networkPath = &platform.networkPath();
    environment.bluetooth = &platform.bluetooth();
    environment.ownAlertRunning = [] {
        // Asking must not start the ride engine: without it no alert runs.
        return Platform::current().hasShared<RideSafetyMonitor>() && RideSafetyMonitor::shared().hasAlert();
    };
    return environment;
}

// `m_wanted` copies `m_serving`, which works because `m_serving` is declared first in the class.
// Both start as the frame without packets, a single zero byte.
OfflineSOS::OfflineSOS(Environment environment, QObject *parent)
    : OfflineRelay(parent), m_env(std::move(environment)), m_serving(RelayTransport::encode({})),
      m_wanted(m_serving), m_keyTurns(std::make_unique<TurnQueue>())
{
    // Auth and database are left out because they may be null: currentAccount() then reports
    // nobody signed in, and refresh() keeps the stored tester flag.
    Q_ASSERT(m_env.clock && m_env.settings && m_env.functions && m_env.remoteConfig && m_env.keychain
             && m_env.networkPath && m_env.bluetooth && m_env.ownAlertRunning);
}

OfflineSOS::~OfflineSOS()
{
    // Done before the members are destroyed; QObject's own disconnecting would come only after
    // that, and the handler uses members.
    QObject::disconnect(m_monitor);
}

OfflineSOS &OfflineSOS::shared()
{
    return Platform::current().shared<SharedOfflineSOS>().relay;
}

OfflineSOS *OfflineSOSSingleton::create(QQmlEngine *, QJSEngine *)
{
    OfflineSOS *relay = &OfflineSOS::shared();
    // The platform owns the relay; the engine must never delete it.
    QJSEngine::setObjectOwnership(relay, QJSEngine::CppOwnership);
    return relay;
}

QString OfflineSOS::deviceKey(const std::optional<QString> &uid, const QString &name)
{
    // For account "abc" and name "send" this gives "sos-relay.abc.send"; without an account,
    // "sos-relay.signed-out.send".
    return QStringLiteral("sos-relay.") + uid.value_or(QStringLiteral("signed-out")) + QLatin1Char('.') + name;
}

std::optional<QString> OfflineSOS::currentAccount() const
{
    if (!m_env.auth)
        return std::nullopt;
    const std::optional<AuthAccount> account = m_env.auth->currentAccount();
    // An empty uid counts as signed out, so it never becomes part of a settings key.
    if (!account || account->uid.isEmpty())
        return std::nullopt;
    return account->uid;
}

// `m_uid` is the account whose state is loaded, currentAccount() the one signed in now; they
// differ from a sign-in or sign-out until the next refresh(). The test of `m_uid` is needed
// because two empty optionals compare equal.
bool OfflineSOS::accountMatches() const
{
    return m_uid && currentAccount() == m_uid;
}

// For use after a wait, with the uid taken before it: true only if that account is both loaded and
// still signed in.
bool OfflineSOS::accountMatches(const QString &uid) const
{
    return accountMatches() && *m_uid == uid;
}

double OfflineSOS::nowSeconds() const
{
    // Divides as double to keep the fraction: 1500 ms becomes 1.5 s.
    return double(m_env.clock->nowMs()) / 1000.0;
}

QString OfflineSOS::answerText(const QVariantMap &answer, const QString &key)
{
    const QVariant value = answer.value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

// Both the key id and the server key must be stored; one alone does not count as enrolled.
bool OfflineSOS::isEnrolled(const QString &uid) const
{
    return m_env.settings->bytes(deviceKey(uid, QStringLiteral("keyID"))).has_value()
           && m_env.settings->bytes(deviceKey(uid, QStringLiteral("serverKey"))).has_value();
}

// The time of a pending withdrawal in seconds, or 0 for none. A missing, non-numeric or
// non-positive value reads as 0.
double OfflineSOS::withdrawalMark(const std::optional<QString> &uid) const
{
    const QVariant mark = m_env.settings->value(deviceKey(uid, QStringLiteral("cancel")));
    bool ok = false;
    const double value = mark.toDouble(&ok);
    return ok && value > 0 ? value : 0;
}

void OfflineSOS::storeWithdrawalMark()
{
    // While this mark stands, canStartOffline() is false, hence the signal below.
    m_env.settings->setValue(key(QStringLiteral("cancel")), nowSeconds());
    // An enrolment still waiting for its answer belongs to the alert being withdrawn.
    ++m_keyEpoch;
    Q_EMIT readinessChanged();
}

bool OfflineSOS::canStartOffline() const
{
    // accountMatches() must come before `*m_uid`, as it guarantees that the optional holds a
    // value.
    return m_enabled && m_sendEnabled && m_cachedEligible && accountMatches() && isEnrolled(*m_uid)
           && withdrawalMark(m_uid) == 0;
}

bool OfflineSOS::remoteSwitch() const
{
    return m_env.remoteConfig->value(remoteSwitchKey).boolValue();
}

void OfflineSOS::switchAccount(const std::optional<QString> &uid)
{
    // Comes first so that nothing of the previous account is still served or collected while its
    // state is cleared.
    stopBluetooth();
    setOwn(std::nullopt, std::nullopt);
    m_usedForAlert = false;
    m_rideActive = false;
    // Only the copy in memory is emptied; the previous account's stored queue stays under its own
    // key.
    m_queue = {};
    m_visited.clear();
    setEnabled(false);
    setCachedEligible(false);
    // Must precede the queue lookup, because key() builds its name from `m_uid`. A stored queue
    // that cannot be read leaves the queue empty.
    m_uid = uid;
    if (const std::optional<QByteArray> stored = m_env.settings->bytes(key(QStringLiteral("queue")))) {
        if (std::optional<RelayTransport::Queue> queue = RelayTransport::Queue::fromJson(*stored))
            m_queue = std::move(*queue);
    }
    // The setters signal only when their value changes, but readiness also depends on `m_uid`.
    Q_EMIT readinessChanged();
}

QCoro::Task<> OfflineSOS::refresh()
{
    QPointer<OfflineSOS> self(this);
    // Makes the next enroll() check with the backend again that the stored key is still known.
    m_enrolmentConfirmed = false;
    const std::optional<QString> current = currentAccount();
    if (current != m_uid)
        switchAccount(current);
    if (!m_uid) {
        // switchAccount() leaves the two switches alone, so they are turned off here when nobody
        // is signed in.
        setSendEnabled(false);
        setReceiveEnabled(false);
        co_return;
    }
    const QString uid = *m_uid;
    setSendEnabled(m_env.settings->flag(key(QStringLiteral("send"))).value_or(false));
    setReceiveEnabled(m_env.settings->flag(key(QStringLiteral("receive"))).value_or(false));
    setCachedEligible(m_env.settings->flag(key(QStringLiteral("eligible"))).value_or(false));
    setEnabled(remoteSwitch() || m_env.settings->flag(key(QStringLiteral("adminTester"))).value_or(false));
    // Runs on the remembered values before the first wait, so the relay works without a
    // connection.
    sync();

    m_env.remoteConfig->setDefaults(remoteDefaults());
    try {
        co_await m_env.remoteConfig->fetchAndActivate();
    } catch (...) {
        // The last activated value stays in force.
    }
    if (!self)
        co_return;
    Q_EMIT remoteSwitchChanged();

    // Uses the local `uid`, since `m_uid` may have moved to another account during the wait.
    bool tester = m_env.settings->flag(deviceKey(uid, QStringLiteral("adminTester"))).value_or(false);
    if (m_env.database) {
        try {
            const DocumentSnapshot user = co_await m_env.database->getDocument(
                DocumentPath(QStringLiteral("users"), uid));
            const QVariant role = user.data.value(QStringLiteral("role"));
            // A successful read decides alone: a missing record or another role takes away a
            // remembered tester flag.
            tester = user.exists && role.typeId() == QMetaType::QString && role.toString() == QStringLiteral("ADMIN");
        } catch (...) {
            // Without the record the stored gate stays in force.
        }
    }
    // Also protects the write below: key() uses `m_uid`, so after an account change the result
    // would land under the wrong account.
    if (!self || !accountMatches(uid))
        co_return;
    m_env.settings->setValue(key(QStringLiteral("adminTester")), tester);
    setEnabled(tester || remoteSwitch());
    sync();
    co_await maintain();
}

void OfflineSOS::rememberEligibility(const QVariantMap &status)
{
    // A status that arrives between a change of account and the next refresh() is dropped rather
    // than stored for the previous account.
    if (!accountMatches())
        return;
    bool confirmedContact = false;
    const QVariant contacts = status.value(QStringLiteral("contacts"));
    if (contacts.typeId() == QMetaType::QVariantList) {
        for (const QVariant &contact : contacts.toList()) {
            // toMap() of something that is not a map is empty, so an odd list element simply fails
            // the tests below.
            const QVariant contactStatus = contact.toMap().value(QStringLiteral("status"));
            if (contact.typeId() == QMetaType::QVariantMap && contactStatus.typeId() == QMetaType::QString
                && contactStatus.toString() == QStringLiteral("CONFIRMED")) {
                confirmedContact = true;
                break;
            }
        }
    }
    const bool eligible = isTrue(status, QStringLiteral("enabled")) && isTrue(status, QStringLiteral("profileReady"))
                          && isTrue(status, QStringLiteral("consentAccepted")) && confirmedContact;
    setCachedEligible(eligible);
    // Stored so that refresh() can restore it on a later start without a connection.
    m_env.settings->setValue(key(QStringLiteral("eligible")), eligible);
}

void OfflineSOS::setSwitches(bool send, bool receive)
{
    runDetachedSet(QPointer<OfflineSOS>(this), send, receive);
}

QCoro::Task<> OfflineSOS::runDetachedSet(QPointer<OfflineSOS> self, bool send, bool receive)
{
    if (self)
        co_await self->set(send, receive);
}

QCoro::Task<> OfflineSOS::set(bool send, bool receive)
{
    // A call made while another is being applied is dropped, not queued.
    if (m_busy || !m_uid || !m_enabled)
        co_return;
    QPointer<OfflineSOS> self(this);
    const QString uid = *m_uid;
    setBusy(true);
    setMessage({});

    // Taken before the setter overwrites it: only a change from on to off records a withdrawal,
    // and switching off twice does not renew the mark.
    const bool wasSending = m_sendEnabled;
    setSendEnabled(send);
    setReceiveEnabled(receive);
    m_env.settings->setValue(key(QStringLiteral("send")), send);
    m_env.settings->setValue(key(QStringLiteral("receive")), receive);
    if (!send)
        setOwn(std::nullopt, std::nullopt);
    if (!receive) {
        // The emptied queue is stored too, or the next load would bring the packets back.
        m_queue = {};
        persistQueue();
    }
    if (wasSending && !send)
        storeWithdrawalMark();
    sync();

    const QString setUpFailed = featureText(
        QStringLiteral("Offline-SOS konnte noch nicht eingerichtet werden. Bitte mit Internet erneut versuchen."),
        QStringLiteral("Offline SOS could not be set up yet. Please try again with an internet connection."));
    bool settled = true;
    try {
        // A pending withdrawal is settled before any enrolment; if that fails, the enrolment is
        // not tried and the rider sees the notice.
        co_await settleCancel(uid);
    } catch (...) {
        settled = false;
    }
    if (!self)
        co_return;
    if (!settled) {
        setMessage(setUpFailed);
        setBusy(false);
        co_return;
    }
    // Reads the member, not `send`, because a refresh() during the wait may have changed the
    // switch.
    if (m_sendEnabled) {
        bool enrolled = true;
        try {
            co_await enroll(uid);
        } catch (...) {
            enrolled = false;
        }
        if (!self)
            co_return;
        if (!enrolled)
            setMessage(setUpFailed);
    }
    setBusy(false);
}

QCoro::Task<QVariantMap> OfflineSOS::call(QString name, QVariantMap request)
{
    const QVariant answer = co_await m_env.functions->call(std::move(name), std::move(request));
    co_return answer.typeId() == QMetaType::QVariantMap ? answer.toMap() : QVariantMap();
}

void OfflineSOS::startNetworkMonitor()
{
    // Repeated calls keep the one connection; stopBluetooth() clears the handle so that a later
    // call connects again.
    if (m_monitor)
        return;
    m_monitor = connect(m_env.networkPath, &NetworkPath::pathUpdated, this, [this](bool satisfied) {
        m_networkAvailable = satisfied;
        if (satisfied)
            runDetached(QPointer<OfflineSOS>(this), false);
    });
    // A starting monitor knows the current path; a satisfied one starts a run as an update would.
    m_networkAvailable = m_env.networkPath->isSatisfied();
    if (m_networkAvailable) {
        QPointer<OfflineSOS> self(this);
        // Queued so that the caller finishes first. stopBluetooth() may run before the event is
        // handled, hence the second test of `m_monitor`.
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self && self->m_monitor)
                    runDetached(self, false);
            },
            Qt::QueuedConnection);
    }
}

QCoro::Task<> OfflineSOS::runDetached(QPointer<OfflineSOS> self, bool refreshFirst)
{
    if (!self)
        co_return;
    // No maintain() follows refresh(), which ends in one itself when the account still matches.
    if (refreshFirst)
        co_await self->refresh();
    else
        co_await self->maintain();
}

void OfflineSOS::stopBluetooth()
{
    if (m_central)
        m_central->stopScan();
    // Emptied before the connections are cancelled, so a handler that runs during the loop cannot
    // change the map being walked. The time-outs live in this local copy until the function ends.
    const std::map<QUuid, TimerHandle> peers = std::exchange(m_peers, {});
    for (const auto &peer : peers) {
        if (m_central)
            m_central->cancelPeripheralConnection(peer.first);
    }
    if (m_peripheral)
        m_peripheral->stopAdvertising();
    setBroadcasting(false);
    // Goes back to the frame with a count of 0, so the last packets are no longer held for
    // serving.
    m_wanted = RelayTransport::encode({});
    m_serving = m_wanted;
    QObject::disconnect(m_monitor);
    m_monitor = {};
    m_maintenance.stop();
}

// ---- published values ----

void OfflineSOS::setEnabled(bool value)
{
    if (m_enabled == value)
        return;
    // Assigned before the signals, so a handler that reads the property sees the new value.
    m_enabled = value;
    Q_EMIT enabledChanged();
    Q_EMIT readinessChanged();
}

void OfflineSOS::setSendEnabled(bool value)
{
    if (m_sendEnabled == value)
        return;
    m_sendEnabled = value;
    Q_EMIT sendEnabledChanged();
    Q_EMIT readinessChanged();
}

void OfflineSOS::setReceiveEnabled(bool value)
{
    if (m_receiveEnabled == value)
        return;
    // canStartOffline() does not depend on receiving, so readinessChanged() is not emitted.
    m_receiveEnabled = value;
    Q_EMIT receiveEnabledChanged();
}

void OfflineSOS::setMessage(const QString &value)
{
    if (m_message == value)
        return;
    m_message = value;
    Q_EMIT messageChanged();
}

void OfflineSOS::setBluetoothReady(bool value)
{
    if (m_bluetoothReady == value)
        return;
    m_bluetoothReady = value;
    Q_EMIT bluetoothReadyChanged();
}

void OfflineSOS::setBroadcasting(bool value)
{
    if (m_broadcasting == value)
        return;
    m_broadcasting = value;
    Q_EMIT broadcastingChanged();
}

void OfflineSOS::setBusy(bool value)
{
    if (m_busy == value)
        return;
    m_busy = value;
    Q_EMIT busyChanged();
}

void OfflineSOS::setCachedEligible(bool value)
{
    if (m_cachedEligible == value)
        return;
    m_cachedEligible = value;
    Q_EMIT cachedEligibleChanged();
    Q_EMIT readinessChanged();
}

void OfflineSOS::setOwn(std::optional<QByteArray> packet, std::optional<double> started)
{
    // The packet and its start time are replaced together so they cannot drift apart; two empty
    // values clear both. No property exposes them, so there is no signal.
    m_own = std::move(packet);
    m_ownStarted = started;
}

#include "moc_OfflineSOS.cpp"
