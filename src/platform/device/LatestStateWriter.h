#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

// Saves the latest state of an in-memory store on a thread of its own, so that the thread that
// changes the state never waits for the disk. The owner changes its state, then calls changed();
// `save` runs on the writer's thread, takes the state as it is by then and writes it whole. Changes
// made within `settle` of the first unsaved one are saved together: a burst of changes is one write,
// and a crash loses at most the changes of the last `settle` and of the write under way.
//
// `save` must take the owner's state under the owner's own lock; it returns false when the write
// failed, and the state counts as unsaved until a later change is saved.
class LatestStateWriter
{
public:
    using Save = std::function<bool()>;

    LatestStateWriter(Save save, std::chrono::milliseconds settle);
    // Saves what is unsaved (at once, without waiting out `settle`), then ends the thread.
    ~LatestStateWriter();
    LatestStateWriter(const LatestStateWriter &) = delete;
    LatestStateWriter &operator=(const LatestStateWriter &) = delete;

    // The state changed; it is saved within `settle` and the time a write takes.
    void changed();
    // Returns once every change made before the call was written (true), or a write of it failed
    // (false). Waits out no `settle`.
    bool flush();

private:
    void run();

    Save m_save;
    const std::chrono::milliseconds m_settle;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_written;
    // Changes are counted; a save that began after change n saves every change up to n.
    std::uint64_t m_changes = 0;
    std::uint64_t m_saved = 0;
    // The change count that the last write covered, whether or not it succeeded, and how many
    // writes failed so far.
    std::uint64_t m_attempted = 0;
    std::uint64_t m_failures = 0;
    bool m_hurry = false;
    bool m_stopping = false;
    std::thread m_thread;
};
