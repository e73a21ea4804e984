#include "media/HandOverSlot.h"
#include "TestRunner.h"

#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

namespace {

// A value whose last copy, as it goes, says so and then waits until it is let go (as a decoded
// picture's memory waits for its decoder's pool lock): at most the given seconds.
class HeldRelease
{
public:
    struct Gate
    {
        QSemaphore entered;
        QSemaphore letGo;
        std::atomic<bool> finished = false;
    };

    HeldRelease(int id, std::shared_ptr<Gate> gate)
        : m_id(id), m_release(new int(id), [gate](int *value) {
              delete value;
              if (!gate)
                  return;
              gate->entered.release();
              gate->letGo.tryAcquire(1, 10'000);
              gate->finished = true;
          })
    {
    }

    int id() const { return m_id; }

private:
    int m_id;
    std::shared_ptr<int> m_release;
};

} // namespace

class HandOverSlotTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The taker is told once for a series of values put in before it takes, and takes the newest;
    // once taken, nothing waits, and the next value tells it again.
    void theNewestIsTaken()
    {
        HandOverSlot<int> slot;
        QVERIFY(!slot.take());
        QVERIFY(slot.put(1));
        QVERIFY(!slot.put(2));
        QVERIFY(!slot.put(3));
        QVERIFY(slot.waiting());
        QCOMPARE(slot.take(), std::optional<int>(3));
        QVERIFY(!slot.waiting());
        QVERIFY(!slot.take());
        QVERIFY(slot.put(4));
        QCOMPARE(slot.take(), std::optional<int>(4));
    }

    // A thread that puts a value in while the value it replaces takes long to go (its release waits
    // for something else) does not hold up the taker: it takes the new value while that release is
    // still under way, on the thread that put the new value in.
    void aSlowReleaseDoesNotHoldUpTheTaker()
    {
        HandOverSlot<HeldRelease> slot;
        auto gate = std::make_shared<HeldRelease::Gate>();
        slot.put(HeldRelease(1, gate));
        QThread *const main = QThread::currentThread();
        std::atomic<bool> releasedOnMain = false;
        std::unique_ptr<QThread> putter(QThread::create([&] {
            slot.put(HeldRelease(2, nullptr));
            releasedOnMain = QThread::currentThread() == main;
        }));
        putter->start();
        QVERIFY(gate->entered.tryAcquire(1, 10'000));
        const std::optional<HeldRelease> taken = slot.take();
        const bool releaseUnderWay = !gate->finished;
        gate->letGo.release();
        QVERIFY(putter->wait(10'000));
        QVERIFY(releaseUnderWay);
        QVERIFY(taken);
        QCOMPARE(taken->id(), 2);
        QVERIFY(!releasedOnMain);
    }

    // Values put in from one thread while another takes: each taken value is newer than the one
    // before, and the last one put in is taken in the end.
    void takesInOrderWhileAnotherThreadPuts()
    {
        HandOverSlot<int> slot;
        constexpr int count = 20'000;
        std::unique_ptr<QThread> putter(QThread::create([&slot] {
            for (int i = 1; i <= count; ++i)
                slot.put(i);
        }));
        putter->start();
        int last = 0;
        while (last < count) {
            if (const std::optional<int> value = slot.take()) {
                QVERIFY2(*value > last, qPrintable(QStringLiteral("%1 after %2").arg(*value).arg(last)));
                last = *value;
            } else if (putter->isFinished()) {
                break;
            } else {
                QThread::usleep(100);
            }
        }
        QVERIFY(putter->wait(10'000));
        if (const std::optional<int> value = slot.take())
            last = *value;
        QCOMPARE(last, count);
    }
};

QUILLMERE_TEST_GUILESS_MAIN(HandOverSlotTest)
#include "tst_hand_over_slot.moc"
