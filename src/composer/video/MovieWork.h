#pragma once

#include "core/WorkerPool.h"

#include <QFuture>
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>
#include <qcorofuture.h>
#include <qcorotask.h>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

// What the UI thread and a worker share while a movie is compressed or rendered: the worker reads
// `cancelled` between packets; `progress` (may be empty) is called on the worker's thread.
struct MovieWorkControl
{
    std::atomic<bool> cancelled{false};
    std::function<void(double)> progress;
};

// A progress callback for a worker thread that hands each fraction to `onProgress` on the thread of
// `receiver`, and drops it once `receiver` is gone.
std::function<void(double)> progressOnThreadOf(QObject *receiver, std::function<void(double)> onProgress);

// Kept in a namespace of its own: the picture cache has a helper of the same name and signature
// that lets a job's exception escape its worker, and two templates of one name are one function to
// the linker, which keeps either in a program that links both.
namespace ComposerWork {

// Runs `work` on the thread pool and resumes on the awaiting thread with its result, or rethrows
// its exception there. The UI thread never waits for the work, and no exception leaves the worker.
template<typename T>
QCoro::Task<T> runInBackground(std::function<T()> work)
{
    using Outcome = std::pair<std::optional<T>, std::exception_ptr>;
    QFuture<Outcome> future = QtConcurrent::run(&workerPool(), [job = std::move(work)]() -> Outcome {
        try {
            return {job(), nullptr};
        } catch (...) {
            return {std::nullopt, std::current_exception()};
        }
    });
    Outcome outcome = co_await future;
    if (outcome.second)
        std::rethrow_exception(outcome.second);
    co_return std::move(*outcome.first);
}

} // namespace ComposerWork
