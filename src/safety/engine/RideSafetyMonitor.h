#pragma once

#include "AlertRemoteStop.h"
#include "RideCheck.h"
#include "RideRecognition.h"
#include "core/Clock.h"
#include "sensors/LocationFix.h"
#include "sensors/LocationService.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QVariantMap>
#include <qcorotask.h>

#include <memory>
#include <optional>

class LocationUpdates;
class MotionUpdates;
struct AccelerometerSample;
struct DeviceMotionSample;
struct RelayLocation;

// The one ride and SOS engine: it owns the position and motion sensors, starts and finishes rides
// with the backend, measures them, feeds the fall and ride detector, starts rides by itself when
// automatic recognition is on, and runs the rider's own SOS alert (countdown, submission with
// retries, live position, stop, hand-off to the offline relay). Everything belongs to the rider who
// began it: once another rider (or nobody) is signed in, it stops at the next fix or tick and no
// answer that arrives later is used or acted on for the new rider.
//
// Process-wide: Platform::current().shared<RideSafetyMonitor>(). Main thread only; it ticks once a
// second on the platform clock while it runs.
class RideSafetyMonitor : public QObject
{
    Q_OBJECT
    // The status line of the safety screens; empty before anything happened.
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    // An own SOS alert runs.
    Q_PROPERTY(bool hasAlert READ hasAlert NOTIFY hasAlertChanged)
    // Wall-clock end of the running SOS countdown; invalid when no countdown runs.
    Q_PROPERTY(QDateTime countdownEndsAt READ countdownEndsAt NOTIFY countdownEndsAtChanged)
    // The last alert was started by fall detection (kept after the alert ends).
    Q_PROPERTY(bool countdownIsFall READ countdownIsFall NOTIFY countdownIsFallChanged)
    // The running countdown's alarm cannot be heard on this device (the sound, the audio session or
    // an audio output is missing, or playback failed); false while no countdown runs.
    Q_PROPERTY(bool alarmSilent READ alarmSilent NOTIFY alarmSilentChanged)
    // Submission state of the own alert: empty (no alert), "PENDING", "RETRYING" or "CONFIRMED".
    Q_PROPERTY(QString delivery READ delivery NOTIFY deliveryChanged)
    // How the last own alert that was ended on this phone ("I am safe", its expiry) stands on the
    // server: "ENDING" while the stop is on its way, "ENDED" once the server ended it (or ended it
    // by itself), "NOT_ENDED" when the server refused or could not be reached, so the alert may
    // still run there. Empty before any alert ended, and again when a new alert starts.
    Q_PROPERTY(QString alertStop READ alertStop NOTIFY alertStopChanged)
    // A ride is being monitored.
    Q_PROPERTY(bool rideActive READ rideActive NOTIFY rideActiveChanged)
    // Automatic ride recognition is on: the sensors watch for a ride to start by itself.
    Q_PROPERTY(bool watching READ watching NOTIFY watchingChanged)
    // The live readiness of fall detection (see RideCheck::toVariantMap); empty while no ride runs.
    Q_PROPERTY(QVariantMap rideCheck READ rideCheckData NOTIFY rideCheckChanged)
    // A ride of the rider signed in ran when the app last ended: it ended with the app, unlogged.
    // False for anyone else, and once that rider's next ride starts.
    Q_PROPERTY(bool rideInterrupted READ rideInterrupted NOTIFY rideInterruptedChanged)

public:
    enum class Mode { ride, automatic, alert };
    Q_ENUM(Mode)

    static inline const QString notificationId = QStringLiteral("quillmere-safety-alert");
    static inline const QString deliveryPending = QStringLiteral("PENDING");
    static inline const QString deliveryRetrying = QStringLiteral("RETRYING");
    static inline const QString deliveryConfirmed = QStringLiteral("CONFIRMED");

    // Countdowns before the contacts are alerted, and how long an alert lasts at most.
    static constexpr qint64 fallCountdownMs = 30'000;
    static constexpr qint64 manualCountdownMs = 60'000;
    static constexpr qint64 alertLifetimeMs = 7'200'000;
    // An automatic ride ends after this long without movement.
    static constexpr qint64 automaticRideIdleMs = 600'000;
    // Live position updates of a confirmed alert go out at most this often.
    static constexpr qint64 positionIntervalMs = 15'000;

    RideSafetyMonitor();
    ~RideSafetyMonitor() override;

    static RideSafetyMonitor &shared();

    QString status() const { return m_status; }
    bool hasAlert() const { return m_hasAlert; }
    QDateTime countdownEndsAt() const { return m_countdownEndsAt; }
    bool countdownIsFall() const { return m_countdownIsFall; }
    bool alarmSilent() const { return m_alarmSilent; }
    QString delivery() const { return m_delivery; }
    QString alertStop() const { return m_alertStop; }
    bool rideActive() const { return m_rideId.has_value(); }
    bool rideInterrupted() const { return m_rideInterrupted; }
    const std::optional<RideCheck> &rideCheck() const { return m_rideCheck; }
    QVariantMap rideCheckData() const;

    // Automatic ride recognition is on.
    bool watching() const { return m_watching; }
    // The backend's incident of the own alert, once it confirmed one.
    std::optional<QString> incidentId() const { return m_incidentId; }
    // The one-second tick runs.
    bool isTicking() const { return m_timer.isHeld(); }
    // Position or motion updates run.
    bool sensorsRunning() const { return m_locationUpdates || m_motionUpdates; }
    // A permission answer is awaited to start again in this mode.
    std::optional<Mode> pendingMode() const { return m_pendingMode; }

    // Starts a ride, automatic ride recognition or an SOS alert for the rider signed in now. Never
    // fails: the outcome shows in `status`, `rideActive`, `watching` and the alert fields. A call
    // while another start is in progress is dropped.
    QCoro::Task<> begin(Mode mode);
    // Ends a running alert and the running ride (logged and reported), then stops everything.
    QCoro::Task<> finish();
    // Ends everything on the device at once, without any backend call and without logging a ride.
    Q_INVOKABLE void stopLocal();
    // The SOS card stopped the incident `incidentId` that the safety status listed for `uid`, an
    // incident this phone may not know (its alert began before a sign-out, or on another phone).
    // Unless another rider signed in or a new alert runs here meanwhile, the screens then say that
    // the alert has ended, as after "I am safe" on an alert of this phone.
    void noteIncidentStopped(const QString &uid, const QString &incidentId);
    // "I am safe": ends the alert on the device at once, then on the server with retries. The
    // status line then says whether the server ended it.
    QCoro::Task<> cancelAlert();

    // For the screens: the operations above, started without waiting for them. QML cannot name
    // the lower-case modes, hence one call per mode.
    Q_INVOKABLE void beginRide() { begin(Mode::ride); }
    Q_INVOKABLE void beginAutomatic() { begin(Mode::automatic); }
    Q_INVOKABLE void beginAlert() { begin(Mode::alert); }
    Q_INVOKABLE void finishRide() { finish(); }
    Q_INVOKABLE void cancelAlertNow() { cancelAlert(); }
    // Learning rides were switched off: stop watching for an automatic start, and stop the sensors
    // too unless a ride or the own alert still needs them.
    Q_INVOKABLE void stopWatching()
    {
        setWatching(false);
        if (!m_rideId && !m_localAlert)
            stopLocal();
    }
    // The device has a motion sensor that fall detection can use.
    Q_INVOKABLE bool motionAvailable() const { return hasMotionSensor(); }

    // Set by the safety status model from every fresh status of the rider.
    void setFallDetectionEnabled(bool enabled) { m_fallDetectionEnabled = enabled; }
    void setFallOptIn(bool optIn) { m_fallOptIn = optIn; }
    bool fallDetectionEnabled() const { return m_fallDetectionEnabled; }
    bool fallOptIn() const { return m_fallOptIn; }
    // Forgets everything the detector saw (fall detection was switched off).
    void resetRecognition() { m_recognition = RideRecognition(); }

Q_SIGNALS:
    void statusChanged();
    void hasAlertChanged();
    void countdownEndsAtChanged();
    void countdownIsFallChanged();
    void alarmSilentChanged();
    void deliveryChanged();
    void alertStopChanged();
    void rideActiveChanged();
    void watchingChanged();
    void rideCheckChanged();
    void rideInterruptedChanged();

private:
    using Self = QPointer<RideSafetyMonitor>;
    enum class TickStep { continues, ends };

    // Rides, sensors and the tick.
    static QCoro::Task<> beginOn(Self self, Mode mode);
    static QCoro::Task<> finishOn(Self self);
    static QCoro::Task<> startAutomaticRide(Self self, QString uid);
    static QCoro::Task<> fetchServerOffset(Self self, QString uid);
    static QCoro::Task<> runTick(Self self);
    static QCoro::Task<> tickOn(Self self);
    bool signedIn() const;
    bool isRider(const QString &uid) const;
    bool hasMotionSensor() const;
    bool fallDetectionActive() const;
    void adoptServerNow(double serverNowMs);
    void startRide(QString rideId, bool automatic);
    void setRideId(std::optional<QString> rideId);
    void startSensors();
    void startTimer();
    void onTimerFired();
    void onAuthorizationChanged(LocationService::Authorization authorization);
    void onAccountChanged();
    void onFix(const LocationFix &fix);
    void onLocationError(const LocationError &error);
    void onDeviceMotion(const DeviceMotionSample &sample);
    void onAccelerometer(const AccelerometerSample &sample);
    void feedMotion(double at, double x, double y, double z);
    void publishRideCheck(qint64 nowMs);

    // The SOS alert.
    // A "triggerSafetyAlert" call on its way; `incident` is what a success confirmed.
    struct TriggerFlight
    {
        std::shared_ptr<Settlement> landed = std::make_shared<Settlement>();
        std::optional<QString> incident;
    };
    // What one ending of an alert leaves to stop on the server.
    struct StopRequest
    {
        std::optional<QString> incident;
        std::shared_ptr<TriggerFlight> flight; // the trigger that was on its way at the ending
    };
    // The rider's stop work: one at a time, so that its outcome is the freshest word of the server.
    struct StopWork
    {
        QString uid;
        QList<StopRequest> requests;
        std::optional<RemoteStop> outcome;
        std::shared_ptr<Settlement> finished = std::make_shared<Settlement>();
    };
    // An incident whose stop did not go through, kept so that the next "I am safe" tries again.
    struct UnsettledStop
    {
        QString uid;
        std::optional<QString> incident; // none: the server never named it, it is looked up again
    };
    enum class Adoption { adopted, none, unknown };

    static QCoro::Task<> submitAlert(Self self, quint64 generation, bool automatic, QString uid);
    static QCoro::Task<Adoption> adoptListedIncident(Self self, quint64 generation, QString uid);
    static QCoro::Task<> expireAlert(Self self);
    static QCoro::Task<> uploadPosition(Self self, quint64 generation, QString incidentId, QVariantMap position);
    static QCoro::Task<std::optional<RemoteStop>> cancelAlertOn(Self self);
    static QCoro::Task<> runStopWork(Self self, std::shared_ptr<StopWork> work);
    void startLocalAlert(bool automatic);
    void confirmAlert(const QVariantMap &answer);
    void failAlert(const QString &description);
    void clearAlert();
    void endAlertLocally();
    // What the device keeps of the running alert across a restart of the app, and the alert it
    // kept, taken up as one suspended at sign-out.
    void keepAlert() const;
    void restoreKeptAlert();
    static QCoro::Task<> reconcileRestoredAlert(Self self, quint64 generation, QString uid);
    // Tells the rider `uid` that a kept alert could not be read back, when the server lists a
    // running alert of theirs that this phone does not run.
    static QCoro::Task<> tellOfUnreadAlert(Self self, QString uid);
    bool alertStarted(quint64 generation) const { return m_localAlert && m_alertGeneration == generation; }
    StopConditions stopConditions();
    TickStep alertStep(qint64 nowMs);
    std::optional<QVariantMap> coordinate() const;
    std::optional<RelayLocation> relayLocation() const;
    void updateOfflineRelay();
    // The alert of the rider who signed out is taken up again when they are back.
    void suspendAlert();
    void resumeAlert();

    void setStatus(const QString &status);
    // The line that a ride runs, which goes when the ride stops.
    void showRideActive();
    void setWatching(bool watching);
    void setHasAlert(bool hasAlert);
    void setCountdownEndsAt(const QDateTime &endsAt);
    void setCountdownIsFall(bool isFall);
    // Reads again whether the countdown's alarm can be heard.
    void checkAlarm();
    void setDelivery(const QString &delivery);
    void setAlertStop(const QString &alertStop);
    // Shows the interrupted ride to its rider only.
    void updateRideInterrupted();
    // What the own alert's notice says: the countdown, or once it has run out, that the alert runs.
    void postAlertNotice(bool automatic, bool countdownOver, bool sound);

    qint64 uptimeMs() const;
    qint64 wallMs() const;

    QString m_status;
    bool m_hasAlert = false;
    QDateTime m_countdownEndsAt;
    bool m_countdownIsFall = false;
    bool m_alarmSilent = false;
    QString m_delivery;
    QString m_alertStop;

    std::unique_ptr<LocationUpdates> m_locationUpdates;
    std::unique_ptr<MotionUpdates> m_motionUpdates;
    RideRecognition m_recognition;
    std::optional<Mode> m_pendingMode;
    std::optional<QString> m_ownerUid;
    // The account signed in when the monitor last looked; the status line and the word on the last
    // ended alert belong to it.
    std::optional<QString> m_accountUid;
    std::optional<LocationFix> m_latest;
    std::optional<LocationFix> m_previous;
    double m_movingSeconds = 0;
    double m_distance = 0;
    QDateTime m_rideStartedAt;
    double m_maxSpeed = 0;
    std::optional<QString> m_rideId;
    std::optional<QString> m_incidentId;
    bool m_localAlert = false;
    quint64 m_alertGeneration = 0;
    bool m_rideAutomatic = false;
    qint64 m_lastMovingMs = 0; // uptime
    bool m_watching = false;
    bool m_automaticAllowed = false;
    bool m_fallDetectionEnabled = false;
    bool m_fallOptIn = false;
    std::optional<RideCheck> m_rideCheck;
    double m_learnedAverage = 0;
    QString m_learnedKey;
    // Backend clock minus device clock; measured once an answer carried the server's time.
    qint64 m_serverOffsetMs = 0;
    bool m_serverOffsetMeasured = false;
    // Uptime of the alert's start, of the dispatch to the contacts and of its expiry.
    qint64 m_alertStartedMs = 0;
    qint64 m_dispatchAtMs = 0;
    qint64 m_alertEndMs = 0;
    bool m_uploading = false;
    std::optional<qint64> m_lastUploadMs; // uptime; none before the first update
    bool m_requesting = false;
    std::shared_ptr<TriggerFlight> m_triggerFlight;
    std::shared_ptr<StopWork> m_stopWork;
    std::optional<UnsettledStop> m_unsettledStop;
    // An alert that ran when its rider signed out; the server keeps it, and this phone shares the
    // position again once the same rider signs in (see resumeAlert()).
    struct SuspendedAlert
    {
        QString uid;
        std::optional<QString> incident; // none: the server had not confirmed it yet
        bool automatic = false;
        qint64 startedMs = 0; // uptime, as the alert's own fields
        qint64 dispatchAtMs = 0;
        qint64 endMs = 0;
        // Taken from what the device kept before the app restarted: how the alert stands is asked of
        // the server once it resumes.
        bool restored = false;
    };
    std::optional<SuspendedAlert> m_suspendedAlert;
    bool m_statusSaysRideActive = false;
    // The rider whose ride ran when the app last ended, until their next ride starts.
    std::optional<QString> m_interruptedRideUid;
    bool m_rideInterrupted = false;
    // The alert's notice says that its countdown has run out.
    bool m_noticeSaysCountdownOver = false;
    // The stop call on its way, shared with the stop work.
    std::shared_ptr<std::shared_ptr<Settlement>> m_stopCall = std::make_shared<std::shared_ptr<Settlement>>();
    TimerHandle m_timer;
    bool m_ticking = false;
};

// QML's singleton RideSafetyMonitor is the platform's shared one; without this wrapper
// Qt 6.4 would build a second one with the default constructor.
struct RideSafetyMonitorSingleton
{
    Q_GADGET
    QML_FOREIGN(RideSafetyMonitor)
    QML_NAMED_ELEMENT(RideSafetyMonitor)
    QML_SINGLETON

public:
    // The shared instance, owned by the platform (not by the QML engine).
    static RideSafetyMonitor *create(QQmlEngine *, QJSEngine *);
};
