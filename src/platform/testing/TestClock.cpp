/*
 * Simulates time for tests with a queue that is indexed twice, by due key and by id. Scheduling
 * adds to both indexes; advancing takes the earliest due key, moves the uptime to it and runs the
 * callback there. The queue is shared, so a handle can outlive the clock and an advance can
 * outlive its owner. Wall time is an offset added to the uptime, so both move together while time
 * advances.
 */
#include "TestClock.h"

#include <algorithm>
#include <atomic>
#include <utility>

struct TestClock::Queue
{
    using Key = std::pair<qint64, quint64>; // due uptime, scheduling order

    struct Entry
    {
        std::function<void()> callback;
        qint64 interval = 0; // 0 for a one-shot callback
        Key key;
    };

    // Atomic, so that another thread may read the time while a test advances it.
    std::atomic<qint64> wallOffset = 0; // wall time minus uptime
    std::atomic<qint64> uptime = 0;
    quint64 nextOrder = 0;
    quint64 nextId = 1;
    std::map<Key, quint64> due;      // what runs next, in order
    // An id here has its current key in `due` as well; the two maps are changed together.
    std::map<quint64, Entry> entries; // by stable id

    quint64 add(qint64 delay, std::function<void()> callback, qint64 interval)
    {
        const quint64 id = nextId++;
        // The rising order number keeps keys unique, so two callbacks due at the same uptime don't
        // displace each other in `due`.
        Entry entry{std::move(callback), interval, {uptime + delay, nextOrder++}};
        due.emplace(entry.key, id);
        entries.emplace(id, std::move(entry));
        return id;
    }

    // An id whose one-shot callback has already run is no longer found, so removing it late or
    // twice does nothing.
    void remove(quint64 id)
    {
        auto found = entries.find(id);
        if (found == entries.end())
            return;
        due.erase(found->second.key);
        entries.erase(found);
    }
};

TestClock::TestClock(qint64 startWallMs) : m_queue(std::make_shared<Queue>())
{
    m_queue->wallOffset = startWallMs;
}

TestClock::~TestClock() = default;

qint64 TestClock::nowMs() const
{
    return m_queue->wallOffset + m_queue->uptime;
}

qint64 TestClock::uptimeMs() const
{
    return m_queue->uptime;
}

namespace {

// The handle holds the queue weakly: once the clock is gone, cancelling does nothing.
TimerHandle handleFor(const std::shared_ptr<TestClock::Queue> &queue, quint64 id)
{
    std::weak_ptr<TestClock::Queue> weak = queue;
    return TimerHandle([weak, id] {
        if (auto strong = weak.lock())
            strong->remove(id);
    });
}

} // namespace

TimerHandle TestClock::schedule(qint64 delayMs, std::function<void()> callback)
{
    return handleFor(m_queue, m_queue->add(std::max<qint64>(delayMs, 0), std::move(callback), 0));
}

TimerHandle TestClock::repeat(qint64 intervalMs, std::function<void()> tick)
{
    // At least 1, because an interval of 0 marks a one-shot entry.
    const qint64 interval = std::max<qint64>(intervalMs, 1);
    return handleFor(m_queue, m_queue->add(interval, std::move(tick), interval));
}

void TestClock::advance(qint64 ms)
{
    // Keep the queue alive even if a callback destroys this clock's owner mid-advance.
    auto queue = m_queue;
    // A negative step counts as 0, which still runs what is due right now.
    const qint64 target = queue->uptime + std::max<qint64>(ms, 0);
    while (!queue->due.empty() && queue->due.begin()->first.first <= target) {
        const auto [key, id] = *queue->due.begin();
        queue->due.erase(queue->due.begin());
        queue->uptime = key.first;
        auto &entry = queue->entries.at(id);
        std::function<void()> callback;
        if (entry.interval > 0) {
            // Re-armed before the tick runs, so that the tick can cancel its own repetition. With
            // an interval of 1000 from uptime 0, advance(2500) ticks at 1000 and 2000, leaves 3000
            // as the next key and ends at 2500.
            entry.key = {key.first + entry.interval, queue->nextOrder++};
            queue->due.emplace(entry.key, id);
            callback = entry.callback; // the entry may be removed while the tick runs
        } else {
            callback = std::move(entry.callback);
            queue->entries.erase(id);
        }
        callback();
    }
    queue->uptime = target;
}

void TestClock::setWallTime(qint64 wallMs)
{
    // At uptime 5000, setting 100000 stores an offset of 95000, so nowMs() gives 100000 and counts
    // on from there.
    m_queue->wallOffset = wallMs - m_queue->uptime;
}

int TestClock::pendingCount() const
{
    return static_cast<int>(m_queue->entries.size());
}
