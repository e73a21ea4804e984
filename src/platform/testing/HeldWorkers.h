#pragma once

#include "core/WorkerPool.h"

#include <QSemaphore>
#include <QThreadPool>

#include <memory>

// Keeps every thread of the worker pool busy until released (or destroyed), so that work queued
// meanwhile waits for certain: a test sees what the main thread does while a job has not run yet,
// however fast the job would be. Nothing the test awaits meanwhile may need the pool.
class HeldWorkers
{
public:
    HeldWorkers() : m_count(workerPool().maxThreadCount())
    {
        // The pool takes jobs in order: whatever comes after these waits until one of them ends.
        for (int held = 0; held < m_count; ++held)
            workerPool().start([release = m_release] { release->acquire(); });
    }
    ~HeldWorkers() { release(); }
    HeldWorkers(const HeldWorkers &) = delete;
    HeldWorkers &operator=(const HeldWorkers &) = delete;

    void release()
    {
        m_release->release(m_count);
        m_count = 0;
    }

private:
    // Shared with the held jobs: one may take its release after this object is gone.
    std::shared_ptr<QSemaphore> m_release = std::make_shared<QSemaphore>();
    int m_count;
};
