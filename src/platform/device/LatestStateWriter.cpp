#include "LatestStateWriter.h"

#include <utility>

LatestStateWriter::LatestStateWriter(Save save, std::chrono::milliseconds settle)
    : m_save(std::move(save)), m_settle(settle), m_thread([this] { run(); })
{
}

LatestStateWriter::~LatestStateWriter()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void LatestStateWriter::changed()
{
    {
        std::lock_guard lock(m_mutex);
        ++m_changes;
    }
    m_wake.notify_all();
}

bool LatestStateWriter::flush()
{
    std::unique_lock lock(m_mutex);
    const std::uint64_t wanted = m_changes;
    if (m_saved >= wanted)
        return true;
    // A write that already failed is tried once more for the caller.
    const std::uint64_t failuresBefore = m_failures;
    m_hurry = true;
    m_wake.notify_all();
    m_written.wait(lock, [&] { return m_saved >= wanted || (m_failures > failuresBefore && m_attempted >= wanted); });
    return m_saved >= wanted;
}

void LatestStateWriter::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        // A failed write is tried again only for a later change, a flush or the end.
        m_wake.wait(lock, [this] { return m_stopping || m_hurry || m_changes > m_attempted; });
        if (m_changes == m_saved && !m_stopping) {
            m_hurry = false;
            m_written.notify_all();
            continue;
        }
        if (m_changes == m_saved)
            return;
        // Let the burst that began with the first unsaved change end, unless someone waits for it.
        m_wake.wait_for(lock, m_settle, [this] { return m_stopping || m_hurry; });
        m_hurry = false;
        const std::uint64_t covered = m_changes;
        lock.unlock();
        const bool ok = m_save();
        lock.lock();
        m_attempted = covered;
        if (ok)
            m_saved = covered;
        else
            ++m_failures;
        m_written.notify_all();
        // At the end a failed write is not tried forever, but a change made while it ran was not
        // in it and is tried once.
        if (m_stopping && (m_saved == m_changes || m_attempted == m_changes))
            return;
    }
}
