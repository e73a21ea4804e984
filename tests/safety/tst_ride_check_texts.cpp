/*
 * Checks the wording that RideCheckTexts makes out of a ride check. Most tests fill a RideCheck by
 * hand, turn it into a map with toVariantMap() and pass that map on, so the keys of the map and
 * the functions that read them are tested together. Check lines come back as maps with a text and
 * a "met" flag. Texts are compared whole, in English and, where the decimal separator matters, in
 * German too.
 */
#include "RideCheckTexts.h"
#include "TestRunner.h"

#include "engine/RideCheck.h"

#include "EnglishPlatformTest.h"

#include <QTest>

namespace {

// Sets just the fall detection flag. The tests add the values they are about, and what they leave
// alone keeps its default.
RideCheck check(bool fallActive)
{
    RideCheck c;
    c.fallActive = fallActive;
    return c;
}

QStringList texts(const QVariantList &lines)
{
    QStringList result;
    // Appends "+" to a line that is met and "-" to one that is not, so a single list comparison
    // covers wording, state and order.
    for (const QVariant &line : lines)
        result.append(line.toMap().value(QStringLiteral("text")).toString() + (line.toMap().value(QStringLiteral("met")).toBool() ? "+" : "-"));
    return result;
}

} // namespace

class RideCheckTextsTest : public EnglishPlatformTest
{
    Q_OBJECT

private Q_SLOTS:
    void theGpsTextShowsSpeedAndAccuracy_data()
    {
        QTest::addColumn<QVariant>("speed");
        QTest::addColumn<QVariant>("accuracy");
        QTest::addColumn<QString>("text");
        // Speed and accuracy are shown without decimals, 23.4 as 23. An invalid QVariant in the
        // rows below stands for a value that was not measured.
        QTest::newRow("both") << QVariant(23.4) << QVariant(5.0) << QStringLiteral("23 km/h · ±5 m");
        QTest::newRow("no fresh fix, accuracy known") << QVariant() << QVariant(12.0) << QStringLiteral("no speed · ±12 m");
        QTest::newRow("nothing") << QVariant() << QVariant() << QStringLiteral("no speed");
    }

    void theGpsTextShowsSpeedAndAccuracy()
    {
        QFETCH(QVariant, speed);
        QFETCH(QVariant, accuracy);
        QFETCH(QString, text);
        RideCheck c = check(true);
        if (speed.isValid())
            c.speedKmh = speed.toDouble();
        if (accuracy.isValid())
            c.accuracyMeters = accuracy.toDouble();
        QCOMPARE(RideCheckTexts::gpsText(c.toVariantMap()), text);
    }

    void anImpactUnderExaminationShowsItsFourLines()
    {
        RideCheck c = check(true);
        c.diagnostics.impactDetected = true;
        c.diagnostics.impactPeakG = 4.25;
        c.diagnostics.stoppedAfterImpact = true;
        // 41 seconds are more than the 30 asked for, and the line stops counting there: it reads
        // 30 / 30 s.
        c.diagnostics.stillSeconds = 41;
        const QVariantMap map = c.toVariantMap();
        QVERIFY(RideCheckTexts::checking(map));
        QVERIFY(RideCheckTexts::rideLine(map).value(QStringLiteral("met")).toBool());
        QCOMPARE(texts(RideCheckTexts::checkLines(map)),
                 (QStringList{QStringLiteral("Impact · 4.2 g+"), QStringLiteral("Stop after impact+"), QStringLiteral("Stillness 30 / 30 s+"),
                              QStringLiteral("Orientation ≥ 30° or impact ≥ 6 g-")}));
        // The impact of 4.25 g is under 6 g, so the orientation alone has to meet the line: 35.4°
        // passes 30° and is shown as 35°.
        c.diagnostics.orientationChangeDegrees = 35.4;
        QCOMPARE(texts(RideCheckTexts::checkLines(c.toVariantMap())).last(), QStringLiteral("Orientation ≥ 30° or impact ≥ 6 g · 35°+"));
        c.diagnostics.orientationChangeDegrees.reset();
        // Exactly 6 g is enough without an orientation value, and the line then shows no measured
        // angle.
        c.diagnostics.impactPeakG = 6;
        QCOMPARE(texts(RideCheckTexts::checkLines(c.toVariantMap())).last(), QStringLiteral("Orientation ≥ 30° or impact ≥ 6 g+"));
    }

    void aReportedFallShowsTheAllClearAgain()
    {
        RideCheck c = check(true);
        c.diagnostics.impactDetected = true;
        // The reported flag outweighs the impact: checking() is false although impactDetected is
        // still true.
        c.diagnostics.alreadyReported = true;
        c.diagnostics.sessionPeakG = 1.44;
        QVERIFY(!RideCheckTexts::checking(c.toVariantMap()));
        QCOMPARE(RideCheckTexts::allClearText(c.toVariantMap()), QStringLiteral("All clear – the ride is being monitored. Peak so far 1.4 g"));
    }

    // German writes its decimal comma also in the measured values, as in the thresholds beside them;
    // whole numbers stay as they are.
    void germanNumbersTakeTheDecimalComma_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("allClear");
        QTest::addColumn<QString>("impactLine");
        QTest::addColumn<QString>("gps");
        QTest::newRow("de") << QStringLiteral("de")
                            << QStringLiteral("Alles unauffällig – die Fahrt wird überwacht. Spitze bisher 0,0 g")
                            << QStringLiteral("Aufprall · 4,2 g") << QStringLiteral("23 km/h · ±5 m");
        QTest::newRow("en") << QStringLiteral("en")
                            << QStringLiteral("All clear – the ride is being monitored. Peak so far 0.0 g")
                            << QStringLiteral("Impact · 4.2 g") << QStringLiteral("23 km/h · ±5 m");
    }

    void germanNumbersTakeTheDecimalComma()
    {
        QFETCH(QString, language);
        QFETCH(QString, allClear);
        QFETCH(QString, impactLine);
        QFETCH(QString, gps);
        p.setLanguage(language);
        RideCheck c = check(true);
        // 0.04 is shown as 0.0 and 4.24 as 4.2, so even a value that rounds to zero keeps its
        // decimal place and, in German, its comma.
        c.diagnostics.sessionPeakG = 0.04;
        c.diagnostics.impactPeakG = 4.24;
        QCOMPARE(RideCheckTexts::allClearText(c.toVariantMap()), allClear);
        QCOMPARE(RideCheckTexts::checkLines(c.toVariantMap()).at(0).toMap().value(QStringLiteral("text")).toString(), impactLine);
        // gpsText() gets by with these two keys. Neither value is shown with decimals, so the
        // German and the English text are the same.
        const QVariantMap fix{{QStringLiteral("speedKmh"), 23.4}, {QStringLiteral("accuracyMeters"), 5.0}};
        QCOMPARE(RideCheckTexts::gpsText(fix), gps);
    }

    void theReasonSaysWhyFallDetectionIsOff_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<QString>("text");
        QTest::newRow("no sensor") << int(RideCheck::Reason::noSensor) << QStringLiteral("Fall detection off for this ride: no motion sensor.");
        QTest::newRow("opt-in off") << int(RideCheck::Reason::optInOff)
                                    << QStringLiteral("Fall detection off for this ride: “Allow fall detection” is off.");
        QTest::newRow("globally off") << int(RideCheck::Reason::globallyOff)
                                      << QStringLiteral("Fall detection off for this ride: automatic detection is not yet enabled in SOS administration.");
        // For -1 the test leaves the reason unset, and the text falls back on the one for
        // "globally off".
        QTest::newRow("no reason") << -1
                                   << QStringLiteral("Fall detection off for this ride: automatic detection is not yet enabled in SOS administration.");
    }

    void theReasonSaysWhyFallDetectionIsOff()
    {
        QFETCH(int, reason);
        QFETCH(QString, text);
        RideCheck c = check(false);
        if (reason >= 0)
            c.reason = RideCheck::Reason(reason);
        QCOMPARE(RideCheckTexts::reasonText(c.toVariantMap()), text);
    }
};

QUILLMERE_TEST_GUILESS_MAIN(RideCheckTextsTest)
#include "tst_ride_check_texts.moc"
