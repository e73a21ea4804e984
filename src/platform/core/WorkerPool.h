#pragma once

class QThreadPool;

// The pool the app's own background work runs on: file access, decoding, removals of large files,
// the splash's frames. Qt's global pool is left to Qt's painting: the raster engine cuts every large
// fill into parts on that pool and waits on the painting thread until each part is done, so a job of
// ours there (a file read on a busy disk) would hold up a frame behind it. The application's end
// waits for the work still running, as Qt does for its own pool.
QThreadPool &workerPool();

// Leaves Qt's global pool a single thread; called once at the start, before the first frame. The
// raster engine's wait for the parts of a fill (above) ends only when every thread that took a part
// has run: on a machine whose processors other work keeps busy, each extra helper is one more that
// must be given a processor first, and one that may be stopped while it holds the pool's lock: with
// eight helpers a swipe under load stalled the main thread for up to 1.5 s. One paints no slower at
// rest (docs/performance.md).
void keepQtsPoolToOneThread();
