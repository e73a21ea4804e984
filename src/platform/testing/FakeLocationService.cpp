/*
 * Plays the device's part for LocationService: the overridden hooks log what was asked and answer
 * from the test's presets, while prompts, delayed answers, replays and resting fixes run as timers
 * on the given clock. A replay passes from replay() to scheduleReplay() to replayDue() and back
 * until the points run out. updateRest() starts and stops the resting fixes, and runs after a
 * change of the demand, the way requests are answered or the replay's state.
 */
#include "FakeLocationService.h"

#include <QPointer>

#include <utility>

namespace {

QString name(LocationAccuracy accuracy)
{
    switch (accuracy) {
    case LocationAccuracy::Best: return QStringLiteral("best");
    case LocationAccuracy::NearestTenMeters: return QStringLiteral("tenMeters");
    case LocationAccuracy::HundredMeters: return QStringLiteral("hundredMeters");
    }
    Q_UNREACHABLE();
}

} // namespace

FakeLocationService::FakeLocationService(Clock &clock, QObject *parent) : LocationService(parent), m_clock(clock) {}

FakeLocationService::~FakeLocationService()
{
    // Runs while this class's overrides and members still exist; virtual calls from the base
    // destructor would no longer reach them.
    close();
}

void FakeLocationService::answerOpenPrompt(Authorization authorization)
{
    // Closed before the answer goes out, so a receiver finds no prompt open. Stopping the timer
    // keeps a preset answer from following the one given by hand.
    m_promptOpen = false;
    m_promptTimer.stop();
    answerPrompt(authorization);
}

void FakeLocationService::authorizationRequested(Authorization wanted)
{
    m_requests.append(wanted == Authorization::AuthorizedAlways ? QStringLiteral("always")
                                                                : QStringLiteral("whenInUse"));
    if (!promptsFor(wanted))
        return;
    m_promptOpen = true;
    // The answer is captured by value: a later setPromptAnswer() does not change one already
    // scheduled.
    if (const auto answer = m_promptAnswer)
        m_promptTimer = m_clock.schedule(0, [this, answer] { answerOpenPrompt(*answer); });
}

void FakeLocationService::updateDemandChanged(const std::optional<LocationUpdateOptions> &demand)
{
    updateRest();
    if (!demand) {
        m_requests.append(QStringLiteral("stop"));
        return;
    }
    QString request = QLatin1String("start:") + name(demand->accuracy);
    if (demand->allowsBackgroundUpdates)
        request += QLatin1String(":background");
    m_requests.append(request);
}

void FakeLocationService::setRequestAnswer(std::optional<LocationOutcome> answer, qint64 delayMs)
{
    // A preset answer and the current position exclude each other. Dropping the position also ends
    // the resting fixes, through updateRest() below.
    m_position.reset();
    m_requestAnswer = std::move(answer);
    m_requestDelayMs = delayMs;
    updateRest();
}

void FakeLocationService::answerRequestsWithCurrentPosition(const LocationTrack::Point &start)
{
    m_requestAnswer.reset();
    m_requestDelayMs = 0;
    m_position = start;
    updateRest();
}

void FakeLocationService::answerPendingRequests(const LocationOutcome &outcome)
{
    // Otherwise the delayed preset answer would still fire and reach requests made after this one.
    m_requestTimer.stop();
    answerRequests(outcome);
}

void FakeLocationService::locationRequested(LocationAccuracy accuracy)
{
    m_requests.append(QLatin1String("location:") + name(accuracy));
    if (m_position) {
        LocationFix fix = fixNow(m_position->latitude, m_position->longitude, m_position->horizontalAccuracy,
                                 m_moving ? m_position->speed : 0.0);
        if (m_moving)
            fix.course = m_position->course;
        answerRequests(fix);
        return;
    }
    if (!m_requestAnswer)
        return;
    if (m_requestDelayMs <= 0) {
        answerRequests(*m_requestAnswer);
        return;
    }
    // Only the first waiting request starts the timer, which then answers the whole group: with a
    // delay of 500 ms, requests made at 0 and 300 are both answered at 500.
    if (pendingRequestCount() == 1) {
        m_requestTimer = m_clock.schedule(m_requestDelayMs,
                                          [this, answer = *m_requestAnswer] { answerRequests(answer); });
    }
}

LocationFix FakeLocationService::fixNow(double latitude, double longitude, double horizontalAccuracy,
                                        double speed) const
{
    LocationFix fix;
    fix.latitude = latitude;
    fix.longitude = longitude;
    fix.horizontalAccuracy = horizontalAccuracy;
    fix.speed = speed;
    fix.timestampMs = m_clock.nowMs();
    fix.uptimeMs = m_clock.uptimeMs();
    return fix;
}

void FakeLocationService::replay(const LocationTrack &track)
{
    // Also raises the generation, so a replayDue() loop that led here ends instead of running on
    // with the new track.
    stopReplay();
    m_track = track;
    m_replayIndex = 0;
    m_replayStartUptimeMs = m_clock.uptimeMs();
    scheduleReplay();
    // Must follow the scheduling, because isReplaying() reads the replay timer. It ends the
    // resting fixes that stopReplay() may just have started.
    updateRest();
}

void FakeLocationService::stopReplay()
{
    // The device stays where the replay left it, at rest.
    const bool wasMoving = std::exchange(m_moving, false);
    ++m_replayGeneration;
    m_replayTimer.stop();
    m_track = {};
    m_replayIndex = 0;
    updateRest();
    if (wasMoving && m_position)
        emit positionMoved(*m_position, true);
}

void FakeLocationService::updateRest()
{
    if (!m_position || isReplaying() || !updateDemand()) {
        m_restFirst.stop();
        m_restTimer.stop();
        return;
    }
    // Already at rest: a changed demand neither restarts the interval nor brings an extra first
    // fix.
    if (m_restTimer.isHeld())
        return;
    m_restFirst = m_clock.schedule(0, [this] { deliverRest(); });
    m_restTimer = m_clock.repeat(restIntervalMs, [this] { deliverRest(); });
}

void FakeLocationService::deliverRest()
{
    // The position is set whenever a rest timer runs, since updateRest() stops both timers once it
    // is gone.
    deliverFix(fixNow(m_position->latitude, m_position->longitude, m_position->horizontalAccuracy, 0.0));
}

void FakeLocationService::scheduleReplay()
{
    if (m_replayIndex >= m_track.points.size()) {
        stopReplay();
        return;
    }
    // Counted from the start of the replay, not from the previous point, so late timers do not add
    // up. Start 5000 and offset 1500 give 6500; at uptime 6200 the timer gets 300 ms.
    const qint64 dueMs = m_replayStartUptimeMs + m_track.points.at(m_replayIndex).offsetMs;
    m_replayTimer = m_clock.schedule(dueMs - m_clock.uptimeMs(), [this] { replayDue(); });
}

void FakeLocationService::replayDue()
{
    // A receiver may stop the replay, start another or destroy this service.
    QPointer<FakeLocationService> self(this);
    const quint64 generation = m_replayGeneration;
    // A late timer delivers every point that has come due, in track order, before the next one is
    // scheduled.
    while (m_replayIndex < m_track.points.size()
           && m_replayStartUptimeMs + m_track.points.at(m_replayIndex).offsetMs <= m_clock.uptimeMs()) {
        // Copied, with the index moved on, before any receiver runs, as a receiver may replace the
        // track.
        const LocationTrack::Point point = m_track.points.at(m_replayIndex++);
        LocationFix fix = fixNow(point.latitude, point.longitude, point.horizontalAccuracy, point.speed);
        // A timer that fires late does not make the point later: motion replayed beside the track
        // keeps its recorded order with the fixes, whichever of the two timers runs first.
        const qint64 dueUptimeMs = m_replayStartUptimeMs + point.offsetMs;
        // Takes the lateness off the wall time: a point due at 6500 and delivered at 6530 goes
        // back 30 ms. It needs the measured uptime, so it must come before the next line
        // overwrites that.
        fix.timestampMs -= fix.uptimeMs - dueUptimeMs;
        fix.uptimeMs = dueUptimeMs;
        fix.course = point.course;
        if (m_position) {
            m_position = point;
            m_moving = true;
            emit positionMoved(point, false);
            if (!self || generation != m_replayGeneration)
                return;
        }
        deliverFix(fix);
        // `self` is tested first, because the generation is a member and cannot be read once the
        // service is destroyed.
        if (!self || generation != m_replayGeneration)
            return;
    }
    scheduleReplay();
}

void FakeLocationService::removeSource()
{
    setHasSource(false);
    setServicesEnabled(false);
    setAuthorization(Authorization::Denied);
}

#include "moc_FakeLocationService.cpp"
