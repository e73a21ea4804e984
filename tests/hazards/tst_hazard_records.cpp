// Hazard records without a backend: the two parsing rules, the category labels, the location
// record, and the standing-still gate's arithmetic.
#include "TestRunner.h"

#include "model/HazardGate.h"
#include "model/HazardPin.h"

#include "Platform.h"
#include "sensors/LocationRecord.h"
#include "testing/TestPlatform.h"

#include <QTest>

namespace {

// Builds a fix at a constant longitude, so two fixes differ in place by latitude alone and their
// distance follows directly from the degrees between them. Speed and accuracy are passed through
// as given, negative or NaN included.
LocationFix gateFix(double speed, double accuracy, qint64 timestampMs, double latitude = 52.5)
{
    LocationFix fix;
    fix.latitude = latitude;
    fix.longitude = 13.4;
    fix.horizontalAccuracy = accuracy;
    fix.speed = speed;
    fix.timestampMs = timestampMs;
    return fix;
}

// Metres per degree of latitude on the mean Earth sphere that distanceTo() uses.
constexpr double recordMetresPerDegree = 6371008.8 * 3.14159265358979323846 / 180.0;

} // namespace

// Feeds hand-made values straight into the record functions and HazardGate; nothing is fetched and
// no location service is asked. Parsing is checked once for the reports around the rider and once
// for the rider's own, which keep and drop different rows. The gate is checked in its steps:
// isUsable() for a single fix, fromTwoFixes() for a speed, verdict() for the decision.
class HazardRecordsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs init() and cleanup() around every data row, so a language set by one row of
    // labels() does not reach the next.
    void init() { TestPlatform::install(); }
    void cleanup() { Platform::uninstall(); }

    void mapReportParsing()
    {
        // Six entries, of which the first, second and last have two numeric coordinates and so
        // give a pin. The other three lack a longitude, carry coordinates as text or are no
        // dictionary, and are dropped.
        const QVariantMap answer{{QStringLiteral("reports"), QVariantList{
            QVariantMap{{QStringLiteral("id"), QStringLiteral("a")}, {QStringLiteral("category"), QStringLiteral("FIRE")},
                        {QStringLiteral("latitude"), 52}, {QStringLiteral("longitude"), 13.5},
                        {QStringLiteral("distanceMeters"), 1234.5}, {QStringLiteral("createdAt"), qint64(1'700'000'000'000)},
                        {QStringLiteral("confirmations"), 3}},
            QVariantMap{{QStringLiteral("latitude"), 52.1}, {QStringLiteral("longitude"), 13.1}},
            QVariantMap{{QStringLiteral("id"), QStringLiteral("no-longitude")}, {QStringLiteral("latitude"), 52.1}},
            QVariantMap{{QStringLiteral("id"), QStringLiteral("text-coordinates")}, {QStringLiteral("latitude"), QStringLiteral("52")},
                        {QStringLiteral("longitude"), QStringLiteral("13")}},
            QStringLiteral("not a dictionary"),
            QVariantMap{{QStringLiteral("id"), 7}, {QStringLiteral("latitude"), 1.0}, {QStringLiteral("longitude"), 2.0},
                        {QStringLiteral("text"), 5}, {QStringLiteral("confirmations"), QStringLiteral("4")}}}}};
        // The second argument selects the rule: false for reports on the map, where a row needs
        // both coordinates, true for the rider's own, where it needs an id.
        const QList<HazardPin> pins = HazardPin::listFromAnswer(answer, false);
        QCOMPARE(pins.size(), 3);
        QCOMPARE(pins[0].id, QStringLiteral("a"));
        QCOMPARE(pins[0].category, QStringLiteral("FIRE"));
        QCOMPARE(pins[0].latitude, 52.0);
        QCOMPARE(pins[0].distanceMeters, 1234.5);
        QCOMPARE(pins[0].createdAt, 1'700'000'000'000.0);
        QCOMPARE(pins[0].confirmations, 3);
        QVERIFY(pins[0].hasLocation);
        // A missing id becomes a fresh random one, so the row stays.
        QVERIFY(!pins[1].id.isEmpty());
        // A report without a count stands for one confirmation, not none.
        QCOMPARE(pins[1].confirmations, 1);
        QCOMPARE(pins[1].category, QString());
        // Mistyped fields take their defaults: a number is no id, no text, and text is no count.
        QVERIFY(pins[2].id != QStringLiteral("7"));
        QCOMPARE(pins[2].text, QString());
        QCOMPARE(pins[2].confirmations, 1);
        // Parsing the same answer again draws another id, so an id made up here cannot be used to
        // recognise a row after a reload.
        QVERIFY(HazardPin::listFromAnswer(answer, false)[1].id != pins[1].id);
    }

    void ownReportParsing()
    {
        // The third row has both coordinates but no id and is dropped; the second has an id but
        // one coordinate and stays. This is the reverse of the map rule, and three rows give two
        // pins.
        const QVariantMap answer{{QStringLiteral("reports"), QVariantList{
            QVariantMap{{QStringLiteral("id"), QStringLiteral("with")}, {QStringLiteral("latitude"), 52.0}, {QStringLiteral("longitude"), 13.0},
                        {QStringLiteral("distanceMeters"), 99.0}, {QStringLiteral("text"), QStringLiteral("Ölspur")}},
            QVariantMap{{QStringLiteral("id"), QStringLiteral("without")}, {QStringLiteral("latitude"), 52.0}},
            QVariantMap{{QStringLiteral("latitude"), 52.0}, {QStringLiteral("longitude"), 13.0}}}}};
        const QList<HazardPin> pins = HazardPin::listFromAnswer(answer, true);
        QCOMPARE(pins.size(), 2);
        QVERIFY(pins[0].hasLocation);
        // The 99 in the answer is not taken over; own reports carry no distance.
        QCOMPARE(pins[0].distanceMeters, 0.0);
        QCOMPARE(pins[0].text, QStringLiteral("Ölspur"));
        // The coordinate that is there is kept; the missing one reads 0.
        QVERIFY(!pins[1].hasLocation);
        QCOMPARE(pins[1].latitude, 52.0);
        QCOMPARE(pins[1].longitude, 0.0);
    }

    void malformedAnswersGiveEmptyLists_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::newRow("no dictionary") << QVariant(QStringLiteral("reports"));
        QTest::newRow("no reports key") << QVariant(QVariantMap{});
        QTest::newRow("reports is a dictionary") << QVariant(QVariantMap{{QStringLiteral("reports"), QVariantMap{}}});
        QTest::newRow("reports is null") << QVariant(QVariantMap{{QStringLiteral("reports"), QVariant()}});
    }

    void malformedAnswersGiveEmptyLists()
    {
        QFETCH(QVariant, answer);
        QVERIFY(HazardPin::listFromAnswer(answer, false).isEmpty());
        QVERIFY(HazardPin::listFromAnswer(answer, true).isEmpty());
    }

    void labels_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("accident de") << "de" << "ACCIDENT" << "Unfall" << "car.side";
        QTest::newRow("road closed de") << "de" << "ROAD_CLOSED" << "Straße gesperrt" << "nosign";
        QTest::newRow("fire en") << "en" << "FIRE" << "Fire brigade" << "flame";
        QTest::newRow("tow en") << "en" << "TOW" << "Tow truck" << "truck.box";
        // The lookup does not fold case, so this ends like an unknown code: the code itself as the
        // label and the triangle as the symbol.
        QTest::newRow("codes are case-sensitive") << "en" << "fire" << "fire" << "exclamationmark.triangle";
        QTest::newRow("an unknown code is shown as it is") << "de" << "LANDSLIDE" << "LANDSLIDE" << "exclamationmark.triangle";
        QTest::newRow("empty stays empty") << "de" << "" << "" << "exclamationmark.triangle";
    }

    void labels()
    {
        QFETCH(QString, language);
        QFETCH(QString, code);
        QFETCH(QString, label);
        QFETCH(QString, symbol);
        TestPlatform::install().setLanguage(language);
        QCOMPARE(hazardLabel(code), label);
        QCOMPARE(hazardSymbol(code), symbol);
    }

    void locationRecord_data()
    {
        QTest::addColumn<double>("accuracy");
        QTest::addColumn<double>("sent");
        // A negative accuracy marks an invalid fix, and the record replaces it by 0 rather than
        // sending the mark.
        QTest::newRow("invalid accuracy goes out as 0") << -1.0 << 0.0;
        QTest::newRow("a valid accuracy goes out as it is") << 12.5 << 12.5;
        QTest::newRow("200 m stays") << 200.0 << 200.0;
        QTest::newRow("350 m is capped at 200") << 350.0 << 200.0;
    }

    void locationRecord()
    {
        QFETCH(double, accuracy);
        QFETCH(double, sent);
        const LocationFix fix = gateFix(0, accuracy, 1'700'000'000'123);
        // The leading :: is needed, since inside the class the plain name means this test slot and
        // would hide the free function.
        const QVariantMap record = ::locationRecord(fix);
        QCOMPARE(record.size(), 4);
        QCOMPARE(record.value(QStringLiteral("latitude")).toDouble(), 52.5);
        QCOMPARE(record.value(QStringLiteral("longitude")).toDouble(), 13.4);
        QCOMPARE(record.value(QStringLiteral("accuracy")).toDouble(), sent);
        QCOMPARE(record.value(QStringLiteral("capturedAt")).typeId(), int(QMetaType::Double));
        QCOMPARE(record.value(QStringLiteral("capturedAt")).toDouble(), 1'700'000'000'123.0);
    }

    void twoFixSpeed_data()
    {
        QTest::addColumn<double>("secondSpeed");
        QTest::addColumn<qint64>("gapMs");
        QTest::addColumn<double>("metres");
        QTest::addColumn<double>("speed");
        // 100 m in 3 s would be about 33 m/s, so 1.2 can only come from the fix itself.
        QTest::newRow("the second fix's own speed wins") << 1.2 << qint64(3000) << 100.0 << 1.2;
        QTest::newRow("10 m in 4 s is 2.5 m/s") << -1.0 << qint64(4000) << 10.0 << 2.5;
        QTest::newRow("0.5 s apart gives no speed") << -1.0 << qint64(500) << 1.0 << -1.0;
        // 3 m in 0.6 s gives 5 m/s. Together with the row above, the shortest gap that counts lies
        // over 0.5 s and at most at 0.6 s.
        QTest::newRow("0.6 s apart gives a speed") << -1.0 << qint64(600) << 3.0 << 5.0;
        QTest::newRow("a stale second fix (older than the first) gives no speed") << -1.0 << qint64(-3000) << 10.0 << -1.0;
    }

    void twoFixSpeed()
    {
        QFETCH(double, secondSpeed);
        QFETCH(qint64, gapMs);
        QFETCH(double, metres);
        QFETCH(double, speed);
        const LocationFix first = gateFix(-1, 5, 10'000);
        // The wanted distance becomes a step in latitude: 10 m is about 0.00009 degrees, at
        // roughly 111195 m per degree.
        const LocationFix second = gateFix(secondSpeed, 5, 10'000 + gapMs, 52.5 + metres / recordMetresPerDegree);
        const HazardGate::Measurement measured = HazardGate::fromTwoFixes(first, second);
        QVERIFY2(std::abs(measured.speedMps - speed) < 1e-3, qPrintable(QString::number(measured.speedMps)));
        QCOMPARE(measured.fix.timestampMs, second.timestampMs);
    }

    void noSecondFixKeepsTheFirstWithoutSpeed()
    {
        const LocationFix first = gateFix(-1, 5, 10'000);
        const HazardGate::Measurement measured = HazardGate::fromTwoFixes(first, std::nullopt);
        QCOMPARE(measured.fix, first);
        // -1 stands for an unknown speed; 0 would pass as standing still.
        QCOMPARE(measured.speedMps, -1.0);
    }

    void verdicts_data()
    {
        QTest::addColumn<bool>("hasFix");
        QTest::addColumn<double>("speed");
        QTest::addColumn<int>("verdict");
        QTest::newRow("no fix") << false << 0.0 << int(HazardGate::Verdict::NoPosition);
        QTest::newRow("unknown speed") << true << -1.0 << int(HazardGate::Verdict::UnknownSpeed);
        QTest::newRow("standing") << true << 0.0 << int(HazardGate::Verdict::Standing);
        // The limit itself belongs to standing, so the gate closes only above 2.5 m/s.
        QTest::newRow("exactly 2.5 counts as standing") << true << 2.5 << int(HazardGate::Verdict::Standing);
        QTest::newRow("2.51 is riding") << true << 2.51 << int(HazardGate::Verdict::Moving);
        // NaN is neither above nor below any number, so a bare test for more than 2.5 would let it
        // through as standing; it needs its own check.
        QTest::newRow("NaN is no speed") << true << std::nan("") << int(HazardGate::Verdict::UnknownSpeed);
    }

    void verdicts()
    {
        QFETCH(bool, hasFix);
        QFETCH(double, speed);
        QFETCH(int, verdict);
        std::optional<HazardGate::Measurement> measured;
        if (hasFix)
            measured = HazardGate::Measurement{gateFix(speed, 5, 0), speed};
        QCOMPARE(int(HazardGate::verdict(measured)), verdict);
    }

    void usableFixes_data()
    {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("accuracy");
        QTest::addColumn<bool>("usable");
        QTest::newRow("a valid fix") << 52.5 << 5.0 << true;
        QTest::newRow("accuracy 0 is valid") << 52.5 << 0.0 << true;
        QTest::newRow("a negative accuracy marks an invalid fix") << 52.5 << -1.0 << false;
        QTest::newRow("a latitude beyond the pole") << 91.0 << 5.0 << false;
        // NaN would also slip past a check written as above 90 or below -90, so it has to be ruled
        // out as well.
        QTest::newRow("NaN latitude") << std::nan("") << 5.0 << false;
    }

    void usableFixes()
    {
        QFETCH(double, latitude);
        QFETCH(double, accuracy);
        QFETCH(bool, usable);
        QCOMPARE(HazardGate::isUsable(gateFix(0, accuracy, 0, latitude)), usable);
    }
};

QUILLMERE_TEST_GUILESS_MAIN(HazardRecordsTest)
#include "tst_hazard_records.moc"
