#pragma once

#include "bluetooth/Bluetooth.h"
#include "core/Clock.h"
#include "engine/OfflineRelay.h"
#include "packet/RelayTransport.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QUuid>
#include <QVariantMap>
#include <qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class Auth;
class DocumentDatabase;
class Functions;
class Keychain;
class NetworkPath;
class P256Key;
class RemoteConfig;
class Settings;
class TurnQueue;

// The offline SOS relay of this phone. While the rider's own alert is due and the backend has not
// confirmed it, the phone serves an encrypted, signed packet of the rider over Bluetooth LE; with
// receiving on it also collects other riders' packets from nearby phones and hands them, unopened,
// to the backend as soon as it has a connection. Settings live per account in the user defaults
// ("sos-relay.<uid>.<name>"), the signing key in the keychain.
//
// Process-wide: OfflineSOS::shared() (installed as the safety engine's OfflineRelay). Main thread
// only; every asynchronous operation re-checks the signed-in account after each wait and does
// nothing for an account that is no longer signed in.
class OfflineSOS : public OfflineRelay
{
    Q_OBJECT
    // The relay is available to this rider (remote switch or tester); false hides its card.
    Q_PROPERTY(bool enabled READ enabled NOTIFY enabledChanged)
    // The rider's switch for serving the own SOS offline.
    Q_PROPERTY(bool sendEnabled READ sendEnabled NOTIFY sendEnabledChanged)
    // The rider's switch for collecting and passing on other riders' SOS.
    Q_PROPERTY(bool receiveEnabled READ receiveEnabled NOTIFY receiveEnabledChanged)
    // The relay's last notice to the rider; empty when there is none.
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    // The Bluetooth central reports the powered-on state.
    Q_PROPERTY(bool bluetoothReady READ bluetoothReady NOTIFY bluetoothReadyChanged)
    // The phone advertises the relay service.
    Q_PROPERTY(bool broadcasting READ broadcasting NOTIFY broadcastingChanged)
    // A change of the two switches is being applied.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The last safety status allowed an SOS without a connection.
    Q_PROPERTY(bool cachedEligible READ cachedEligible NOTIFY cachedEligibleChanged)
    // An SOS could be raised now without a connection.
    Q_PROPERTY(bool canStartOffline READ canStartOffline NOTIFY readinessChanged)
    // The remote switch "sos_relay_enabled" as last activated; false while the relay is on only for
    // testers.
    Q_PROPERTY(bool remoteSwitch READ remoteSwitch NOTIFY remoteSwitchChanged)

public:
    // What the relay uses of the phone and the backend; all must outlive it.
    struct Environment
    {
        Clock *clock = nullptr;
        Settings *settings = nullptr;
        Auth *auth = nullptr;
        Functions *functions = nullptr;
        RemoteConfig *remoteConfig = nullptr;
        DocumentDatabase *database = nullptr;
        Keychain *keychain = nullptr;
        NetworkPath *networkPath = nullptr;
        BluetoothStack *bluetooth = nullptr;
        // Whether an own alert of the rider runs on this phone now.
        std::function<bool()> ownAlertRunning;

        // The installed platform's services.
        static Environment fromPlatform();
    };

    static inline const QUuid serviceId{QStringLiteral("7d3a0001-5c1e-4b0e-9f6a-526964657273")};
    static inline const QUuid packetsId{QStringLiteral("7d3a0002-5c1e-4b0e-9f6a-526964657273")};
    static inline const QString keychainService = QStringLiteral("QuillMere.SOSRelay");
    static inline const QString centralRestorationId = QStringLiteral("QuillMere.SOS.central");
    static inline const QString peripheralRestorationId = QStringLiteral("QuillMere.SOS.peripheral");
    static inline const QString remoteSwitchKey = QStringLiteral("sos_relay_enabled");

    static constexpr double ownPacketLifetime = 1200;   // seconds before the own packet is built anew
    static constexpr double settlementLookBack = 1800;  // seconds before a withdrawal that it covers
    static constexpr int maxPeers = 2;
    static constexpr qint64 revisitMs = 60'000;
    static constexpr qint64 visitMemoryMs = 600'000;
    static constexpr qint64 connectionTimeoutMs = 12'000;
    static constexpr qint64 maintenanceMs = 30'000;

    explicit OfflineSOS(Environment environment, QObject *parent = nullptr);
    ~OfflineSOS() override;

    // The relay of the installed platform, made (and installed for the safety engine) on first use.
    static OfflineSOS &shared();

    bool enabled() const { return m_enabled; }
    bool sendEnabled() const { return m_sendEnabled; }
    bool receiveEnabled() const { return m_receiveEnabled; }
    QString message() const { return m_message; }
    bool bluetoothReady() const { return m_bluetoothReady; }
    bool broadcasting() const override { return m_broadcasting; }
    bool busy() const { return m_busy; }
    bool cachedEligible() const { return m_cachedEligible; }
    bool canStartOffline() const override;
    bool remoteSwitch() const;

    // What the safety engine tells the relay.
    void updateAlert(bool due, bool automatic, std::optional<RelayLocation> location, bool riding) override;
    void cancelOwnAlert() override;
    void withdrawOwnPacket() override;
    void rememberEligibility(const QVariantMap &status) override;
    QCoro::Task<> refresh() override;

    // The card's switches: applies both values (sending, receiving). Never fails; a problem shows in
    // `message`.
    QCoro::Task<> set(bool send, bool receive);
    Q_INVOKABLE void setSwitches(bool send, bool receive);

    // One delivery run: settles a withdrawal, completes the enrolment and hands every collected
    // packet to the backend. Never fails.
    QCoro::Task<> maintain();
    // Brings Bluetooth and the background work in line with the relay's state and rebuilds the
    // frame to serve.
    void sync();
    void stopBluetooth();

    // Makes sure `uid` is enrolled on this device, and once after every refresh() that the backend
    // still knows the stored key (enrolling again when it does not); throws on failure.
    QCoro::Task<> enroll(QString uid);
    // Settles a pending withdrawal of `uid` with the backend; throws on failure.
    QCoro::Task<> settleCancel(QString uid);
    // The account's signing key, made and stored on first use; throws RelayPacket::PacketError for
    // a keychain failure and CryptoError for a stored key that is broken.
    P256Key signingKey(const QString &uid) const;
    // Takes in the frame read from another phone: its packets join the queue by the queue's rules,
    // the queue is stored and a delivery run starts.
    void collectFrame(const QByteArray &frame);
    // The relay's own server-function helper: the answer when it is a dictionary, else empty.
    QCoro::Task<QVariantMap> call(QString name, QVariantMap request);

    // State for tests and the card.
    const RelayTransport::Queue &queue() const { return m_queue; }
    const std::optional<QByteArray> &ownPacket() const { return m_own; }
    const QByteArray &servingFrame() const { return m_serving; }
    const std::optional<QString> &loadedAccount() const { return m_uid; }
    int peerCount() const { return int(m_peers.size()); }
    bool networkAvailable() const { return m_networkAvailable; }
    // The device key "sos-relay.<uid or signed-out>.<name>".
    static QString deviceKey(const std::optional<QString> &uid, const QString &name);

Q_SIGNALS:
    void enabledChanged();
    void sendEnabledChanged();
    void receiveEnabledChanged();
    void messageChanged();
    void bluetoothReadyChanged();
    void broadcastingChanged();
    void busyChanged();
    void cachedEligibleChanged();
    void readinessChanged();
    void remoteSwitchChanged();

private:
    // What a failed server step means for the rest of a delivery run.
    enum class Failure { none, transient, definitive };

    std::optional<QString> currentAccount() const;
    bool accountMatches() const;
    bool accountMatches(const QString &uid) const;
    double nowSeconds() const;
    QString key(const QString &name) const { return deviceKey(m_uid, name); }
    bool isEnrolled(const QString &uid) const;
    double withdrawalMark(const std::optional<QString> &uid) const;
    void storeWithdrawalMark();

    void setEnabled(bool value);
    void setSendEnabled(bool value);
    void setReceiveEnabled(bool value);
    void setMessage(const QString &value);
    void setBluetoothReady(bool value);
    void setBroadcasting(bool value);
    void setBusy(bool value);
    void setCachedEligible(bool value);
    void setOwn(std::optional<QByteArray> packet, std::optional<double> started);

    void switchAccount(const std::optional<QString> &uid);
    void persistQueue();
    void startNetworkMonitor();
    void startMaintenance();
    void runMaintenanceTick();
    static QCoro::Task<> runDetached(QPointer<OfflineSOS> self, bool refreshFirst);
    static QCoro::Task<> runDetachedSet(QPointer<OfflineSOS> self, bool send, bool receive);
    static QCoro::Task<> settleDetached(QPointer<OfflineSOS> self, QString uid);
    // Enrolment and withdrawal of the keys, one at a time.
    enum class KeyStep { enrol, settle };
    QCoro::Task<> inKeyTurn(KeyStep step, QString uid);
    QCoro::Task<> settleCancelNow(QString uid);
    QCoro::Task<> enrollNow(QString uid, quint64 epoch);
    QCoro::Task<Failure> deliver(QByteArray packet);
    // A backend failure by its code; anything else is transient for a delivery (the table of the
    // functions client) and definitive for the own steps (a problem of this phone).
    static Failure classify(std::exception_ptr error, bool localFailuresAreTransient);
    // The text under `key` of a backend answer; empty when missing or not text.
    static QString answerText(const QVariantMap &answer, const QString &key);
    void buildOwnPacket(bool automatic, const std::optional<RelayLocation> &location);

    // Bluetooth.
    void publish();
    void makeManagers();
    void onCentralState(BluetoothState state);
    void onPeripheralState(BluetoothState state);
    void onDiscovered(const QUuid &peer);
    void onServicesDiscovered(const QUuid &peer, const QList<QUuid> &services, bool ok);
    void onCharacteristicsDiscovered(const QUuid &peer, const QList<QUuid> &characteristics, bool ok);
    void onValueRead(const QUuid &peer, const QUuid &characteristic, const QByteArray &value, bool ok);
    void onReadRequested(const BleReadRequest &request);
    void onServiceAdded(bool ok);
    void onPeripheralRestored();
    void onCentralRestored(const QList<QUuid> &peers);
    void forgetPeer(const QUuid &peer);

    Environment m_env;

    bool m_enabled = false;
    bool m_sendEnabled = false;
    bool m_receiveEnabled = false;
    QString m_message;
    bool m_bluetoothReady = false;
    bool m_broadcasting = false;
    bool m_busy = false;
    bool m_cachedEligible = false;

    std::optional<QString> m_uid;
    std::unique_ptr<BleCentral> m_central;
    std::unique_ptr<BlePeripheral> m_peripheral;
    bool m_served = false;
    bool m_publishing = false;
    QByteArray m_serving;
    QByteArray m_wanted;
    std::map<QUuid, TimerHandle> m_peers; // connections in progress and their time-outs
    QHash<QUuid, qint64> m_visited;    // last connection attempt, wall ms
    RelayTransport::Queue m_queue;
    std::optional<QByteArray> m_own;
    std::optional<double> m_ownStarted;
    bool m_usedForAlert = false;
    bool m_rideActive = false;
    QMetaObject::Connection m_monitor;
    TimerHandle m_maintenance; // the 30 s maintenance while held
    bool m_flushing = false;
    bool m_networkAvailable = true;

    // Enrolment and withdrawal take turns, and an enrolment answer that arrives after a withdrawal
    // began is dropped: the epoch moves at every withdrawal.
    std::unique_ptr<TurnQueue> m_keyTurns;
    quint64 m_keyEpoch = 0;
    // The backend confirmed the stored enrolment since the last refresh().
    bool m_enrolmentConfirmed = false;
};

// Hands the shared relay to QML as the singleton OfflineSOS of Quillmere.SosRelay.
struct OfflineSOSSingleton
{
    Q_GADGET
    QML_FOREIGN(OfflineSOS)
    QML_NAMED_ELEMENT(OfflineSOS)
    QML_SINGLETON

public:
    static OfflineSOS *create(QQmlEngine *, QJSEngine *);
};
