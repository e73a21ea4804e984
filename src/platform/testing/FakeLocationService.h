#pragma once

#include "core/Clock.h"
#include "sensors/LocationService.h"
#include "sensors/LocationTrack.h"

#include <QStringList>

#include <optional>

// The device's position as a test sets it. Nothing happens by itself: the test presets the
// rider's permission, says how prompts and one-shot requests are answered, and pushes fixes or
// replays a recorded track on the clock. Everything the app asked for is recorded in order.
class FakeLocationService final : public LocationService
{
    Q_OBJECT

public:
    explicit FakeLocationService(Clock &clock, QObject *parent = nullptr);
    ~FakeLocationService() override;

    // Permission. A decision taken before the test, or later in the device's settings: announced
    // when it differs. Services default to on, the rider to undecided.
    void presetAuthorization(Authorization authorization) { setAuthorization(authorization); }
    using LocationService::setServicesEnabled;
    // A device without any positioning source, as a desktop may be: also switches the services off
    // and denies access, as the desktop's service does.
    void removeSource();
    // The rider's answer to every later prompt, given on the clock right after the prompt (advance
    // it by 0 to deliver). None leaves prompts open until answerOpenPrompt().
    void setPromptAnswer(std::optional<Authorization> answer) { m_promptAnswer = answer; }
    bool isPromptOpen() const { return m_promptOpen; }
    // The rider answers now; announced even when the authorization stays as it was.
    void answerOpenPrompt(Authorization authorization);

    // One-shot requests. How later ones are answered: within the request when `delayMs` is 0, else
    // that long after the first waiting request. None leaves them waiting for answerPendingRequests().
    void setRequestAnswer(std::optional<LocationOutcome> answer, qint64 delayMs = 0);
    // From now on one-shot requests are answered at once with where the device is, as a phone's
    // location service answers: while a replay runs, at its latest point with that point's speed;
    // otherwise at rest (speed 0) where the last replay left the device, or at `start` before any
    // replay moved it. A speed of the past is never reported. Replaces setRequestAnswer().
    // While no replay runs, the running streams get that resting position as a phone standing still
    // gives it: at once, then every restIntervalMs.
    void answerRequestsWithCurrentPosition(const LocationTrack::Point &start);
    static constexpr qint64 restIntervalMs = 1000;
    void answerPendingRequests(const LocationOutcome &outcome);
    int pendingRequests() const { return pendingRequestCount(); }

    // Continuous updates: to every running stream, as the device would.
    void pushFix(const LocationFix &fix) { deliverFix(fix); }
    void pushError(const LocationError &error) { deliverError(error); }
    // A fix measured just now at the clock's time.
    LocationFix fixNow(double latitude, double longitude, double horizontalAccuracy, double speed) const;

    // Replays `track` from now: each point becomes a fix measured at its offset (wall and uptime of
    // that moment, also when the clock's timer fires late) and goes to the running streams.
    // Replaces a running replay.
    void replay(const LocationTrack &track);
    // Throws RecordingFormatError, before anything is replayed, when the file cannot be read.
    void replayFile(const QString &path) { replay(LocationTrack::load(path)); }
    void stopReplay();
    bool isReplaying() const { return m_replayTimer.isHeld(); }

Q_SIGNALS:
    // The device moved to `point` with a replayed fix, or came to rest there (`atRest`) when the
    // replay ended. Only while requests are answered with the current position.
    void positionMoved(const LocationTrack::Point &point, bool atRest);

public:

    // Every request that reached the device, in order: "whenInUse" and "always" (asked, prompted
    // or not); "start:<accuracy>" with ":background" when allowed, and "stop", whenever what the
    // running streams need together changes; "location:<accuracy>" for an accepted one-shot
    // request. Accuracies read "best", "tenMeters", "hundredMeters".
    QStringList requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

protected:
    void authorizationRequested(Authorization wanted) override;
    void updateDemandChanged(const std::optional<LocationUpdateOptions> &demand) override;
    void locationRequested(LocationAccuracy accuracy) override;

private:
    void scheduleReplay();
    void replayDue();
    // Starts or stops the resting updates as the position, the replay and the demand say.
    void updateRest();
    void deliverRest();

    Clock &m_clock;
    QStringList m_requests;

    std::optional<Authorization> m_promptAnswer;
    bool m_promptOpen = false;
    TimerHandle m_promptTimer;

    std::optional<LocationOutcome> m_requestAnswer;
    qint64 m_requestDelayMs = 0;
    TimerHandle m_requestTimer;

    // Where the device is for answerRequestsWithCurrentPosition(), and whether a replay moves it.
    std::optional<LocationTrack::Point> m_position;
    bool m_moving = false;

    LocationTrack m_track;
    qsizetype m_replayIndex = 0;
    qint64 m_replayStartUptimeMs = 0;
    quint64 m_replayGeneration = 0;
    TimerHandle m_replayTimer;
    TimerHandle m_restFirst;
    TimerHandle m_restTimer;
};
