#include "RideSafetyMonitor.h"

#include "AlertRemoteStop.h"
#include "CountdownAudio.h"
#include "KeptAlert.h"
#include "OfflineRelay.h"
#include "RideLog.h"
#include "RunningRide.h"
#include "SafetyAnswerReaders.h"
#include "SafetyViewModel.h"
#include "SignedInRider.h"

#include "Platform.h"
#include "backend/Auth.h"
#include "device/Notifications.h"
#include "sensors/MotionService.h"
#include "text/DictionaryReaders.h"
#include "text/FeatureText.h"
#include "text/LocationTexts.h"


#include <cmath>

namespace {

// Fixes with a worse accuracy, or this far from now, are ignored entirely.
constexpr double maximumFixAccuracy = 200;
constexpr qint64 maximumFixAgeMs = 120'000;
// Steps between two fixes count toward distance and moving time only when plausible.
constexpr double stepAccuracy = 30;
constexpr double minimumStepSeconds = 1;
constexpr double maximumStepSeconds = 30;
constexpr double minimumStepSpeed = 1;
constexpr double maximumSpeed = 55;
// Faster than this counts as moving for an automatic ride.
constexpr double movingSpeed = 1.5;
// A fix gives the ride check its speed while it is at most this old.
constexpr qint64 freshSpeedMs = 10'000;
// An automatic ride needs this many learning rides.
constexpr double minimumLearningRides = 3;
constexpr qint64 motionIntervalMs = 20;
constexpr qint64 tickIntervalMs = 1000;

bool flag(const QVariantMap &answer, const QString &key)
{
    const QVariant value = answer.value(key);
    return value.typeId() == QMetaType::Bool && value.toBool();
}

QString startFailedText(const QString &description)
{
    return featureText(description, QStringLiteral("The safety feature could not start."));
}

// Whether it is granted does not matter: the alert's notification is simply not shown without it.
QCoro::Task<> askForNotifications()
{
    try {
        co_await Platform::current().notifications().requestAuthorization();
    } catch (...) {
    }
}

} // namespace

RideSafetyMonitor::RideSafetyMonitor() : m_accountUid(signedInRiderId())
{
    connect(&Platform::current().location(), &LocationService::authorizationChanged, this,
            &RideSafetyMonitor::onAuthorizationChanged);
    if (Auth *auth = Platform::current().backend().auth.get())
        connect(auth, &Auth::accountChanged, this, &RideSafetyMonitor::onAccountChanged);
    // A ride still noted as running ran when the app ended: nothing measures it any more.
    if (const std::optional<RunningRide> ran = RunningRide::load())
        m_interruptedRideUid = ran->uid;
    updateRideInterrupted();
    restoreKeptAlert();
    if (m_accountUid && KeptAlert::unreadAlertUntold())
        tellOfUnreadAlert(Self(this), *m_accountUid);
}

void RideSafetyMonitor::onAccountChanged()
{
    const std::optional<QString> uid = signedInRiderId();
    if (uid == m_accountUid)
        return;
    m_accountUid = uid;
    // The ride and the alert belong to the rider who began them: they end on the device now, also
    // when the same rider is back before the next tick would have noticed the absence.
    if (m_ownerUid) {
        if (m_localAlert)
            suspendAlert();
        stopLocal();
    }
    // What the lines said was about the rider who left ("location sharing active", "ended"): the
    // next one on this device, or the same one signed in again, reads what the server lists now.
    setStatus(QString());
    setAlertStop(QString());
    updateRideInterrupted();
    if (uid && m_suspendedAlert && m_suspendedAlert->uid == *uid)
        resumeAlert();
    if (uid && KeptAlert::unreadAlertUntold())
        tellOfUnreadAlert(Self(this), *uid);
}

RideSafetyMonitor::~RideSafetyMonitor() = default;

RideSafetyMonitor &RideSafetyMonitor::shared()
{
    return Platform::current().shared<RideSafetyMonitor>();
}

RideSafetyMonitor *RideSafetyMonitorSingleton::create(QQmlEngine *, QJSEngine *)
{
    RideSafetyMonitor *monitor = &RideSafetyMonitor::shared();
    // The platform owns the monitor; the engine must never delete it.
    QJSEngine::setObjectOwnership(monitor, QJSEngine::CppOwnership);
    return monitor;
}

QVariantMap RideSafetyMonitor::rideCheckData() const
{
    return m_rideCheck ? m_rideCheck->toVariantMap() : QVariantMap();
}

qint64 RideSafetyMonitor::uptimeMs() const
{
    return Platform::current().clock().uptimeMs();
}

qint64 RideSafetyMonitor::wallMs() const
{
    return Platform::current().clock().nowMs();
}

bool RideSafetyMonitor::signedIn() const
{
    return m_ownerUid && isRider(*m_ownerUid);
}

bool RideSafetyMonitor::isRider(const QString &uid) const
{
    const std::optional<QString> current = signedInRiderId();
    return current && *current == uid;
}

bool RideSafetyMonitor::hasMotionSensor() const
{
    const MotionService &motion = Platform::current().motion();
    return motion.isDeviceMotionAvailable() || motion.isAccelerometerAvailable();
}

bool RideSafetyMonitor::fallDetectionActive() const
{
    // A fall alert calls the rider's contacts: it takes the administration's switch and the rider's
    // own opt-in, never one of them alone.
    return m_fallDetectionEnabled && m_fallOptIn && hasMotionSensor();
}

// --- Starting -------------------------------------------------------------------------------

QCoro::Task<> RideSafetyMonitor::begin(Mode mode)
{
    return beginOn(Self(this), mode);
}

QCoro::Task<> RideSafetyMonitor::beginOn(Self self, Mode mode)
{
    if (self->m_requesting)
        co_return;
    self->m_requesting = true;
    const auto done = [&self] {
        if (self)
            self->m_requesting = false;
    };

    self->m_ownerUid = signedInRiderId();
    if (!self->signedIn()) {
        done();
        co_return;
    }
    const QString uid = *self->m_ownerUid;
    // For an SOS, the start goes on only while the alert it started runs: an alert refused or ended
    // meanwhile leaves nothing behind (no sensors, no tick, no permission prompt to come back to).
    std::optional<quint64> alert;
    const auto goesOn = [&self, &uid, &alert] {
        return self && self->isRider(uid) && (!alert || self->alertStarted(*alert));
    };

    if (mode == Mode::alert) {
        self->startLocalAlert(false);
        alert = self->m_alertGeneration;
        if (!goesOn()) {
            done();
            co_return;
        }
        fetchServerOffset(self, uid);
    } else {
        QVariantMap status;
        try {
            status = co_await SafetyViewModel::call(QStringLiteral("getSafetyStatus"), QVariantMap());
        } catch (const std::exception &error) {
            if (self && self->isRider(uid))
                self->setStatus(startFailedText(describeFailure(error)));
            done();
            co_return;
        }
        // A status of a rider who is no longer signed in must not shape the new rider's ride.
        if (!self || !self->isRider(uid)) {
            done();
            co_return;
        }
        self->adoptServerNow(featureNumber(status, QStringLiteral("serverNow")));
        if (!flag(status, QStringLiteral("enabled")) || !flag(status, QStringLiteral("profileReady"))) {
            self->setStatus(featureText(QStringLiteral("Notfallpass noch nicht freigeschaltet."),
                                        QStringLiteral("Safety pass is not enabled yet.")));
            done();
            co_return;
        }
        const QVariantMap learning = featureRecord(status, QStringLiteral("learning"));
        self->m_automaticAllowed = flag(status, QStringLiteral("autoDetectionEnabled"));
        self->m_fallDetectionEnabled = flag(status, QStringLiteral("fallDetectionEnabled"));
        self->m_fallOptIn = flag(status, QStringLiteral("fallDetectionOptIn"));
        self->m_learnedKey = str(status, QStringLiteral("learningKey")).value_or(QString());
        self->m_learnedAverage = featureNumber(learning, QStringLiteral("averageSpeedMps"));

        if (mode == Mode::automatic
            && !(flag(status, QStringLiteral("autoOptIn")) && self->m_automaticAllowed
                 && featureNumber(learning, QStringLiteral("count")) >= minimumLearningRides)) {
            self->setStatus(featureText(QStringLiteral("Es fehlen Lernfahrten oder die gesonderte Freischaltung."),
                                        QStringLiteral("Learning rides or separate enablement are missing.")));
            done();
            co_return;
        }
    }

    co_await askForNotifications();
    if (!goesOn()) {
        done();
        co_return;
    }

    LocationService &location = Platform::current().location();
    const LocationService::Authorization authorization = location.authorization();
    using Authorization = LocationService::Authorization;
    if (authorization == Authorization::NotDetermined) {
        self->m_pendingMode = mode;
        location.requestWhenInUseAuthorization();
        done();
        co_return;
    }
    if (mode != Mode::alert && !LocationService::allowsUse(authorization)) {
        self->setStatus(location.hasSource()
                            ? featureText(QStringLiteral("Für die Fahrt wird die Standortberechtigung benötigt."),
                                          QStringLiteral("Location permission is required for a ride."))
                            : noLocationSourceText());
        done();
        co_return;
    }
    if (mode == Mode::automatic && authorization != Authorization::AuthorizedAlways) {
        self->m_pendingMode = Mode::automatic;
        location.requestAlwaysAuthorization();
        self->setStatus(featureText(
            QStringLiteral("Automatische Fahrterkennung benötigt die bewusst erteilte Hintergrundfreigabe."),
            QStringLiteral("Automatic ride detection requires explicit background permission.")));
        done();
        co_return;
    }
    if (mode == Mode::automatic) {
        self->setWatching(true);
    } else if (mode == Mode::ride && self->m_localAlert && !self->m_rideId) {
        // No ride starts during the rider's own alert: its lines and its "I am safe" stay in view,
        // and a fresh ride would forget what the detector saw.
        done();
        co_return;
    } else if (mode == Mode::ride && !self->m_rideId) {
        QVariantMap answer;
        try {
            const QVariantMap request{{QStringLiteral("automatic"), false}};
            answer = co_await SafetyViewModel::call(QStringLiteral("startSafetyRide"), request);
        } catch (const std::exception &error) {
            if (self && self->isRider(uid))
                self->setStatus(startFailedText(describeFailure(error)));
            done();
            co_return;
        }
        if (!self || !self->isRider(uid)) {
            done();
            co_return;
        }
        self->startRide(str(answer, QStringLiteral("rideId")).value_or(QString()), false);
    }

    self->startSensors();
    if (mode != Mode::alert)
        self->showRideActive();
    self->startTimer();
    done();
}

QCoro::Task<> RideSafetyMonitor::fetchServerOffset(Self self, QString uid)
{
    try {
        const QVariantMap status = co_await SafetyViewModel::call(QStringLiteral("getSafetyStatus"), QVariantMap());
        if (self && self->isRider(uid))
            self->adoptServerNow(featureNumber(status, QStringLiteral("serverNow")));
    } catch (...) {
        // The alert runs on the device clock until a later answer carries the server's time.
    }
}

void RideSafetyMonitor::adoptServerNow(double serverNowMs)
{
    // Without the server's time the offset would put every backend time near 1970; a time beyond
    // any plausible skew is a broken answer and would overflow the arithmetic on backend times.
    constexpr double plausibleSkewMs = 100.0 * 365 * 24 * 3600 * 1000;
    const double offsetMs = serverNowMs - static_cast<double>(wallMs());
    if (serverNowMs > 0 && std::abs(offsetMs) <= plausibleSkewMs) {
        m_serverOffsetMs = std::llround(offsetMs);
        m_serverOffsetMeasured = true;
    }
}

void RideSafetyMonitor::startRide(QString rideId, bool automatic)
{
    setRideId(std::move(rideId));
    m_rideAutomatic = automatic;
    m_lastMovingMs = uptimeMs();
    m_recognition = RideRecognition();
    m_distance = 0;
    m_movingSeconds = 0;
    m_previous.reset();
}

void RideSafetyMonitor::setRideId(std::optional<QString> rideId)
{
    const bool wasActive = m_rideId.has_value();
    if (rideId && !wasActive) {
        m_rideStartedAt = QDateTime::fromMSecsSinceEpoch(wallMs(), Qt::UTC);
        m_maxSpeed = 0;
        // The lines of what came before the ride (an interrupted ride, an ended alert) are over.
        if (m_ownerUid) {
            RunningRide{*m_ownerUid}.store();
            if (m_interruptedRideUid == m_ownerUid)
                m_interruptedRideUid.reset();
        }
        updateRideInterrupted();
        // A stop that failed keeps saying so: the alert may still run on the server.
        if (m_alertStop == QLatin1String("ENDED"))
            setAlertStop(QString());
    } else if (!rideId && wasActive) {
        RunningRide::forget();
    }
    m_rideId = std::move(rideId);
    if (wasActive != m_rideId.has_value())
        emit rideActiveChanged();
    if (!m_rideId && m_rideCheck) {
        m_rideCheck.reset();
        emit rideCheckChanged();
    }
    updateOfflineRelay();
}

void RideSafetyMonitor::startSensors()
{
    Platform &platform = Platform::current();
    if (LocationService::allowsUse(platform.location().authorization()) && !m_locationUpdates) {
        m_locationUpdates = platform.location().startUpdates({LocationAccuracy::NearestTenMeters, true});
        connect(m_locationUpdates.get(), &LocationUpdates::positionUpdated, this, &RideSafetyMonitor::onFix);
        connect(m_locationUpdates.get(), &LocationUpdates::failed, this, &RideSafetyMonitor::onLocationError);
    }
    if (m_motionUpdates)
        return;
    MotionService &motion = platform.motion();
    if (motion.isDeviceMotionAvailable()) {
        m_motionUpdates = motion.startDeviceMotionUpdates(motionIntervalMs);
        connect(m_motionUpdates.get(), &MotionUpdates::deviceMotionSampled, this, &RideSafetyMonitor::onDeviceMotion);
    } else if (motion.isAccelerometerAvailable()) {
        m_motionUpdates = motion.startAccelerometerUpdates(motionIntervalMs);
        connect(m_motionUpdates.get(), &MotionUpdates::accelerometerSampled, this,
                &RideSafetyMonitor::onAccelerometer);
    }
}

void RideSafetyMonitor::onAuthorizationChanged(LocationService::Authorization authorization)
{
    if (!m_pendingMode)
        return;
    using Authorization = LocationService::Authorization;
    if (authorization == Authorization::AuthorizedAlways
        || (authorization == Authorization::AuthorizedWhenInUse && *m_pendingMode != Mode::automatic)) {
        const Mode mode = *std::exchange(m_pendingMode, std::nullopt);
        // An SOS that ended while the prompt was open is not raised again by the answer.
        if (mode == Mode::alert && !m_localAlert)
            return;
        beginOn(Self(this), mode);
    } else if (authorization == Authorization::Denied) {
        m_pendingMode.reset();
        setStatus(featureText(QStringLiteral("Standortfreigabe abgelehnt."), QStringLiteral("Location permission denied.")));
    }
}

// --- Sensors --------------------------------------------------------------------------------

void RideSafetyMonitor::onLocationError(const LocationError &error)
{
    setStatus(featureText(QStringLiteral("GPS derzeit nicht verfügbar. "), QStringLiteral("GPS is currently unavailable. "))
              + error.description);
}

void RideSafetyMonitor::onFix(const LocationFix &fix)
{
    if (!signedIn()) {
        stopLocal();
        return;
    }
    const qint64 now = wallMs();
    qint64 offsetMs = 0; // negative for a past fix
    // A timestamp so far off that the difference overflows is as unusable as one 120 s away.
    if (!(fix.horizontalAccuracy >= 0 && fix.horizontalAccuracy <= maximumFixAccuracy)
        || __builtin_sub_overflow(fix.timestampMs, now, &offsetMs) || offsetMs <= -maximumFixAgeMs
        || offsetMs >= maximumFixAgeMs)
        return;
    m_latest = fix;

    if (m_rideId) {
        if (fix.speed > movingSpeed)
            m_lastMovingMs = uptimeMs();
        if (fix.speed >= 0 && fix.speed <= maximumSpeed && fix.horizontalAccuracy <= stepAccuracy)
            m_maxSpeed = std::max(m_maxSpeed, fix.speed);
        if (m_previous) {
            const double dt = (fix.timestampMs - m_previous->timestampMs) / 1000.0;
            const double d = fix.distanceTo(*m_previous);
            if (dt >= minimumStepSeconds && dt <= maximumStepSeconds && d / dt >= minimumStepSpeed
                && d / dt <= maximumSpeed && fix.horizontalAccuracy <= stepAccuracy
                && m_previous->horizontalAccuracy <= stepAccuracy) {
                m_distance += d;
                m_movingSeconds += dt;
            }
        }
        m_previous = fix;
    }

    const double at = (uptimeMs() + offsetMs) / 1000.0;
    const bool started = m_recognition.fix(at, fix.speed, fix.horizontalAccuracy, m_learnedAverage);
    if (m_watching && m_automaticAllowed && !m_rideId && started && !m_requesting && !m_localAlert) {
        m_requesting = true;
        startAutomaticRide(Self(this), *m_ownerUid);
    }
    if (!m_timer.isHeld())
        startTimer();
}

QCoro::Task<> RideSafetyMonitor::startAutomaticRide(Self self, QString uid)
{
    QVariantMap answer;
    std::optional<QString> failure;
    try {
        const QVariantMap request{{QStringLiteral("automatic"), true},
                                  {QStringLiteral("learningKey"), self->m_learnedKey}};
        answer = co_await SafetyViewModel::call(QStringLiteral("startSafetyRide"), request);
    } catch (const std::exception &error) {
        failure = describeFailure(error);
    }
    if (!self)
        co_return;
    self->m_requesting = false;
    if (!self->isRider(uid))
        co_return;
    if (failure) {
        self->setStatus(featureText(*failure, QStringLiteral("Automatic ride start failed.")));
        self->setWatching(false);
        if (!self->m_rideId && !self->m_localAlert)
            self->stopLocal();
        co_return;
    }
    self->startRide(str(answer, QStringLiteral("rideId")).value_or(QString()), true);
    // The line says what runs now, as at a ride started by hand.
    if (!self->m_localAlert)
        self->showRideActive();
}

void RideSafetyMonitor::onDeviceMotion(const DeviceMotionSample &sample)
{
    const Acceleration total = sample.total();
    feedMotion(sample.uptimeSeconds, total.x, total.y, total.z);
}

void RideSafetyMonitor::onAccelerometer(const AccelerometerSample &sample)
{
    feedMotion(sample.uptimeSeconds, sample.acceleration.x, sample.acceleration.y, sample.acceleration.z);
}

void RideSafetyMonitor::feedMotion(double at, double x, double y, double z)
{
    const double g = std::sqrt(x * x + y * y + z * z);
    if (g > 0)
        m_recognition.motion(at, g, x / g, y / g, z / g);
}

// --- The tick -------------------------------------------------------------------------------

void RideSafetyMonitor::startTimer()
{
    m_timer = Platform::current().clock().repeat(tickIntervalMs, [this] { onTimerFired(); });
}

void RideSafetyMonitor::onTimerFired()
{
    // A tick that still waits for the backend swallows the firings that come meanwhile.
    if (m_ticking)
        return;
    m_ticking = true;
    runTick(Self(this));
}

QCoro::Task<> RideSafetyMonitor::runTick(Self self)
{
    co_await tickOn(self);
    if (self)
        self->m_ticking = false;
}

QCoro::Task<> RideSafetyMonitor::tickOn(Self self)
{
    if (!self->signedIn()) {
        self->stopLocal();
        co_return;
    }
    const qint64 now = self->uptimeMs();
    self->updateOfflineRelay();
    if (self->m_localAlert) {
        if (self->alertStep(now) == TickStep::ends)
            co_return;
    } else if (self->m_rideId && self->m_rideAutomatic && now - self->m_lastMovingMs > automaticRideIdleMs) {
        co_await finishOn(self);
        if (!self)
            co_return;
    } else if (self->m_rideId && self->fallDetectionActive() && self->m_recognition.possibleFall(now / 1000.0)) {
        self->startLocalAlert(true);
    }
    self->publishRideCheck(now);
}

void RideSafetyMonitor::publishRideCheck(qint64 nowMs)
{
    if (!m_rideId) {
        if (m_rideCheck) {
            m_rideCheck.reset();
            emit rideCheckChanged();
        }
        return;
    }
    const double now = nowMs / 1000.0;
    RideCheck check;
    const bool sensor = hasMotionSensor();
    check.fallActive = fallDetectionActive();
    if (!sensor)
        check.reason = RideCheck::Reason::noSensor;
    else if (!m_fallOptIn)
        check.reason = RideCheck::Reason::optInOff;
    else if (!m_fallDetectionEnabled)
        check.reason = RideCheck::Reason::globallyOff;
    if (m_latest) {
        if (std::abs(wallMs() - m_latest->timestampMs) <= freshSpeedMs && m_latest->speed >= 0)
            check.speedKmh = m_latest->speed * 3.6;
        check.accuracyMeters = m_latest->horizontalAccuracy;
    }
    check.travelReady = m_recognition.travelReady(now);
    check.diagnostics = m_recognition.diagnostics(now);
    m_rideCheck = check;
    emit rideCheckChanged();
}

// --- Finishing and stopping -----------------------------------------------------------------

QCoro::Task<> RideSafetyMonitor::finish()
{
    return finishOn(Self(this));
}

QCoro::Task<> RideSafetyMonitor::finishOn(Self self)
{
    if (self->m_localAlert) {
        co_await cancelAlertOn(self);
        if (!self)
            co_return;
    }
    // A ride of a rider who has left is dropped, as at sign-out: not logged, not reported.
    if (self->m_rideId && self->signedIn()) {
        RideRecord record;
        record.startedAt = self->m_rideStartedAt;
        record.durationSeconds = self->m_movingSeconds;
        record.distanceMeters = self->m_distance;
        record.maxSpeedMps = self->m_maxSpeed;
        RideLog::add(record, *self->m_ownerUid);
        const QVariantMap summary{
            {QStringLiteral("movingSeconds"), self->m_movingSeconds},
            {QStringLiteral("distanceMeters"), self->m_distance},
            {QStringLiteral("averageSpeedMps"),
             self->m_movingSeconds > 0 ? self->m_distance / self->m_movingSeconds : 0.0},
        };
        try {
            const QVariantMap request{{QStringLiteral("summary"), summary}};
            co_await SafetyViewModel::call(QStringLiteral("finishSafetyRide"), request);
        } catch (...) {
            // The ride is logged on the device already; the server's summary is not worth a retry.
        }
        if (!self)
            co_return;
    }
    self->stopLocal();
}

void RideSafetyMonitor::stopLocal()
{
    CountdownAudio &alarms = CountdownAudio::shared();
    alarms.stop(CountdownAudio::callerKey);
    m_timer.stop();
    m_motionUpdates.reset();
    m_locationUpdates.reset();
    m_recognition = RideRecognition();
    m_latest.reset();
    m_previous.reset();
    setRideId(std::nullopt);
    m_incidentId.reset();
    m_localAlert = false;
    ++m_alertGeneration;
    setDelivery(QString());
    // Nothing is known any more of how an ended alert stands: screens show what the server lists.
    setAlertStop(QString());
    m_rideAutomatic = false;
    setHasAlert(false);
    setCountdownEndsAt(QDateTime());
    alarms.stop(CountdownAudio::callerKey);
    setWatching(false);
    m_pendingMode.reset();
    // Nothing runs any more that the line could speak of.
    if (m_statusSaysRideActive)
        setStatus(QString());
    updateOfflineRelay();
    // An alert that goes on for its rider keeps its notice: it waits among that rider's notifications
    // until the rider is back.
    if (!m_suspendedAlert) {
        Platform::current().notifications().removeDelivered({notificationId});
        KeptAlert::forget();
    }
}

// --- Published fields -----------------------------------------------------------------------

void RideSafetyMonitor::setStatus(const QString &status)
{
    m_statusSaysRideActive = false;
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged();
}

void RideSafetyMonitor::showRideActive()
{
    setStatus(featureText(QStringLiteral("Fahrt aktiv – Standort bleibt auf dem Gerät."),
                          QStringLiteral("Ride active – location stays on this device.")));
    m_statusSaysRideActive = true;
}

void RideSafetyMonitor::setWatching(bool watching)
{
    if (m_watching == watching)
        return;
    m_watching = watching;
    emit watchingChanged();
}

void RideSafetyMonitor::setHasAlert(bool hasAlert)
{
    if (m_hasAlert == hasAlert)
        return;
    m_hasAlert = hasAlert;
    emit hasAlertChanged();
}

void RideSafetyMonitor::setCountdownEndsAt(const QDateTime &endsAt)
{
    if (m_countdownEndsAt == endsAt && m_countdownEndsAt.isValid() == endsAt.isValid())
        return;
    m_countdownEndsAt = endsAt;
    emit countdownEndsAtChanged();
    if (!m_countdownEndsAt.isValid())
        checkAlarm();
}

void RideSafetyMonitor::checkAlarm()
{
    // A silent alarm that looks like a sounding one would let the rider trust a warning nobody hears.
    const bool silent = m_countdownEndsAt.isValid() && !CountdownAudio::shared().isAudible(CountdownAudio::callerKey);
    if (m_alarmSilent == silent)
        return;
    m_alarmSilent = silent;
    emit alarmSilentChanged();
}

void RideSafetyMonitor::setCountdownIsFall(bool isFall)
{
    if (m_countdownIsFall == isFall)
        return;
    m_countdownIsFall = isFall;
    emit countdownIsFallChanged();
}

void RideSafetyMonitor::setDelivery(const QString &delivery)
{
    if (m_delivery == delivery)
        return;
    m_delivery = delivery;
    emit deliveryChanged();
}

void RideSafetyMonitor::updateRideInterrupted()
{
    const bool interrupted = m_interruptedRideUid && m_interruptedRideUid == m_accountUid;
    if (m_rideInterrupted == interrupted)
        return;
    m_rideInterrupted = interrupted;
    emit rideInterruptedChanged();
}

void RideSafetyMonitor::setAlertStop(const QString &alertStop)
{
    if (m_alertStop == alertStop)
        return;
    m_alertStop = alertStop;
    emit alertStopChanged();
}

#include "moc_RideSafetyMonitor.cpp"
