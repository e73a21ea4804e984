#include "TestRunner.h"
#include "core/WorkerPool.h"
#include "testing/HeldWorkers.h"

#include <QImage>
#include <QPainter>
#include <QSemaphore>
#include <QTest>

#include <thread>

// Qt's painting cuts a large fill into parts on Qt's global pool and waits until every part is
// done; the app's own background work runs on a pool of its own, so that a job of ours that takes
// long (a read from a busy disk) never holds up a frame.
class WorkerPoolTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aFillIsNotHeldUpByTheAppsWork()
    {
        keepQtsPoolToOneThread();
        HeldWorkers held;
        // Painted on a thread of its own: a fill that waits for a held pool must not hang the test.
        QSemaphore painted;
        std::thread painter([&painted] {
            QImage target(390, 844, QImage::Format_ARGB32_Premultiplied);
            target.fill(Qt::black);
            QPainter painter(&target);
            // Translucent and off the pixel grid, as a page in mid-swipe: the engine cuts it into parts.
            painter.fillRect(QRectF(0.5, 10.5, 380, 800), QColor(255, 255, 255, 100));
            painter.end();
            painted.release();
        });
        const bool done = painted.tryAcquire(1, 20'000);
        held.release();
        painter.join();
        QVERIFY2(done, "the fill waited for the app's held work");
    }
};

QUILLMERE_TEST_MAIN(WorkerPoolTest)
#include "tst_worker_pool.moc"
