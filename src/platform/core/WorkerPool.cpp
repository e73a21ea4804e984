#include "WorkerPool.h"

#include <QCoreApplication>
#include <QThreadPool>

QThreadPool &workerPool()
{
    // Never destroyed: a job may still be handed over while the process ends.
    static QThreadPool *const pool = [] {
        qAddPostRoutine([] { workerPool().waitForDone(); });
        return new QThreadPool;
    }();
    return *pool;
}

void keepQtsPoolToOneThread()
{
    QThreadPool::globalInstance()->setMaxThreadCount(1);
}
