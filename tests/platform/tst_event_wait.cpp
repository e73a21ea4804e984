#include "TestRunner.h"
#include "UnhinderedWait.h"

#include "testing/EventWait.h"
#include "testing/TaskProbe.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <qcorotimer.h>

#include <chrono>
#include <ctime>
#include <thread>

namespace {

// The processor time this thread has used.
qint64 eventWaitThreadCpuMs()
{
    timespec spent{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spent);
    return qint64(spent.tv_sec) * 1000 + spent.tv_nsec / 1'000'000;
}

QCoro::Task<> eventWaitNap(std::chrono::milliseconds length)
{
    co_await QCoro::sleepFor(length);
}

} // namespace

// A test that waits leaves the processor to what it waits for: its thread sleeps until an event
// comes or its deadline could have passed.
class EventWaitTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aWaitSleepsUntilItsEvent_data()
    {
        QTest::addColumn<bool>("forATask");
        QTest::newRow("a task's end") << true;
        QTest::newRow("a condition") << false;
    }

    void aWaitSleepsUntilItsEvent()
    {
        QFETCH(bool, forATask);
        constexpr int napMs = 2000;
        QElapsedTimer wall;
        wall.start();
        const qint64 cpuBefore = eventWaitThreadCpuMs();
        bool done = false;
        if (forATask) {
            TaskProbe<void> probe(eventWaitNap(std::chrono::milliseconds(napMs)));
            done = probe.waitDone(60'000);
        } else {
            bool rang = false;
            QTimer::singleShot(napMs, [&rang] { rang = true; });
            done = TestRunner::waitUnhindered([&rang] { return rang; }, 60'000);
        }
        const qint64 cpu = eventWaitThreadCpuMs() - cpuBefore;
        const qint64 waited = wall.elapsed();
        QVERIFY(done);
        // A coarse timer may ring up to 5 % early.
        QVERIFY2(waited >= napMs * 9 / 10, qPrintable(QStringLiteral("the wait ended after %1 ms").arg(waited)));
        // A spinning wait uses all the processor the machine gives it (nearly all of the wait when
        // idle, a sixth of it beside twenty busy threads on eight cores); a sleeping one a few
        // milliseconds.
        qInfo("waited %lld ms, of which %lld ms on a processor", waited, cpu);
        QVERIFY2(cpu * 10 < waited, qPrintable(QStringLiteral("%1 ms on a processor in a wait of %2 ms").arg(cpu).arg(waited)));
    }

    // What another thread queues to this one wakes the wait at once, not at its deadline.
    void aCallQueuedFromAnotherThreadWakesTheWait()
    {
        QObject receiver;
        bool arrived = false;
        QElapsedTimer wall;
        wall.start();
        std::jthread sender([&receiver, &arrived] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            QMetaObject::invokeMethod(&receiver, [&arrived] { arrived = true; }, Qt::QueuedConnection);
        });
        QVERIFY(serveEventsUntil([&arrived] { return arrived; }, 60'000));
        QVERIFY2(wall.elapsed() < 30'000, qPrintable(QStringLiteral("woken after %1 ms").arg(wall.elapsed())));
    }

    // What was handed to deleteLater() before or during the wait is deleted while it waits, as the
    // event loop the wait stands in for would have deleted it.
    void aWaitDeletesWhatWasLeftForDeletion()
    {
        QPointer<QObject> before = new QObject;
        before->deleteLater();
        QPointer<QObject> during = new QObject;
        QTimer::singleShot(50, during, [&during] { during->deleteLater(); });
        QVERIFY(serveEventsUntil([&before, &during] { return before.isNull() && during.isNull(); }, 60'000));
    }

    // A wait for what never comes ends once its time has passed, and not before.
    void aWaitForNothingEndsAtItsDeadline()
    {
        QElapsedTimer wall;
        wall.start();
        QVERIFY(!serveEventsUntil([] { return false; }, 300));
        QVERIFY(wall.elapsed() >= 300);
    }
};

QUILLMERE_TEST_MAIN(EventWaitTest)
#include "tst_event_wait.moc"
