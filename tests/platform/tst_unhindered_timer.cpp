#include "core/UnhinderedDeadline.h"
#include "core/UnhinderedTimer.h"
#include "TestRunner.h"

#include <QScopeGuard>
#include <QTest>

#include <atomic>
#include <sched.h>
#include <thread>
#include <vector>

// Waits count only the time the process could run: on one processor shared with two
// threads that never rest, most of the wall time is spent waiting for it, and does not count; time
// asleep does.
class UnhinderedTimerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void timeWaitingForAProcessorDoesNotCount()
    {
        cpu_set_t before;
        QCOMPARE(::sched_getaffinity(0, sizeof before, &before), 0);
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &before)) {
                CPU_SET(cpu, &one);
                break;
            }
        }
        // The threads made below inherit the one processor.
        QCOMPARE(::sched_setaffinity(0, sizeof one, &one), 0);

        std::atomic<bool> stop = false;
        UnhinderedTimer timer;
        timer.start();
        std::vector<std::jthread> busy;
        // Before the threads are joined, and the processors given back, whatever ends the test.
        const auto release = qScopeGuard([&] {
            stop = true;
            busy.clear();
            ::sched_setaffinity(0, sizeof before, &before);
        });
        for (int i = 0; i < 2; ++i)
            busy.emplace_back([&stop] {
                while (!stop.load(std::memory_order_relaxed)) {
                }
            });
        qint64 unhindered = 0;
        while (timer.wallMs() < 600) {
            QTest::qSleep(10);
            unhindered = timer.elapsedMs();
        }
        const qint64 wall = timer.wallMs();
        // Each busy thread runs at most half the time and waits the rest (a busy machine keeps them
        // waiting longer, down to none of the time counted: at every moment one of them waits).
        QVERIFY2(unhindered < wall * 7 / 10, qPrintable(QStringLiteral("%1 of %2 ms counted").arg(unhindered).arg(wall)));
    }

    // A thread that sleeps does not wait for a processor: however busy the machine, the time slept
    // counts (what the thread waits for a processor each time it wakes does not).
    void timeAsleepCounts()
    {
        UnhinderedTimer timer;
        timer.start();
        int naps = 0;
        qint64 unhindered = 0;
        while (timer.wallMs() < 300) {
            QTest::qSleep(10);
            ++naps;
            unhindered = timer.elapsedMs();
        }
        QVERIFY2(unhindered >= naps * 10 / 2,
                 qPrintable(QStringLiteral("%1 ms counted of %2 naps of 10 ms").arg(unhindered).arg(naps)));
    }

    // A reading that itself waits for a processor (a busy machine can keep it a second) is taken off
    // the interval it falls in: the main thread that took it stood still only for the time it could
    // run. The readings come from a script here, each step of it the clock's advance while the
    // threads' counters are read and the waits they show then.
    void aWaitWhileTheCountersAreReadIsTakenOff()
    {
        qint64 wallNs = 0;
        qint64 mainWaitNs = 0;
        qint64 advanceDuringRead = 0;
        UnhinderedTimer timer({[&wallNs] { return wallNs; },
                               [&] {
                                   wallNs += advanceDuringRead;
                                   mainWaitNs += advanceDuringRead;
                                   return QHash<qint64, qint64>{{1, mainWaitNs}};
                               }});
        timer.start();
        wallNs += 10'000'000;
        QCOMPARE(timer.elapsedMs(), 10);
        wallNs += 10'000'000;
        advanceDuringRead = 1'000'000'000;
        QCOMPARE(timer.elapsedMs(), 20);
        advanceDuringRead = 0;
        wallNs += 10'000'000;
        QCOMPARE(timer.elapsedMs(), 30);
        QCOMPARE(timer.wallMs(), 1030);
    }

    // The system adds a thread's wait for a processor to its counter only when the thread runs again:
    // a second held back shows at once in the short interval after it, and all of it comes off.
    void aLongWaitReportedAtItsEndCountsWhole()
    {
        qint64 wallNs = 0;
        qint64 workerWaitNs = 0;
        UnhinderedTimer timer({[&wallNs] { return wallNs; }, [&] { return QHash<qint64, qint64>{{1, 0}, {2, workerWaitNs}}; }});
        timer.start();
        for (int reading = 0; reading < 10; ++reading) {
            wallNs += 100'000'000;
            timer.elapsedMs();
        }
        wallNs += 10'000'000;
        workerWaitNs = 1'000'000'000;
        QCOMPARE(timer.elapsedMs(), 10);
        // A counter that says more than the time since start() takes off no more than that.
        workerWaitNs += 5'000'000'000;
        wallNs += 10'000'000;
        QCOMPARE(timer.elapsedMs(), 0);
        wallNs += 30'000'000;
        QCOMPARE(timer.elapsedMs(), 30);
    }

    // A deadline reads the threads' counters (a file per thread) only when it could have passed: the
    // counted time never outgrows the wall clock, so not before the wall clock reaches the limit,
    // and then not before what was left at the last reading could be used up.
    void aDeadlineReadsTheCountersOnlyWhenItCouldHavePassed()
    {
        qint64 wallNs = 0;
        qint64 mainWaitNs = 0;
        int readings = 0;
        UnhinderedDeadline deadline(1000, UnhinderedTimer({[&wallNs] { return wallNs; },
                                                           [&] {
                                                               ++readings;
                                                               return QHash<qint64, qint64>{{1, mainWaitNs}};
                                                           }}));
        QCOMPARE(readings, 1);
        for (int turn = 0; turn < 100; ++turn) {
            wallNs += 10'000'000;
            QVERIFY(!deadline.hasPassed());
        }
        QCOMPARE(readings, 1);
        QCOMPARE(deadline.msUntilItCouldPass(), 1);
        // The main thread waited 400 ms for a processor: 600 ms counted at 1001 ms.
        wallNs += 1'000'000;
        mainWaitNs = 400'000'000;
        QVERIFY(!deadline.hasPassed());
        QCOMPARE(readings, 2);
        QCOMPARE(deadline.countedMs(), 601);
        QCOMPARE(deadline.msUntilItCouldPass(), 400);
        wallNs += 399'000'000;
        QVERIFY(!deadline.hasPassed());
        QCOMPARE(readings, 2);
        wallNs += 1'000'000;
        QVERIFY(deadline.hasPassed());
        QCOMPARE(readings, 3);
        QCOMPARE(deadline.countedMs(), 1001);
    }

    // However long the process is held back, a deadline passes at ten times its limit on the wall clock.
    void aDeadlinePassesAtTenTimesItsLimitOnTheWallClock()
    {
        qint64 wallNs = 0;
        UnhinderedDeadline deadline(100, UnhinderedTimer({[&wallNs] { return wallNs; },
                                                          [&wallNs] { return QHash<qint64, qint64>{{1, wallNs}}; }}));
        wallNs += 101'000'000;
        QVERIFY(!deadline.hasPassed());
        wallNs = 1000'000'000;
        QVERIFY(!deadline.hasPassed());
        QCOMPARE(deadline.msUntilItCouldPass(), 1);
        wallNs += 1'000'000;
        QVERIFY(deadline.hasPassed());
    }
};

QUILLMERE_TEST_MAIN(UnhinderedTimerTest)
#include "tst_unhindered_timer.moc"
