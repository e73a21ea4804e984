#include "device/LatestStateWriter.h"
#include "TestRunner.h"

#include <QTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

// The writer that keeps the settings on disk: what was changed is saved, however the writes before
// it fared.
class LatestStateWriterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The app ends while a write fails and a later change waits: the later change is still tried,
    // and saved when the disk takes it.
    void theEndSavesAChangeMadeDuringAFailedWrite()
    {
        std::mutex mutex;
        std::condition_variable moved;
        int state = 0;
        std::vector<int> written;
        bool firstWriteBegun = false;
        bool firstWriteMayEnd = false;
        auto writer = std::make_unique<LatestStateWriter>(
            [&] {
                std::unique_lock lock(mutex);
                const int seen = state;
                if (written.empty() && !firstWriteBegun) {
                    firstWriteBegun = true;
                    moved.notify_all();
                    moved.wait(lock, [&] { return firstWriteMayEnd; });
                    written.push_back(-seen); // The disk refused it.
                    return false;
                }
                written.push_back(seen);
                return true;
            },
            0ms);

        {
            std::unique_lock lock(mutex);
            state = 1;
        }
        writer->changed();
        {
            std::unique_lock lock(mutex);
            moved.wait(lock, [&] { return firstWriteBegun; });
            state = 2;
        }
        writer->changed();
        // The app ends while the first write still runs; the write fails once the end has begun.
        std::thread ending([&] { writer.reset(); });
        std::this_thread::sleep_for(100ms);
        {
            std::unique_lock lock(mutex);
            firstWriteMayEnd = true;
        }
        moved.notify_all();
        ending.join();

        QCOMPARE(written, std::vector<int>({-1, 2}));
    }

    // A write that fails at the end with nothing newer is not tried forever.
    void aFailingWriteAtTheEndIsTriedOnce()
    {
        std::atomic<int> writes = 0;
        int writesBeforeTheEnd = 0;
        {
            LatestStateWriter writer(
                [&] {
                    ++writes;
                    return false;
                },
                0ms);
            writer.changed();
            QVERIFY(!writer.flush());
            writesBeforeTheEnd = writes;
        }
        QCOMPARE(writes.load(), writesBeforeTheEnd + 1);
    }
};

QUILLMERE_TEST_GUILESS_MAIN(LatestStateWriterTest)
#include "tst_latest_state_writer.moc"
