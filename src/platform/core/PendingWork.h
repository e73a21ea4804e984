#pragma once

// Lets the work still in flight end before the process does, while the application object and
// whatever the work reads are still there: call it after the event loop has returned and before the
// objects the work uses go.
//
// A coroutine awaiting a job of the worker pool (`runInBackground`, a QtConcurrent future) is
// resumed by a call the job queues to the main thread. When the process ends with such a job running
// or its call queued, the coroutine is never resumed: its frame is lost (a leak to the leak checker)
// and the job may be cut off mid-write. This waits for every job of the pool, serving the calls jobs
// make to the main thread meanwhile, delivers the queued resumptions and deletions, and goes on while
// they start more work. Timers do not fire here: work asleep on a clock stays asleep.
void finishPendingWork();

// Waits until the threads of the worker pool and of Qt's global pool, joined here, by
// finishPendingWork() or by the pool itself, have left the process. Qt's wait on a thread returns
// before the system has ended it, and a thread still leaving when the process ends breaks the leak
// checker's look at every thread (it ends the process with an error of its own). Threads of other
// pools may stay idle: the wait ends once none has left for half a second.
void waitUntilPooledThreadsLeft();

// The threads of Qt's pools that are still in the process (by their names, as the system keeps them).
int pooledThreadsInProcess();
