#include "core/TerminationSignals.h"
#include "TestRunner.h"

#include <QSignalSpy>
#include <QTest>

#include <csignal>

// The signals that ask the process to end reach the event loop instead of ending it on the spot,
// once each; the handlers that were there before come back afterwards.
class TerminationSignalsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eachEndingSignalArrivesOnTheEventLoop_data()
    {
        QTest::addColumn<int>("number");
        QTest::newRow("SIGTERM (kill, a session's end)") << int(SIGTERM);
        QTest::newRow("SIGINT (ctrl+C)") << int(SIGINT);
        QTest::newRow("SIGHUP (the terminal closed)") << int(SIGHUP);
    }

    void eachEndingSignalArrivesOnTheEventLoop()
    {
        QFETCH(int, number);
        TerminationSignals endings;
        QSignalSpy arrived(&endings, &TerminationSignals::arrived);
        QCOMPARE(::raise(number), 0);
        // Not inside the handler: on the event loop.
        QCOMPARE(arrived.size(), 0);
        QTRY_COMPARE(arrived.size(), 1);
        QCOMPARE(arrived.first().first().toInt(), number);
        // Handled once: the next one would end the process.
        struct sigaction now {};
        QCOMPARE(::sigaction(number, nullptr, &now), 0);
        QVERIFY(now.sa_handler == SIG_DFL);
    }

    // A request that came while no event loop ran (the app still starting) is known without one, and
    // told once.
    void aSignalBeforeAnyEventLoopIsKnown()
    {
        TerminationSignals endings;
        QSignalSpy arrived(&endings, &TerminationSignals::arrived);
        QVERIFY(!endings.hasArrived());
        QCOMPARE(::raise(SIGTERM), 0);
        QVERIFY(endings.hasArrived());
        QCOMPARE(arrived.size(), 1);
        QCoreApplication::processEvents();
        QVERIFY(endings.hasArrived());
        QCOMPARE(arrived.size(), 1);
    }

    void theEarlierHandlersComeBack()
    {
        struct sigaction ignoring {};
        ignoring.sa_handler = SIG_IGN;
        sigemptyset(&ignoring.sa_mask);
        struct sigaction before {};
        QCOMPARE(::sigaction(SIGHUP, &ignoring, &before), 0);
        {
            TerminationSignals endings;
            struct sigaction during {};
            QCOMPARE(::sigaction(SIGHUP, nullptr, &during), 0);
            QVERIFY(during.sa_handler != SIG_IGN);
        }
        struct sigaction after {};
        QCOMPARE(::sigaction(SIGHUP, &before, &after), 0);
        QVERIFY(after.sa_handler == SIG_IGN);
    }
};

QUILLMERE_TEST_MAIN(TerminationSignalsTest)
#include "tst_termination_signals.moc"
