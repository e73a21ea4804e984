/*
 * Exercises the virtual clock and the coroutine helpers built on it: sleeping, cancellation, keyed
 * tasks and deadlines. Timers run only while a test advances the clock, so long waits take no real
 * time and their order is fixed. Waking a cancelled sleeper is different: it goes through the
 * event loop, which is why those tests wait with waitDone or the QTRY macros. The pending timer
 * count is checked at the end of several tests to show that nothing stays scheduled.
 */
#include "core/Cancellation.h"
#include "core/Deadline.h"
#include "core/KeyedTask.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "TestRunner.h"

#include <QTest>

namespace {

// Ignores whether the sleep was cut short, so a cancelled run still returns its answer. Dropping
// that answer is therefore left to the caller. The answer and token are taken by value to live in
// the coroutine frame; the clock is a reference and must outlive the task.
QCoro::Task<QString> answerAfter(Clock &clock, qint64 ms, QString answer, CancellationToken token)
{
    co_await clock.sleep(ms, token);
    co_return answer;
}

// Yields 1 for a full sleep and 0 for a cancelled one. The target of wokenAt is written after the
// suspension, so it must outlive the coroutine.
QCoro::Task<int> sleepThenCount(Clock &clock, qint64 ms, CancellationToken token, int *wokenAt)
{
    const bool elapsed = co_await clock.sleep(ms, token);
    *wokenAt = static_cast<int>(clock.uptimeMs());
    co_return elapsed ? 1 : 0;
}

} // namespace

class ClockTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void timersRunInTimeOrderAtTheirOwnMoment()
    {
        TestClock clock;
        QList<QPair<QString, qint64>> fired;
        auto late = clock.schedule(3000, [&] { fired.append({QStringLiteral("late"), clock.uptimeMs()}); });
        auto tick = clock.repeat(1000, [&] { fired.append({QStringLiteral("tick"), clock.uptimeMs()}); });
        auto sameTime = clock.schedule(1000, [&] { fired.append({QStringLiteral("one"), clock.uptimeMs()}); });

        clock.advance(3000);

        // Timers due at the same moment run in the order they were created: tick before one at
        // 1000, and late before tick at 3000.
        const QList<QPair<QString, qint64>> expected{
            {QStringLiteral("tick"), 1000}, {QStringLiteral("one"), 1000}, {QStringLiteral("tick"), 2000},
            {QStringLiteral("late"), 3000}, {QStringLiteral("tick"), 3000}};
        QCOMPARE(fired, expected);
        QCOMPARE(clock.uptimeMs(), 3000);
    }

    void callbacksScheduledWhileAdvancingRunInTheSameAdvance()
    {
        TestClock clock;
        QList<qint64> fired;
        // Declared outside the callback because a timer ends with its handle. A handle local to
        // the callback would drop the inner timer before its moment at 100 + 50 = 150.
        TimerHandle second;
        auto first = clock.schedule(100, [&] {
            fired.append(clock.uptimeMs());
            second = clock.schedule(50, [&] { fired.append(clock.uptimeMs()); });
        });
        clock.advance(200);
        QCOMPARE(fired, (QList<qint64>{100, 150}));
    }

    void stoppedTimersDoNotFire()
    {
        TestClock clock;
        int count = 0;
        TimerHandle tick = clock.repeat(10, [&] {
            // Stops the timer from within its own callback, at 30 ms. The remaining 970 ms must
            // add nothing.
            if (++count == 3)
                tick.stop();
        });
        {
            // The handle dies at the closing brace, before the clock moves. Had the timer
            // survived, the count would be 100 too high.
            auto dropped = clock.schedule(5, [&] { count += 100; });
        }
        clock.advance(1000);
        QCOMPARE(count, 3);
        QCOMPARE(clock.pendingCount(), 0);
    }

    void wallTimeFollowsVirtualTime()
    {
        TestClock clock(1'000'000);
        clock.advance(60'000);
        QCOMPARE(clock.nowMs(), 1'060'000);
        // Setting the wall time leaves the uptime at 60,000, so intervals measured by uptime are
        // unaffected by a changed date.
        clock.setWallTime(5'000);
        QCOMPARE(clock.nowMs(), 5'000);
        QCOMPARE(clock.uptimeMs(), 60'000);
    }

    void longSleepFinishesInVirtualTime()
    {
        TestClock clock;
        int wokenAt = -1;
        TaskProbe<int> probe(sleepThenCount(clock, 60'000, {}, &wokenAt));
        // One millisecond short of the end, to pin the exact moment of waking.
        clock.advance(59'999);
        QVERIFY(!probe.isDone());
        clock.advance(1);
        QVERIFY(probe.isDone());
        QCOMPARE(probe.value(), 1);
        QCOMPARE(wokenAt, 60'000);
    }

    void cancelledSleepWakesAtOnceAndGoesOn()
    {
        TestClock clock;
        CancellationSource source;
        int wokenAt = -1;
        TaskProbe<int> probe(sleepThenCount(clock, 60'000, source.token(), &wokenAt));
        source.cancel();
        // The sleeper never runs inside cancel().
        QVERIFY(!probe.isDone());
        // The clock is not advanced here, so the sleeper wakes at uptime 0 and its timer is gone
        // from the clock.
        QVERIFY(probe.waitDone());
        QCOMPARE(probe.value(), 0);
        QCOMPARE(wokenAt, 0);
        QCOMPARE(clock.pendingCount(), 0);
    }

    void sleepOnCancelledTokenReturnsAtOnce()
    {
        TestClock clock;
        CancellationSource source;
        source.cancel(CancelReason::DeadlinePassed);
        int wokenAt = -1;
        TaskProbe<int> probe(sleepThenCount(clock, 1000, source.token(), &wokenAt));
        // With the token already cancelled there is no suspension, so the task is done without the
        // event loop.
        QVERIFY(probe.isDone());
        QCOMPARE(probe.value(), 0);
        QCOMPARE(source.token().reason(), CancelReason::DeadlinePassed);
    }

    void keyedTaskDropsTheResultOfAReplacedKey()
    {
        TestClock clock;
        QStringList results;
        {
            KeyedTask<QString, QString> task;
            // Builds the function that the keyed task calls with its own token. The lambda is no
            // coroutine itself: it passes its captures on to answerAfter, whose frame keeps
            // copies, so the running task does not depend on the lambda's lifetime.
            auto work = [&clock](qint64 ms, QString answer) {
                return [&clock, ms, answer](CancellationToken token) {
                    return answerAfter(clock, ms, answer, token);
                };
            };
            task.start(QStringLiteral("a"), work(1000, QStringLiteral("old")),
                       [&](QString result) { results.append(result); });
            // The same key again does not restart.
            task.start(QStringLiteral("a"), work(10, QStringLiteral("duplicate")),
                       [&](QString result) { results.append(result); });
            clock.advance(500);
            // A different key replaces the run halfway through. The old coroutine wakes and still
            // returns "old", which must be discarded; the new one is due at 1500.
            task.start(QStringLiteral("b"), work(1000, QStringLiteral("new")),
                       [&](QString result) { results.append(result); });
            QTRY_VERIFY(clock.pendingCount() == 1); // the old sleep was woken and finished
            clock.advance(2000);
            QCOMPARE(results, QStringList{QStringLiteral("new")});
            QVERIFY(!task.isRunning());

            // Destroying the helper drops a pending result too.
            task.start(QStringLiteral("c"), work(1000, QStringLiteral("orphan")),
                       [&](QString result) { results.append(result); });
        }
        QTRY_COMPARE(clock.pendingCount(), 0);
        clock.advance(2000);
        QCOMPARE(results, QStringList{QStringLiteral("new")});
    }

    void keyedTaskReportsErrorsOfTheCurrentRun()
    {
        KeyedTask<int, void> task;
        QString error;
        // The co_return after the throw is what makes the lambda a coroutine, so the exception is
        // held in its task and not thrown out of the call. It reaches the error callback before
        // start returns, as the check below needs no waiting.
        task.start(
            1, [](CancellationToken) -> QCoro::Task<> { throw std::runtime_error("boom"); co_return; }, [] {},
            [&](std::exception_ptr failure) {
                try {
                    std::rethrow_exception(failure);
                } catch (const std::exception &e) {
                    error = QString::fromUtf8(e.what());
                }
            });
        QCOMPARE(error, QStringLiteral("boom"));
    }

    void deadlinePassesBeforeASlowTask()
    {
        TestClock clock;
        TaskProbe<QString> probe(withDeadline(clock, 3000, answerAfter(clock, 5000, QStringLiteral("late"), {})));
        clock.advance(3000);
        QVERIFY(probe.failed());
        try {
            // Reading the value of a failed probe rethrows the task's exception, so the line after
            // it is reached only if nothing was thrown.
            probe.value();
            QFAIL("expected a deadline");
        } catch (const OperationCancelled &cancelled) {
            QCOMPARE(cancelled.reason(), CancelReason::DeadlinePassed);
        }
        clock.advance(5000); // the slow task finishes later and is ignored
    }

    void fastTaskBeatsItsDeadline()
    {
        TestClock clock;
        TaskProbe<QString> probe(withDeadline(clock, 3000, answerAfter(clock, 1000, QStringLiteral("fast"), {})));
        clock.advance(1000);
        QVERIFY(probe.isDone());
        QCOMPARE(probe.value(), QStringLiteral("fast"));
        // The deadline's timer, otherwise due at 3000, must be removed as soon as the task wins at
        // 1000.
        QCOMPARE(clock.pendingCount(), 0);
    }
};

QUILLMERE_TEST_GUILESS_MAIN(ClockTest)
#include "tst_clock.moc"
