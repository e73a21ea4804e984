/*
 * Plays one seeded rider against the real ride monitor on a test platform with a virtual clock,
 * and compares what the monitor shows with what the scripted server holds. The rider's script is
 * drawn up front; each step then performs the actions that are due, moves the clock by one second,
 * adds changes to the trace and checks the invariants. When the script is done the network heals,
 * and a settling phase tests the final state more strictly. The monitor is shared and the platform
 * is installed globally, so lives have to run one after another.
 */
#include "SoakLife.h"

#include "SoakServer.h"

#include "CountdownAudio.h"
#include "RideSafetyMonitor.h"

#include "Platform.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFunctions.h"
#include "device/LocalNotificationCenter.h"
#include "sensors/MotionSample.h"
#include "testing/FakeLocationService.h"
#include "testing/FakeMotionService.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <random>

namespace {

using Mode = RideSafetyMonitor::Mode;
using Authorization = LocationService::Authorization;

// Rider actions start on this grid and checks run at its end. The check for an alert raised by
// hand compares with exactly one step, so a step has to advance the clock by this much in total.
constexpr qint64 stepMs = 1'000;
// The longest a stop may take before its word must be true: a trigger on its way (70 s), then six
// lookups and stops of up to 70 s each with the waits between them.
constexpr qint64 stopGraceMs = 950'000;
// Retries go out at most 8 s apart; a tick and a step of slack.
constexpr qint64 longestRetryGapMs = 8'000 + 2 * stepMs;
// A fall is recognised within this long of the impact.
constexpr qint64 fallRecognitionMs = 70'000;
// Virtual time allowed once the network has healed, used both for the final checks and for each of
// the two waits at teardown.
constexpr qint64 settleMs = 300'000;

// These texts are compared with the monitor's status word for word, which is why the constructor
// sets the language to English. If the monitor's wording changes, they must change too, or the
// checks built on them stop matching.
const QString registeredText =
    QStringLiteral("SOS registered on the server – contacts are notified after the countdown.");
const QString endedText = QStringLiteral("Safety alert ended.");
const QString expiredText = QStringLiteral("Location sharing expired.");
const QString notTriggeredPrefix = QStringLiteral("SOS could not be triggered");

enum class SafeTaps { never, early, late, twice };

// What the rider does in this life, drawn from the seed.
struct Script
{
    bool ride = false;
    bool prompt = false;       // the location permission is still undecided
    bool grant = true;         // how the rider answers the prompt
    qint64 promptAnswerMs = 0; // after the life's start
    qint64 sosAtMs = 0;        // manual SOS
    qint64 fallAtMs = 0;       // ride: the impact
    SafeTaps taps = SafeTaps::never;
    qint64 firstTapMs = 0;     // after the alert started
    qint64 secondTapMs = 0;    // after the first tap
    qint64 runOnMs = 0;        // how long the life goes on after its last action
    bool finishRide = false;

    // Every field is drawn in a fixed order, even those this life will not use, so a seed leads to
    // one script. Inserting a draw changes all fields after it. The standard leaves the
    // distributions' algorithms to the library, so another standard library may give another
    // script for the same seed.
    static Script draw(std::mt19937_64 &random)
    {
        const auto between = [&random](qint64 low, qint64 high) {
            return std::uniform_int_distribution<qint64>(low, high)(random);
        };
        // Compares a number from 0 to 99, so chance(40) is true for 0 to 39.
        const auto chance = [&random](int percent) { return std::uniform_int_distribution<int>(0, 99)(random) < percent; };
        Script script;
        script.ride = chance(40);
        script.prompt = chance(20);
        script.grant = chance(75);
        script.promptAnswerMs = between(2'000, 40'000);
        script.sosAtMs = between(0, 10'000);
        script.fallAtMs = between(25'000, 60'000);
        const int taps = std::uniform_int_distribution<int>(0, 9)(random);
        // Of ten equally likely values, 0 to 2 give never, 3 to 5 early, 6 to 8 late and 9 twice:
        // 30, 30, 30 and 10 percent.
        script.taps = taps < 3 ? SafeTaps::never : taps < 6 ? SafeTaps::early : taps < 9 ? SafeTaps::late : SafeTaps::twice;
        // Early taps, and the first of two, come within 25 s, less than even the 30 s countdown
        // the server gives automatic alerts. Late ones may fall before or after the 60 s countdown
        // of a manual alert.
        script.firstTapMs = script.taps == SafeTaps::late ? between(30'000, 400'000) : between(1'000, 25'000);
        script.secondTapMs = between(1'000, 90'000);
        script.runOnMs = between(30'000, 600'000);
        script.finishRide = chance(50);
        return script;
    }
};

class Life
{
public:
    Life(quint64 seed, const QSet<int> &forcedNormal)
        : m_random(seed), m_script(Script::draw(m_random)), m_platform(TestPlatform::install())
    {
        m_platform.setLanguage(QStringLiteral("en"));
        // The server gets a seed of its own, so its faults come from another random sequence than
        // the rider's script. The unsigned product wraps on overflow, which is well defined; seed
        // 0 becomes 1.
        m_server = std::make_shared<SoakServer>(*m_platform.clock, seed * 0x9E3779B97F4A7C15ull + 1);
        m_server->forceNormal(forcedNormal);
        m_server->install(*m_platform.functions, m_server);
        m_platform.location->presetAuthorization(m_script.prompt ? Authorization::NotDetermined
                                                                 : Authorization::AuthorizedWhenInUse);
        m_platform.location->setPromptAnswer(std::nullopt);
        m_platform.notifications->presetPermission(Notifications::Permission::Authorized);
        awaitTask(m_platform.auth->createAccount(QStringLiteral("rider@example.com"), QStringLiteral("secret-123")));
        // Taken after the account exists, so the script's offsets and the trace do not include the
        // set-up.
        m_startMs = uptime();
        note(QStringLiteral("life: %1, %2, \"I am safe\" %3")
                 .arg(m_script.ride ? QStringLiteral("a ride with a fall") : QStringLiteral("a manual SOS"),
                      m_script.prompt ? QStringLiteral("location prompt open") : QStringLiteral("location allowed"),
                      tapsName()));
    }

    ~Life()
    {
        // Let everything still on its way finish, so that no coroutine outlives the platform.
        monitor().stopLocal();
        // Healing comes before the wait so that retries started during it meet no new faults.
        // Calls already under way keep the fate they drew when they began.
        m_server->heal();
        m_platform.clock->advance(settleMs);
        m_platform.auth->signOut();
        // Time runs on once more for whatever the sign-out set going; the platform may be
        // uninstalled only after that.
        m_platform.clock->advance(settleMs);
        Platform::uninstall();
    }

    // Steps until the script is done or an invariant breaks. A violated life skips settling, so
    // its trace ends with the step that failed. The length includes the settling time.
    SoakOutcome run()
    {
        while (!m_outcome.violated) {
            step();
            if (m_done)
                break;
        }
        if (!m_outcome.violated)
            settle();
        m_outcome.faultyCalls = m_server->faultyCalls();
        m_outcome.lengthMs = uptime() - m_startMs;
        return m_outcome;
    }

private:
    RideSafetyMonitor &monitor() { return RideSafetyMonitor::shared(); }
    qint64 uptime() const { return m_platform.clock->uptimeMs(); }
    qint64 lifeMs() const { return uptime() - m_startMs; }

    QString tapsName() const
    {
        switch (m_script.taps) {
        case SafeTaps::never:
            return QStringLiteral("never");
        case SafeTaps::early:
            return QStringLiteral("early");
        case SafeTaps::late:
            return QStringLiteral("late");
        case SafeTaps::twice:
            return QStringLiteral("twice");
        }
        return {};
    }

    void note(const QString &line) { m_outcome.trace.append(QStringLiteral("%1 s  %2").arg(lifeMs() / 1000.0, 7, 'f', 1).arg(line)); }

    void violate(const QString &what)
    {
        // check() goes on after a failure and may find more in the same step; only the first is
        // kept.
        if (m_outcome.violated)
            return;
        m_outcome.violated = true;
        m_outcome.violation = what;
        note(QStringLiteral("VIOLATION: ") + what);
    }

    // The probe holds the running task so that later steps can ask whether it is done. Each slot
    // is filled at most once per life, m_begin by either the SOS or the ride, and stays set after
    // the task ends; settle() relies on that for m_finish.
    void start(std::unique_ptr<TaskProbe<void>> &slot, QCoro::Task<> task, const QString &what)
    {
        note(QStringLiteral("rider: ") + what);
        slot = std::make_unique<TaskProbe<void>>(std::move(task));
    }

    static bool running(const std::unique_ptr<TaskProbe<void>> &task) { return task && !task->isDone(); }

    // The rider's actions that fall due now.
    void act()
    {
        const qint64 now = lifeMs();
        // A prompt that opens after promptAnswerMs is answered in the first step that finds it
        // open, so the answer is not lost on a prompt that is not there yet.
        if (m_script.prompt && !m_promptAnswered && now >= m_script.promptAnswerMs && m_platform.location->isPromptOpen()) {
            m_promptAnswered = true;
            note(m_script.grant ? QStringLiteral("rider: allows location") : QStringLiteral("rider: refuses location"));
            m_platform.location->answerOpenPrompt(m_script.grant ? Authorization::AuthorizedWhenInUse : Authorization::Denied);
        }
        if (!m_script.ride && !m_sosRaised && now >= m_script.sosAtMs) {
            m_sosRaised = true;
            m_raisedAtMs = uptime();
            start(m_begin, monitor().begin(Mode::alert), QStringLiteral("holds the SOS button"));
        }
        if (m_script.ride && !m_rideBegun) {
            m_rideBegun = true;
            start(m_begin, monitor().begin(Mode::ride), QStringLiteral("starts a ride"));
        }
        // m_alertStartedMs is set at the end of a step, and due times round up to the next step:
        // an alert seen at 10.0 s with firstTapMs = 1'500 gets its tap at 12.0 s.
        if (m_alertStartedMs && !m_firstTapDone && m_script.taps != SafeTaps::never
            && uptime() - *m_alertStartedMs >= m_script.firstTapMs) {
            m_firstTapDone = true;
            m_lastActionMs = uptime();
            start(m_cancel, monitor().cancelAlert(), QStringLiteral("taps \"I am safe\""));
        }
        // Right after the first tap the elapsed time is 0 and secondTapMs is at least 1'000, so
        // both taps cannot fall into one call. The second tap goes out whether or not the alert
        // still runs.
        if (m_firstTapDone && !m_secondTapDone && m_script.taps == SafeTaps::twice
            && uptime() - m_lastActionMs >= m_script.secondTapMs) {
            m_secondTapDone = true;
            m_lastActionMs = uptime();
            start(m_secondCancel, monitor().cancelAlert(), QStringLiteral("taps \"I am safe\" again"));
        }
    }

    void ride()
    {
        // A ride at 8 m/s until the impact, then a rider lying still.
        const qint64 now = lifeMs();
        const bool fallen = now >= m_script.fallAtMs;
        // Builds a reading of `g` in total along one axis: 7.0 gives gravity -1 plus user
        // acceleration -6, while 1.0 leaves only gravity, a phone at rest.
        const auto sample = [this](double g) {
            DeviceMotionSample s;
            s.uptimeSeconds = uptime() / 1000.0;
            s.gravity = {0, 0, -1};
            s.userAcceleration = {0, 0, -(g - 1)};
            m_platform.motion->push(s);
        };
        // The impact waits until the ride is active, since starting it may take longer than
        // fallAtMs. m_impactMs is set before the fix below is pushed, so the speed drops from 8.0
        // to 0.5 in the same step as the single 7 g sample.
        if (fallen && !m_impactMs && monitor().rideActive()) {
            m_impactMs = uptime();
            note(QStringLiteral("rider: falls"));
            sample(7.0);
        } else {
            sample(1.0);
        }
        m_platform.location->pushFix(m_platform.location->fixNow(52.52, 13.405, 5, m_impactMs ? 0.5 : 8.0));
    }

    // The rider's actions that fall due, then one step of time, then the checks.
    void step(bool acting = true)
    {
        // Read before act(), so that a change a tap or button press causes at once still counts as
        // a change of this step.
        const bool hadAlert = monitor().hasAlert();
        const QString hadStatus = monitor().status();
        const QString hadDelivery = monitor().delivery();
        if (acting)
            act();
        if (m_script.ride) {
            // The sensor readings arrive in the middle of the step, which leaves the monitor half
            // a second to react before the checks.
            m_platform.clock->advance(stepMs / 2);
            ride();
            m_platform.clock->advance(stepMs / 2);
        } else {
            m_platform.clock->advance(stepMs);
            m_platform.location->pushFix(m_platform.location->fixNow(52.52, 13.405, 10, 0));
        }
        for (const QString &event : m_server->takeEvents())
            note(event);
        // Texts beginning with "SOS: " are kept out of the trace only; check() still sees them.
        if (monitor().status() != hadStatus && !monitor().status().startsWith(QStringLiteral("SOS: ")))
            note(QStringLiteral("rider reads: ") + monitor().status());
        if (monitor().delivery() != hadDelivery)
            note(QStringLiteral("delivery: ") + (monitor().delivery().isEmpty() ? QStringLiteral("(none)") : monitor().delivery()));
        if (monitor().hasAlert() != hadAlert)
            note(monitor().hasAlert() ? QStringLiteral("alert runs") : QStringLiteral("alert over"));
        check(hadAlert, hadStatus);

        // Set after check(), which therefore falls back to the current time in the step where the
        // alert appears. It keeps the start of the first alert and is not moved by a later one.
        if (monitor().hasAlert() && !m_alertStartedMs)
            m_alertStartedMs = uptime();
        // The life goes on a while after its last action, then ends.
        const bool actionsLeft = (m_script.ride ? !m_rideBegun : !m_sosRaised)
                                 || (m_alertStartedMs && m_script.taps != SafeTaps::never && !m_firstTapDone)
                                 || (m_script.taps == SafeTaps::twice && m_firstTapDone && !m_secondTapDone);
        // Keeps a ride going while a fall can still be recognised: until the alert starts, the
        // ride ends or 70 s have passed since the impact.
        const bool waitingForFall = m_script.ride && !m_alertStartedMs && monitor().rideActive()
                                    && (!m_impactMs || uptime() - *m_impactMs < fallRecognitionMs);
        if (!actionsLeft && !waitingForFall) {
            if (!m_quietFromMs)
                m_quietFromMs = uptime();
            if (uptime() - *m_quietFromMs >= m_script.runOnMs)
                m_done = true;
        }
    }

    // The invariants that must hold after every step.
    void check(bool hadAlert, const QString &hadStatus)
    {
        RideSafetyMonitor &m = monitor();
        const qint64 now = uptime();
        const std::optional<SoakServer::Incident> active = m_server->active();
        const QString status = m.status();

        // Tested only when the text first appears. Later the incident may expire or be stopped on
        // the server while the text is still on screen.
        if (status == registeredText && hadStatus != registeredText && !active)
            violate(QStringLiteral("\"registered\" shown while the server has no incident"));

        // Measures how long a condition has held without a break; one step in which it fails
        // starts the count anew. A condition true from 100 s on is still accepted at 1'050 s and
        // reported at 1'051 s.
        const auto heldSince = [now](std::optional<qint64> &since, bool holds) {
            if (!holds)
                since.reset();
            else if (!since)
                since = now;
            return since && now - *since > stopGraceMs;
        };
        // The stop may still be retried after the rider has read that the alert ended, hence the
        // grace period. A true result means the condition holds in this very step, so `active` has
        // a value in the message.
        if (heldSince(m_endedWhileActiveSince, (status == endedText || status == expiredText) && active))
            violate(QStringLiteral("\"%1\" shown while incident %2 stays active").arg(status, active->id));
        // The server can create an incident and still lose the answer, so the monitor may report a
        // failure before it learns of the incident. That state may not outlast the grace period.
        if (heldSince(m_refusedWhileActiveSince, status.startsWith(notTriggeredPrefix) && active))
            violate(QStringLiteral("the SOS was reported refused while incident %1 is active").arg(active->id));

        if (!m_server->reachable())
            m_unreachableAtMs = now;
        // A call in flight is itself an attempt, so silence counts only without one. It is
        // measured from the latest of the last call's end, the last step that saw an outage, and
        // the alert's start. With an outage last seen at 230 s, no call by 240 s is accepted; at
        // 241 s it is a violation.
        if (m.hasAlert() && m.delivery() != RideSafetyMonitor::deliveryConfirmed && m_server->callsInFlight() == 0) {
            const qint64 quietFrom = std::max({m_server->lastCallEndedMs(), m_unreachableAtMs, m_alertStartedMs.value_or(now)});
            if (now - quietFrom > longestRetryGapMs)
                violate(QStringLiteral("no attempt for %1 s while the server is reachable").arg((now - quietFrom) / 1000));
        }

        if (!m.hasAlert()) {
            if (!m.delivery().isEmpty() || m.countdownEndsAt().isValid() || CountdownAudio::shared().isPlaying(CountdownAudio::callerKey))
                violate(QStringLiteral("alert fields, countdown or alarm left without an alert"));
        }
        // begin() and finish() may still be waiting while no alert or ride shows, so their
        // unfinished tasks count as work too.
        const bool somethingRuns = m.hasAlert() || m.rideActive() || m.watching() || m.pendingMode()
                                   || running(m_begin) || running(m_finish);
        if (!somethingRuns) {
            if (m.isTicking())
                violate(QStringLiteral("the one-second tick runs with nothing to do"));
            if (m.sensorsRunning())
                violate(QStringLiteral("sensors run with nothing to do"));
            if (!m_platform.notifications->delivered().isEmpty())
                violate(QStringLiteral("the alert's notification is left behind"));
        }

        if (m.hasAlert() && !hadAlert) {
            // The button is pressed at the start of a step and this runs at its end: an SOS raised
            // at 4.0 s has to show as an alert at 5.0 s, not later.
            const bool raisedByHand = m_raisedAtMs && *m_raisedAtMs == now - stepMs;
            const bool fell = m_impactMs && now - *m_impactMs <= fallRecognitionMs;
            if (!raisedByHand && !fell)
                violate(QStringLiteral("an alert the rider did not raise"));
            // The increment stands first in the condition so that every new alert is counted, also
            // one caused by a fall.
            if (m_alertCount++ > 0 && !fell)
                violate(QStringLiteral("a second alert the rider did not raise"));
        }
    }

    // The network heals; whatever the rider was told must then come true.
    void settle()
    {
        if (m_script.ride && m_script.finishRide && monitor().rideActive())
            start(m_finish, monitor().finish(), QStringLiteral("finishes the ride"));
        note(QStringLiteral("network heals"));
        m_server->heal();
        // These steps still move time, feed the sensors and run the checks, but the rider does
        // nothing more.
        for (qint64 waited = 0; waited < settleMs && !m_outcome.violated; waited += stepMs)
            step(false);
        if (m_outcome.violated)
            return;
        RideSafetyMonitor &m = monitor();
        const std::optional<SoakServer::Incident> active = m_server->active();
        const QString status = m.status();
        // The same contradictions as in check(), now without a grace period: settling lasts 300 s,
        // too short for a 950 s timer that began during it to run out.
        if ((status == endedText || status == expiredText) && active)
            violate(QStringLiteral("\"%1\" shown while incident %2 stays active").arg(status, active->id));
        if (status.startsWith(notTriggeredPrefix) && active)
            violate(QStringLiteral("the SOS was reported refused while incident %1 is active").arg(active->id));
        // Finishing the ride ends its alert too.
        const bool neverSafe = (m_script.taps == SafeTaps::never || !m_firstTapDone) && !m_finish;
        // An alert nobody ended must by now be confirmed in the monitor and active on the server.
        // Exempt are alerts whose status says refused, expired or ended, and lives in which an
        // incident ran out, since a short-lived one can do so before the settling is over.
        if (m_alertStartedMs && neverSafe && !status.startsWith(notTriggeredPrefix) && status != expiredText
            && status != endedText && !m_server->anyRanOut()
            && !(m.hasAlert() && m.delivery() == RideSafetyMonitor::deliveryConfirmed && active))
            violate(QStringLiteral("the alert nobody ended has no confirmed incident on the server"));
    }

    // The order of the members matters. m_random is built before m_script, which draws from it,
    // and destruction runs in reverse, so the task probes go before the server and the platform
    // their coroutines work with.
    std::mt19937_64 m_random;
    Script m_script;
    TestPlatform m_platform;
    std::shared_ptr<SoakServer> m_server;
    SoakOutcome m_outcome;
    qint64 m_startMs = 0;
    std::unique_ptr<TaskProbe<void>> m_begin;
    std::unique_ptr<TaskProbe<void>> m_cancel;
    std::unique_ptr<TaskProbe<void>> m_secondCancel;
    std::unique_ptr<TaskProbe<void>> m_finish;
    bool m_promptAnswered = false;
    bool m_sosRaised = false;
    bool m_rideBegun = false;
    bool m_firstTapDone = false;
    bool m_secondTapDone = false;
    bool m_done = false;
    int m_alertCount = 0;
    qint64 m_lastActionMs = 0;
    qint64 m_unreachableAtMs = 0;
    std::optional<qint64> m_raisedAtMs;
    std::optional<qint64> m_impactMs;
    std::optional<qint64> m_alertStartedMs;
    std::optional<qint64> m_quietFromMs;
    std::optional<qint64> m_endedWhileActiveSince;
    std::optional<qint64> m_refusedWhileActiveSince;
};

} // namespace

SoakOutcome runSoakLife(quint64 seed, const QSet<int> &forcedNormal)
{
    // The outcome is copied out before the destructor runs, so nothing that happens during
    // teardown reaches the trace.
    Life life(seed, forcedNormal);
    return life.run();
}
