#include "UnhinderedWait.h"

#include "core/UnhinderedTimer.h"

namespace TestRunner {

bool waitUnhindered(const std::function<bool()> &done, int timeoutMs)
{
    UnhinderedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsedMs() > timeoutMs || timer.wallMs() > 10 * qint64(timeoutMs))
            return done();
        QTest::qWait(10);
    }
    return true;
}

} // namespace TestRunner
