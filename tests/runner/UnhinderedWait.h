#pragma once

#include <QTest>

#include <functional>

namespace TestRunner {

// Serves the event loop, asleep between events, until `done()` holds, for at most `timeoutMs` of the
// time the process could run (serveEventsUntil()): what the process has to work for in real time (a
// movie's pictures, a stretched key) falls behind the wall clock on a busy machine, where a wait
// measured in wall time failed although nothing was wrong. However busy the machine, the wait ends
// at ten times its time on the wall clock. True when `done()` held in time.
bool waitUnhindered(const std::function<bool()> &done, int timeoutMs);

} // namespace TestRunner

// As QTRY_VERIFY2_WITH_TIMEOUT and QTRY_COMPARE_WITH_TIMEOUT, with the wait of waitUnhindered().
#define QUILLMERE_TRY_VERIFY2_UNHINDERED(expr, message, timeoutMs)              \
    do {                                                                        \
        if (!TestRunner::waitUnhindered([&] { return bool(expr); }, timeoutMs)) \
            QVERIFY2(expr, message);                                            \
    } while (false)

#define QUILLMERE_TRY_VERIFY_UNHINDERED(expr, timeoutMs) QUILLMERE_TRY_VERIFY2_UNHINDERED(expr, #expr, timeoutMs)

#define QUILLMERE_TRY_COMPARE_UNHINDERED(actual, expected, timeoutMs)                \
    do {                                                                             \
        TestRunner::waitUnhindered([&] { return (actual) == (expected); }, timeoutMs); \
        QCOMPARE(actual, expected);                                                  \
    } while (false)
