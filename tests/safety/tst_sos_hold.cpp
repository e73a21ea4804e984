/*
 * Drives a SosHoldController through press, elapsed time and release, and checks which of its two
 * signals comes out: tapped for a short touch, triggered for a full three-second hold. Time passes
 * when a test advances the fixture's p.clock by hand, so thresholds are probed to the millisecond
 * without real waiting. Spies are attached before the press so that no signal is missed. Haptic
 * feedback is read back from p.haptics as a list of request strings.
 */
#include "SosHoldController.h"
#include "TestRunner.h"

#include "EnglishPlatformTest.h"

#include "testing/RecordingHaptics.h"
#include "testing/TestClock.h"

#include <QSignalSpy>
#include <QTest>

namespace {

QString lightImpact()
{
    return QStringLiteral("impact:light");
}

QString warning()
{
    return QStringLiteral("notify:warning");
}

} // namespace

class SosHoldTest : public EnglishPlatformTest
{
    Q_OBJECT

private Q_SLOTS:
    void aShortPressIsATapAndALongerOneIsDropped_data()
    {
        // The casts in the rows matter: Qt Test requires a streamed value to have exactly its
        // column's type, and a plain int would not match qint64.
        QTest::addColumn<qint64>("heldMs");
        QTest::addColumn<bool>("tapped");
        QTest::newRow("released after 0.39 s: tap") << qint64(390) << true;
        QTest::newRow("released at once: tap") << qint64(0) << true;
        QTest::newRow("released after 0.4 s: dropped") << qint64(400) << false;
        QTest::newRow("released after 2.99 s: dropped") << qint64(2'990) << false;
    }

    void aShortPressIsATapAndALongerOneIsDropped()
    {
        QFETCH(qint64, heldMs);
        QFETCH(bool, tapped);
        SosHoldController hold;
        hold.setEnabled(true);
        QSignalSpy taps(&hold, &SosHoldController::tapped);
        QSignalSpy triggers(&hold, &SosHoldController::triggered);
        hold.press();
        // The tap limit is exclusive: 390 ms still taps, exactly 400 ms gives neither signal.
        p.clock->advance(heldMs);
        hold.release();
        QCOMPARE(taps.size(), tapped ? 1 : 0);
        QCOMPARE(triggers.size(), 0);
        QCOMPARE(hold.progress(), 0.0);
        QCOMPARE(hold.label(), QStringLiteral("Hold"));
    }

    void aThreeSecondHoldTriggersOnceWhileTheFingerIsDown()
    {
        SosHoldController hold;
        hold.setEnabled(true);
        QSignalSpy taps(&hold, &SosHoldController::tapped);
        QSignalSpy triggers(&hold, &SosHoldController::triggered);
        hold.press();
        QCOMPARE(p.haptics->requests(), QStringList{lightImpact()});
        // One millisecond short of three seconds must not trigger. The next 20 ms reach 3019 ms,
        // which leaves room for a timer step that does not land on exactly 3000.
        p.clock->advance(2'999);
        QCOMPARE(triggers.size(), 0);
        QVERIFY(hold.progress() > 0.99);
        p.clock->advance(20);
        QCOMPARE(triggers.size(), 1);
        QCOMPARE(hold.progress(), 0.0);
        QCOMPARE(p.haptics->requests(), (QStringList{lightImpact(), warning()}));
        // Holding on for another 5 s and then lifting the finger must add neither a second trigger
        // nor a tap.
        p.clock->advance(5'000);
        hold.release();
        QCOMPARE(triggers.size(), 1);
        QCOMPARE(taps.size(), 0);
    }

    void theLabelCountsDownTheWholeSecondsLeft_data()
    {
        QTest::addColumn<qint64>("heldMs");
        QTest::addColumn<QString>("label");
        // Seconds left are rounded up: 992 ms held leaves 2008 ms and shows 3, while 1008 ms
        // leaves 1992 ms and shows 2.
        QTest::newRow("first step") << qint64(16) << QStringLiteral("3 s");
        QTest::newRow("just before a third") << qint64(992) << QStringLiteral("3 s");
        QTest::newRow("past a third") << qint64(1'008) << QStringLiteral("2 s");
        QTest::newRow("past two thirds") << qint64(2'016) << QStringLiteral("1 s");
    }

    void theLabelCountsDownTheWholeSecondsLeft()
    {
        QFETCH(qint64, heldMs);
        QFETCH(QString, label);
        SosHoldController hold;
        hold.setEnabled(true);
        QCOMPARE(hold.label(), QStringLiteral("Hold"));
        hold.press();
        p.clock->advance(heldMs);
        QCOMPARE(hold.label(), label);
        hold.release();
    }

    void aDisabledButtonIgnoresTouchesAndItsAction()
    {
        // No setEnabled call here: the test relies on a new controller starting out disabled.
        SosHoldController hold;
        QSignalSpy taps(&hold, &SosHoldController::tapped);
        QSignalSpy triggers(&hold, &SosHoldController::triggered);
        hold.press();
        p.clock->advance(3'500);
        hold.release();
        hold.activate();
        QCOMPARE(taps.size(), 0);
        QCOMPARE(triggers.size(), 0);
        QCOMPARE(p.haptics->requests().size(), 0);
        hold.setEnabled(true);
        // Once enabled, activate taps by itself, without press or release.
        hold.activate();
        QCOMPARE(taps.size(), 1);
    }

    void theLabelIsGermanOnAGermanDevice()
    {
        p.setLanguage(QStringLiteral("de"));
        SosHoldController hold;
        QCOMPARE(hold.label(), QStringLiteral("Halten"));
    }
};

QUILLMERE_TEST_GUILESS_MAIN(SosHoldTest)
#include "tst_sos_hold.moc"
