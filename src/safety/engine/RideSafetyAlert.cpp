// The rider's own SOS alert inside the ride monitor: countdown, submission with retries, live
// position, the hand-off to the offline relay, and "I am safe".
#include "RideSafetyMonitor.h"

#include "AlertRemoteStop.h"
#include "CountdownAudio.h"
#include "KeptAlert.h"
#include "OfflineRelay.h"
#include "SafetyAnswerReaders.h"
#include "SafetyViewModel.h"

#include "Platform.h"
#include "device/Haptics.h"
#include "device/Notifications.h"
#include "text/DictionaryReaders.h"
#include "text/FeatureText.h"


#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// A position record goes to the backend only from a fix this close to now and this accurate.
constexpr qint64 positionMaximumAgeMs = 120'000;
constexpr double positionMaximumAccuracy = 200;
// The relay carries a fix up to this old.
constexpr qint64 relayMaximumAgeMs = 1'800'000;
// The phone vibrates whenever the whole seconds left are a multiple of this.
constexpr qint64 vibrationEverySeconds = 10;

QString emergencyCallText()
{
    return featureText(QStringLiteral(" Bei Gefahr 112 rufen."), QStringLiteral(" Call emergency services if in danger."));
}

QString alertEndedText()
{
    return featureText(QStringLiteral("Sicherheitsmeldung beendet."), QStringLiteral("Safety alert ended."));
}

QString notificationBody(bool automatic, bool countdownOver)
{
    // The countdown's offer to cancel is over once it has run out: the notice then says what runs.
    if (countdownOver)
        return featureText(QStringLiteral("SOS läuft: Der Countdown ist abgelaufen. Öffne QuillMere, um zu sehen, ob "
                                          "deine Kontakte benachrichtigt wurden, und tippe auf „Mir geht’s gut“, wenn "
                                          "es dir gut geht."),
                           QStringLiteral("SOS running: the countdown has ended. Open QuillMere to see whether your "
                                          "contacts were alerted, and tap I am safe if you are safe."));
    if (automatic)
        return featureText(QStringLiteral("Möglicher Notfall: Du hast 30 Sekunden zum Abbrechen. Öffne QuillMere und "
                                          "tippe auf „Mir geht’s gut“."),
                           QStringLiteral("Possible incident: you have 30 seconds to cancel. Open QuillMere and tap I "
                                          "am safe."));
    return featureText(QStringLiteral("Möglicher Notfall: Du hast 60 Sekunden zum Abbrechen. Öffne QuillMere und "
                                      "tippe auf „Mir geht’s gut“."),
                       QStringLiteral("Possible incident: you have 60 seconds to cancel. Open QuillMere and tap I am "
                                      "safe."));
}

// What the rider reads when the server did not end the alert.
QString notEndedText(const RemoteStop &stop)
{
    if (stop.outcome == RemoteStop::Outcome::refused)
        return featureText(QStringLiteral("Lokal beendet, aber der Server hat das Beenden abgelehnt: Die "
                                          "Sicherheitsmeldung ist auf dem Server NICHT beendet. "),
                           QStringLiteral("Ended locally, but the server refused to stop it: the safety alert has NOT "
                                          "been ended on the server. "))
            + stop.description;
    return featureText(QStringLiteral("Lokal beendet, aber der Server konnte nicht erreicht werden. Bitte erneut „Mir "
                                      "geht’s gut“ wählen."),
                       QStringLiteral("Ended locally, but the server could not be reached. Please tap I am safe again."));
}

// The notification is a courtesy: an alert runs on whether or not the device shows it.
QCoro::Task<> postAlertNotification(LocalNotification notification)
{
    try {
        co_await Platform::current().notifications().add(std::move(notification));
    } catch (...) {
    }
}

} // namespace

void RideSafetyMonitor::startLocalAlert(bool automatic)
{
    if (m_localAlert || !signedIn())
        return;
    m_localAlert = true;
    const quint64 generation = ++m_alertGeneration;
    // The rider wants an alert again: an earlier unfinished stop must not end the one that starts.
    m_unsettledStop.reset();
    // Each alert sends its first position as soon as the server names its incident.
    m_lastUploadMs.reset();
    m_uploading = false;

    const qint64 now = uptimeMs();
    const qint64 delayMs = automatic ? fallCountdownMs : manualCountdownMs;
    m_alertStartedMs = now;
    m_dispatchAtMs = now + delayMs;
    m_alertEndMs = now + alertLifetimeMs;
    setAlertStop(QString());
    setHasAlert(true);
    setCountdownIsFall(automatic);
    setCountdownEndsAt(QDateTime::fromMSecsSinceEpoch(wallMs() + delayMs, Qt::UTC));
    setDelivery(deliveryPending);
    keepAlert();

    CountdownAudio::shared().start(CountdownAudio::callerKey, delayMs / 1000.0);
    checkAlarm();
    Platform::current().haptics().vibrate();
    setStatus(featureText(
        QStringLiteral("SOS läuft – Übermittlung wird gestartet. Jetzt abbrechen, wenn es dir gut geht."),
        QStringLiteral("SOS running – submitting now. Cancel if you are safe.")));
    postAlertNotice(automatic, false, true);
    startTimer();
    submitAlert(Self(this), generation, automatic, *m_ownerUid);
}

QCoro::Task<> RideSafetyMonitor::submitAlert(Self self, quint64 generation, bool automatic, QString uid)
{
    for (int failures = 0;; ) {
        if (!self || self->m_alertGeneration != generation)
            co_return;
        // Never submit under the account of whoever signed in after the rider.
        if (!self->isRider(uid)) {
            self->stopLocal();
            co_return;
        }
        // A stop of an earlier alert that is on its way must reach the server before this trigger,
        // or it could end the incident this alert is about to be confirmed with.
        if (const std::shared_ptr<Settlement> stopCall = *self->m_stopCall; stopCall && !stopCall->isSettled()) {
            Settlement::Awaiter landing{stopCall};
            co_await landing;
            continue;
        }
        QVariantMap request{
            {QStringLiteral("automatic"), automatic},
            {QStringLiteral("localElapsedMs"), std::max<qint64>(0, self->uptimeMs() - self->m_alertStartedMs)},
        };
        if (const std::optional<QVariantMap> position = self->coordinate())
            request.insert(QStringLiteral("location"), *position);

        const auto flight = std::make_shared<TriggerFlight>();
        self->m_triggerFlight = flight;
        std::optional<QVariantMap> answer;
        bool definitive = false;
        QString description;
        try {
            answer = co_await SafetyViewModel::call(QStringLiteral("triggerSafetyAlert"), request);
        } catch (const std::exception &error) {
            definitive = isDefinitive(error);
            description = describeFailure(error);
        }
        if (answer)
            flight->incident = str(*answer, QStringLiteral("incidentId")).value_or(QString());
        if (self && self->m_triggerFlight == flight)
            self->m_triggerFlight.reset();
        // Whoever ended the alert meanwhile waits for this landing to stop what it may have created.
        flight->landed->settle();
        if (!self || self->m_alertGeneration != generation)
            co_return;

        if (answer) {
            if (self->isRider(uid))
                self->confirmAlert(*answer);
            co_return;
        }
        if (definitive) {
            // The server may refuse because an earlier attempt already created the incident and
            // only its answer was lost: that incident is this alert's.
            const Adoption adoption = co_await adoptListedIncident(self, generation, uid);
            if (!self || self->m_alertGeneration != generation || adoption == Adoption::adopted)
                co_return;
            if (adoption == Adoption::none) {
                self->failAlert(description);
                co_return;
            }
        }
        self->setDelivery(deliveryRetrying);
        self->setStatus(featureText(
            QStringLiteral("Keine Verbindung – SOS NICHT beim Server registriert. Wiederholung läuft. Bei Gefahr 112 "
                           "rufen."),
            QStringLiteral("No connection – SOS NOT registered on the server. Retrying. Call emergency services if "
                           "in danger.")));
        ++failures;
        co_await Platform::current().clock().sleep(retryDelayMs(failures));
    }
}

namespace {

// The answer of a confirmation, made from the incident a status lists.
QVariantMap confirmationOf(const QVariantMap &status, const ListedIncident &listed)
{
    QVariantMap answer{{QStringLiteral("incidentId"), listed.id}};
    answer.insert(QStringLiteral("serverNow"), featureNumber(status, QStringLiteral("serverNow")));
    answer.insert(QStringLiteral("dispatchAt"), featureNumber(listed.record, QStringLiteral("dispatchAt")));
    return answer;
}

} // namespace

QCoro::Task<RideSafetyMonitor::Adoption> RideSafetyMonitor::adoptListedIncident(Self self, quint64 generation,
                                                                               QString uid)
{
    QVariantMap status;
    try {
        status = co_await SafetyViewModel::call(QStringLiteral("getSafetyStatus"), QVariantMap());
    } catch (...) {
        // Even a refused lookup does not show that no incident runs: the submission goes on.
        co_return Adoption::unknown;
    }
    if (!self || self->m_alertGeneration != generation || !self->isRider(uid))
        co_return Adoption::unknown;
    const ListedIncident listed = listedIncident(status);
    if (listed.kind == ListedIncident::Kind::none)
        co_return Adoption::none;
    if (listed.kind == ListedIncident::Kind::unreadable)
        co_return Adoption::unknown;
    self->confirmAlert(confirmationOf(status, listed));
    co_return Adoption::adopted;
}

namespace {

// A delay the server gave, in whole milliseconds from now: never negative, and a nonsense value (a
// time centuries away, NaN) cannot overflow the clock arithmetic.
qint64 boundedDelayMs(double deltaMs)
{
    constexpr double longest = 100.0 * 365 * 24 * 3600 * 1000;
    if (!(deltaMs > 0))
        return 0;
    return std::llround(std::min(deltaMs, longest));
}

} // namespace

void RideSafetyMonitor::confirmAlert(const QVariantMap &answer)
{
    m_incidentId = str(answer, QStringLiteral("incidentId")).value_or(QString());
    setDelivery(deliveryConfirmed);
    OfflineRelay::current().withdrawOwnPacket();

    const qint64 now = uptimeMs();
    double serverNow = featureNumber(answer, QStringLiteral("serverNow"));
    if (!(serverNow > 0) && m_serverOffsetMeasured)
        serverNow = static_cast<double>(wallMs() + m_serverOffsetMs);
    // A time the answer lacks keeps the local one: a confirmed SOS must never be withdrawn, nor
    // dispatched at once, because one key was missing. Without the server's time of this answer or
    // a measured offset the backend's times cannot be placed on this phone's clock at all (the two
    // clocks may be hours apart), so the local countdown and end stand.
    if (serverNow > 0) {
        const double dispatchAt = featureNumber(answer, QStringLiteral("dispatchAt"));
        if (dispatchAt > 0)
            m_dispatchAtMs = now + boundedDelayMs(dispatchAt - serverNow);
        const double endsAt = featureNumber(answer, QStringLiteral("endsAt"));
        if (endsAt > serverNow)
            m_alertEndMs = now + boundedDelayMs(endsAt - serverNow);
    }
    setCountdownEndsAt(QDateTime::fromMSecsSinceEpoch(wallMs() + std::max<qint64>(0, m_dispatchAtMs - now),
                                                      Qt::UTC));
    setStatus(featureText(
        QStringLiteral("SOS beim Server registriert – Kontakte werden nach dem Countdown benachrichtigt."),
        QStringLiteral("SOS registered on the server – contacts are notified after the countdown.")));
    keepAlert();
}

void RideSafetyMonitor::failAlert(const QString &description)
{
    clearAlert();
    setStatus(featureText(QStringLiteral("SOS konnte nicht ausgelöst werden: "),
                          QStringLiteral("SOS could not be triggered: "))
              + description + emergencyCallText());
    if (!m_rideId && !m_watching)
        stopLocal();
}

void RideSafetyMonitor::endAlertLocally()
{
    m_localAlert = false;
    ++m_alertGeneration;
    m_incidentId.reset();
    // A location answer still to come must not start the alert that just ended again.
    if (m_pendingMode == Mode::alert)
        m_pendingMode.reset();
    setHasAlert(false);
    setCountdownEndsAt(QDateTime());
    setDelivery(QString());
    CountdownAudio::shared().stop(CountdownAudio::callerKey);
    Platform::current().notifications().removeDelivered({notificationId});
    KeptAlert::forget();
}

void RideSafetyMonitor::suspendAlert()
{
    m_suspendedAlert = SuspendedAlert{*m_ownerUid, m_incidentId, m_countdownIsFall, m_alertStartedMs, m_dispatchAtMs,
                                      m_alertEndMs, false};
}

void RideSafetyMonitor::resumeAlert()
{
    const SuspendedAlert alert = *std::exchange(m_suspendedAlert, std::nullopt);
    const qint64 now = uptimeMs();
    // Past its end the alert has expired on the server too.
    if (now >= alert.endMs) {
        Platform::current().notifications().removeDelivered({notificationId});
        KeptAlert::forget();
        return;
    }
    m_ownerUid = alert.uid;
    m_localAlert = true;
    const quint64 generation = ++m_alertGeneration;
    m_incidentId = alert.incident;
    m_alertStartedMs = alert.startedMs;
    m_dispatchAtMs = alert.dispatchAtMs;
    m_alertEndMs = alert.endMs;
    // The position goes out at once: the contacts have had none since the sign-out.
    m_lastUploadMs.reset();
    m_uploading = false;
    setHasAlert(true);
    setCountdownIsFall(alert.automatic);
    setDelivery(alert.incident ? deliveryConfirmed : deliveryPending);
    if (const qint64 left = m_dispatchAtMs - now; left > 0) {
        setCountdownEndsAt(QDateTime::fromMSecsSinceEpoch(wallMs() + left, Qt::UTC));
        CountdownAudio::shared().start(CountdownAudio::callerKey, left / 1000.0);
        checkAlarm();
    }
    startSensors();
    startTimer();
    // The notice shows again without a sound: the rider knows of the alert.
    postAlertNotice(alert.automatic, m_dispatchAtMs <= now, false);
    keepAlert();
    // One the server never confirmed goes out again; a refusal because it exists adopts it.
    if (!alert.incident)
        submitAlert(Self(this), generation, alert.automatic, alert.uid);
    else if (alert.restored)
        reconcileRestoredAlert(Self(this), generation, alert.uid);
}

void RideSafetyMonitor::keepAlert() const
{
    if (!m_ownerUid)
        return;
    KeptAlert{*m_ownerUid, m_incidentId, m_countdownIsFall, wallMs() + std::max<qint64>(0, m_dispatchAtMs - uptimeMs())}
        .store();
}

void RideSafetyMonitor::restoreKeptAlert()
{
    const std::optional<KeptAlert> kept = KeptAlert::load();
    if (!kept)
        return;
    const qint64 now = uptimeMs();
    // This device's wall clock, read before and after the restart, may only shorten the countdown:
    // a clock set forward dispatches the alert at once, one set back cannot hold it longer than a
    // countdown. The end is the server's to say; until it does, the alert runs its full lifetime.
    const qint64 countdownMs = kept->automatic ? fallCountdownMs : manualCountdownMs;
    const qint64 leftMs = std::clamp<qint64>(kept->dispatchAtWallMs - wallMs(), 0, countdownMs);
    // Started as long before as its countdown has run, so that the server hears the same elapsed time.
    m_suspendedAlert = SuspendedAlert{kept->uid, kept->incident, kept->automatic, now - (countdownMs - leftMs),
                                      now + leftMs, now + alertLifetimeMs, true};
    if (m_accountUid == kept->uid)
        resumeAlert();
}

QCoro::Task<> RideSafetyMonitor::reconcileRestoredAlert(Self self, quint64 generation, QString uid)
{
    QVariantMap status;
    try {
        status = co_await SafetyViewModel::call(QStringLiteral("getSafetyStatus"), QVariantMap());
    } catch (...) {
        // No answer is no proof of an end: the alert goes on, and the position updates' answers
        // end it as any alert once the server has.
        co_return;
    }
    if (!self || !self->alertStarted(generation) || !self->isRider(uid))
        co_return;
    const ListedIncident listed = listedIncident(status);
    if (listed.kind == ListedIncident::Kind::unreadable)
        co_return;
    // The server lists the rider's running incident. Another one, or none, means the kept one is
    // over; the one listed is not taken up here: another phone of the rider raised it.
    if (listed.kind == ListedIncident::Kind::none || listed.id != self->m_incidentId) {
        self->clearAlert();
        if (!self->m_rideId && !self->m_watching)
            self->stopLocal();
        co_return;
    }
    self->confirmAlert(confirmationOf(status, listed));
}

QCoro::Task<> RideSafetyMonitor::tellOfUnreadAlert(Self self, QString uid)
{
    QVariantMap status;
    try {
        status = co_await SafetyViewModel::call(QStringLiteral("getSafetyStatus"), QVariantMap());
    } catch (...) {
        // Unknown whose alert it was: the next sign-in asks again.
        co_return;
    }
    if (!self || !self->isRider(uid) || !KeptAlert::unreadAlertUntold())
        co_return;
    // Only the rider whose own alert runs on the server may have lost it here; a contact or another
    // rider of this phone has nothing to check. One this phone runs for the rider was not lost.
    if (listedIncident(status).kind != ListedIncident::Kind::found || (self->m_localAlert && self->m_ownerUid == uid))
        co_return;
    KeptAlert::tellUnreadAlert();
}

void RideSafetyMonitor::clearAlert()
{
    endAlertLocally();
    updateOfflineRelay();
}

void RideSafetyMonitor::postAlertNotice(bool automatic, bool countdownOver, bool sound)
{
    m_noticeSaysCountdownOver = countdownOver;
    postAlertNotification(LocalNotification{notificationId, QStringLiteral("QuillMere SOS"),
                                            notificationBody(automatic, countdownOver), {}, sound});
}

RideSafetyMonitor::TickStep RideSafetyMonitor::alertStep(qint64 nowMs)
{
    if (nowMs >= m_alertEndMs) {
        expireAlert(Self(this));
        return TickStep::ends;
    }
    const qint64 left = std::max<qint64>(0, m_dispatchAtMs - nowMs) / 1000;
    const bool confirmed = m_delivery == deliveryConfirmed;
    if (left > 0) {
        setStatus(QStringLiteral("SOS: %1 s · ").arg(left)
                  + (confirmed ? QString()
                               : featureText(QStringLiteral("noch nicht beim Server · "),
                                             QStringLiteral("not on server yet · ")))
                  + featureText(QStringLiteral("Mir geht’s gut zum Abbrechen"), QStringLiteral("Tap I am safe to cancel")));
        if (left % vibrationEverySeconds == 0)
            Platform::current().haptics().vibrate();
        // Playback may fail after it started.
        checkAlarm();
    } else {
        if (confirmed)
            setStatus(featureText(QStringLiteral("Standortfreigabe aktiv – Versandstatus in der App prüfen."),
                                  QStringLiteral("Location sharing active – check email submission status in the app.")));
        else if (OfflineRelay::current().broadcasting())
            setStatus(featureText(QStringLiteral("Kein Netz – verschlüsseltes SOS wird per Bluetooth weitergegeben. "
                                                 "Noch keine Serverbestätigung. Bei Gefahr 112 rufen."),
                                  QStringLiteral("No signal – encrypted SOS is being relayed by Bluetooth. No server "
                                                 "confirmation yet. Call emergency services if in danger.")));
        else
            setStatus(featureText(QStringLiteral("SOS NICHT übermittelt – Verbindung prüfen, Wiederholung läuft. Bei "
                                                 "Gefahr 112 rufen."),
                                  QStringLiteral("SOS NOT submitted – check connection, retrying. Call emergency "
                                                 "services if in danger.")));
        CountdownAudio &alarms = CountdownAudio::shared();
        if (alarms.isPlaying(CountdownAudio::callerKey))
            alarms.stop(CountdownAudio::callerKey);
        setCountdownEndsAt(QDateTime());
        // A notice the rider has dismissed stays dismissed.
        if (!m_noticeSaysCountdownOver) {
            m_noticeSaysCountdownOver = true;
            const QList<LocalNotification> shown = Platform::current().notifications().delivered();
            if (std::any_of(shown.begin(), shown.end(),
                            [](const LocalNotification &notice) { return notice.identifier == notificationId; }))
                postAlertNotice(m_countdownIsFall, true, false);
        }
    }

    // Without an incident id the server could not tell which alert the position belongs to.
    if (m_incidentId && !m_incidentId->isEmpty() && !m_uploading
        && (!m_lastUploadMs || nowMs - *m_lastUploadMs >= positionIntervalMs)) {
        if (const std::optional<QVariantMap> position = coordinate()) {
            m_uploading = true;
            m_lastUploadMs = nowMs;
            // Not awaited: a slow answer must not hold up the countdown, the relay or fall detection.
            uploadPosition(Self(this), m_alertGeneration, *m_incidentId, *position);
        }
    }
    return TickStep::continues;
}

QCoro::Task<> RideSafetyMonitor::uploadPosition(Self self, quint64 generation, QString incidentId,
                                                QVariantMap position)
{
    std::optional<QVariantMap> answer;
    try {
        const QVariantMap request{{QStringLiteral("incidentId"), incidentId}, {QStringLiteral("location"), position}};
        answer = co_await SafetyViewModel::call(QStringLiteral("updateSafetyLocation"), request);
    } catch (...) {
        // The next 15 s slot tries again.
    }
    // Only the answer about the alert that runs now, for the rider who runs it, may end it or free
    // its slot; a later alert has a slot of its own.
    if (!self || self->m_alertGeneration != generation)
        co_return;
    self->m_uploading = false;
    if (!answer || !self->signedIn())
        co_return;
    // Only a plain "no" ends an SOS: an answer without a readable "active" is a failed update, and
    // the next slot asks again.
    const QVariant active = answer->value(QStringLiteral("active"));
    if (active.typeId() != QMetaType::Bool || active.toBool())
        co_return;
    // The server ended the alert (a contact or the expiry): it ends here as a cancelled one does.
    self->clearAlert();
    self->setStatus(alertEndedText());
    if (!self->m_rideId && !self->m_watching)
        self->stopLocal();
    self->setAlertStop(QStringLiteral("ENDED"));
}

QCoro::Task<> RideSafetyMonitor::expireAlert(Self self)
{
    const std::optional<RemoteStop> stop = co_await cancelAlertOn(self);
    // The rider must keep hearing that the server has not ended the alert.
    if (self && stop && stop->outcome == RemoteStop::Outcome::ended)
        self->setStatus(featureText(QStringLiteral("Standortfreigabe abgelaufen."), QStringLiteral("Location sharing expired.")));
}

QCoro::Task<> RideSafetyMonitor::cancelAlert()
{
    const Self self(this);
    co_await cancelAlertOn(self);
}

StopConditions RideSafetyMonitor::stopConditions()
{
    const Self self(this);
    return StopConditions{[self] { return self && !self->m_localAlert; }, m_stopCall};
}

QCoro::Task<std::optional<RemoteStop>> RideSafetyMonitor::cancelAlertOn(Self self)
{
    StopRequest request{self->m_incidentId, self->m_triggerFlight};
    const bool hadLocalAlert = self->m_localAlert;
    // A fall called off on its countdown reached nobody: the ride's check must not say it was reported.
    if (hadLocalAlert && self->m_countdownIsFall && self->uptimeMs() < self->m_dispatchAtMs)
        self->m_recognition.withdrawReport();

    self->endAlertLocally();
    OfflineRelay::current().cancelOwnAlert();
    self->m_triggerFlight.reset();

    // The alert belongs to the rider who began it; nothing is sent for them under another account.
    if (!self->signedIn())
        co_return std::nullopt;
    const QString uid = *self->m_ownerUid;
    // "I am safe" again after a stop that did not go through tries that stop again.
    if (!request.incident && self->m_unsettledStop && self->m_unsettledStop->uid == uid)
        request.incident = self->m_unsettledStop->incident.value_or(QString());
    if (!request.incident && !hadLocalAlert && !request.flight)
        co_return std::nullopt;

    // Nothing runs on the device any more: sensors and the tick stop now, not after the server.
    if (!self->m_rideId && !self->m_watching)
        self->stopLocal();
    self->setAlertStop(QStringLiteral("ENDING"));
    self->setStatus(featureText(QStringLiteral("Sicherheitsmeldung wird beendet …"), QStringLiteral("Ending safety alert …")));

    std::shared_ptr<StopWork> work = self->m_stopWork;
    if (work && work->uid == uid) {
        work->requests.append(request);
    } else {
        work = std::make_shared<StopWork>();
        work->uid = uid;
        work->requests.append(request);
        self->m_stopWork = work;
        runStopWork(self, work);
    }
    Settlement::Awaiter finished{work->finished};
    co_await finished;
    co_return std::optional<RemoteStop>(work->outcome);
}

QCoro::Task<> RideSafetyMonitor::runStopWork(Self self, std::shared_ptr<StopWork> work)
{
    while (self && !work->requests.isEmpty()) {
        const StopRequest request = work->requests.takeFirst();
        // A trigger still on its way may yet create the incident: its answer, or the server's list
        // once it has landed, names what to stop.
        if (request.flight) {
            Settlement::Awaiter landing{request.flight->landed};
            co_await landing;
            if (!self)
                break;
        }
        std::optional<QString> incident = request.incident;
        if ((!incident || incident->isEmpty()) && request.flight && request.flight->incident)
            incident = request.flight->incident;
        // Named: g++ 12 destroys a temporary in the argument list of an awaited call twice.
        StopConditions conditions = self->stopConditions();
        work->outcome = co_await stopRemote(incident, work->uid, std::move(conditions));
        if (work->outcome->outcome == RemoteStop::Outcome::superseded
            || work->outcome->outcome == RemoteStop::Outcome::riderChanged)
            break;
    }
    if (self) {
        if (self->m_stopWork == work)
            self->m_stopWork.reset();
        QString alertStop;
        if (work->outcome && !self->m_localAlert && self->isRider(work->uid)) {
            const RemoteStop &stop = *work->outcome;
            if (stop.outcome == RemoteStop::Outcome::ended) {
                self->m_unsettledStop.reset();
                alertStop = QStringLiteral("ENDED");
                self->setStatus(alertEndedText());
            } else if (stop.outcome == RemoteStop::Outcome::refused || stop.outcome == RemoteStop::Outcome::unreachable) {
                self->m_unsettledStop = UnsettledStop{work->uid, stop.incident};
                alertStop = QStringLiteral("NOT_ENDED");
                self->setStatus(notEndedText(stop));
            }
        }
        // A new alert owns the field; otherwise an outcome that says nothing of the server (another
        // rider signed in meanwhile) leaves nothing known.
        if (!self->m_localAlert)
            self->setAlertStop(alertStop);
    }
    work->finished->settle();
}

void RideSafetyMonitor::noteIncidentStopped(const QString &uid, const QString &incidentId)
{
    // A new alert owns the lines; a stop on its way will say itself how it ended.
    if (m_localAlert || m_stopWork || !isRider(uid))
        return;
    if (m_unsettledStop && m_unsettledStop->uid == uid && m_unsettledStop->incident == incidentId)
        m_unsettledStop.reset();
    setStatus(alertEndedText());
    setAlertStop(QStringLiteral("ENDED"));
}

std::optional<QVariantMap> RideSafetyMonitor::coordinate() const
{
    if (!m_latest)
        return std::nullopt;
    const LocationFix &fix = *m_latest;
    if (std::abs(wallMs() - fix.timestampMs) > positionMaximumAgeMs || fix.horizontalAccuracy > positionMaximumAccuracy)
        return std::nullopt;
    return QVariantMap{
        {QStringLiteral("latitude"), fix.latitude},
        {QStringLiteral("longitude"), fix.longitude},
        {QStringLiteral("accuracy"), fix.horizontalAccuracy},
        {QStringLiteral("capturedAt"), static_cast<double>(fix.timestampMs + m_serverOffsetMs)},
    };
}

std::optional<RelayLocation> RideSafetyMonitor::relayLocation() const
{
    if (!m_latest)
        return std::nullopt;
    const LocationFix &fix = *m_latest;
    const qint64 ageMs = wallMs() - fix.timestampMs;
    if (fix.horizontalAccuracy < 0 || fix.horizontalAccuracy > positionMaximumAccuracy || ageMs < 0
        || ageMs > relayMaximumAgeMs)
        return std::nullopt;
    return RelayLocation{fix.latitude, fix.longitude, fix.horizontalAccuracy, fix.timestampMs};
}

void RideSafetyMonitor::updateOfflineRelay()
{
    const bool due = m_localAlert && uptimeMs() >= m_dispatchAtMs && m_delivery != deliveryConfirmed;
    OfflineRelay::current().updateAlert(due, m_countdownIsFall, relayLocation(), m_rideId.has_value());
}
