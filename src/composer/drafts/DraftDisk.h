#pragma once

#include "core/TurnQueue.h"
#include "video/MovieWork.h"

#include <functional>

// The disk work of the composer's drafts (making a folder, writing a caption or a picture, reading a
// draft back, putting a movie in place, clearing) runs on a worker, one job at a time in the order
// it was asked for: a read finds every write asked before it, a clear takes every write asked
// before it along, and a draft read after a clear finds nothing of it. The UI thread never waits
// for it. Main thread; a job runs on a worker and must not touch what the main thread owns.
namespace DraftDisk {

namespace detail {
TurnQueue &turns();
// Jobs asked for and not ended yet.
int &jobs();
struct Counted
{
    Counted() { ++jobs(); }
    ~Counted() { --jobs(); }
    Counted(const Counted &) = delete;
    Counted &operator=(const Counted &) = delete;
};
} // namespace detail

// Runs `job` on a worker once every job asked before it has ended, and resumes on the main thread
// with its result (or rethrows its exception there).
template<typename T>
QCoro::Task<T> run(std::function<T()> job)
{
    const detail::Counted counted;
    TurnQueue::Turn turn = detail::turns().turn();
    auto waiting = turn.wait();
    co_await waiting;
    co_return co_await ComposerWork::runInBackground(std::move(job));
}

// No job is waiting or running.
bool idle();

} // namespace DraftDisk
