#include "core/FirstFrameGate.h"
#include "device/QtNetworkPath.h"
#include "TestRunner.h"

#include <QNetworkInformation>
#include <QTest>

#include <memory>

// Work held back until the app's first frame: it waits while the gate is shut, runs once when it
// opens (or by itself when no frame comes), and never for a context that is gone.
class FirstFrameGateTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void workWaitsForTheFrameThenRunsOnce()
    {
        FirstFrameGate gate(60'000);
        QObject context;
        int runs = 0;
        gate.whenOpen(&context, [&runs] { ++runs; });
        QCoreApplication::processEvents();
        QCOMPARE(runs, 0);

        gate.open();
        // Not inside the frame's own signal: on the next turn of the event loop.
        QCOMPARE(runs, 0);
        QTRY_COMPARE(runs, 1);
        gate.open();
        QCoreApplication::processEvents();
        QCOMPARE(runs, 1);
    }

    void workAskedForAfterTheFrameRunsOnTheNextTurn()
    {
        FirstFrameGate gate(60'000);
        gate.open();
        QObject context;
        int runs = 0;
        gate.whenOpen(&context, [&runs] { ++runs; });
        QCOMPARE(runs, 0);
        QTRY_COMPARE(runs, 1);
    }

    void withoutAFrameTheGateOpensByItself()
    {
        FirstFrameGate gate(20);
        QObject context;
        bool ran = false;
        gate.whenOpen(&context, [&ran] { ran = true; });
        QTRY_VERIFY(ran);
        QVERIFY(gate.isOpen());
    }

    void workOfAContextThatIsGoneIsDropped()
    {
        FirstFrameGate gate(60'000);
        auto context = std::make_unique<QObject>();
        bool ran = false;
        gate.whenOpen(context.get(), [&ran] { ran = true; });
        context.reset();
        gate.open();
        QTest::qWait(20);
        QVERIFY(!ran);
    }

    // The network-state backend waits for the frame; until it reports, callers are told the path
    // is there, as they were before it loaded at all.
    void networkPathAnswersBeforeItsBackendLoads()
    {
        FirstFrameGate gate(60'000);
        QtNetworkPath path(gate);
        QCoreApplication::processEvents();
        QVERIFY(path.isSatisfied());
        QVERIFY(!QNetworkInformation::instance());
        if (QNetworkInformation::availableBackends().isEmpty())
            QSKIP("no network-state backend on this machine");
        gate.open();
        QTRY_VERIFY(QNetworkInformation::instance());
    }
};

QUILLMERE_TEST_GUILESS_MAIN(FirstFrameGateTest)
#include "tst_first_frame_gate.moc"
