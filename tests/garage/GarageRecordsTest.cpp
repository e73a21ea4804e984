/*
 * Checks how stored documents become vehicle and catalogue records and how a vehicle is written
 * back. Reading never fails in these cases: a value of the wrong type or an unlisted word falls
 * back to a default or counts as absent. The table test covers this field by field, and the later
 * tests cover the document id, the selection flag, equality, and the round trip through
 * asFirestoreData and fromDocument. Two free functions that pick the active vehicle and its
 * display name are checked on records built by hand.
 */
#include "TestRunner.h"

#include "records/ScooterProfile.h"

#include <QTest>

namespace {

// The other fields keep their defaults, so two vehicles with the same id differ in the flag alone.
ScooterProfile vehicle(const QString &id, bool selected)
{
    ScooterProfile scooter;
    scooter.id = id;
    scooter.isSelected = selected;
    return scooter;
}

} // namespace

class GarageRecordsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void vehicleFieldsReadLeniently_data()
    {
        QTest::addColumn<QVariantMap>("data");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QVariant>("year");
        QTest::addColumn<QStringList>("modifications");
        QTest::addColumn<QVariant>("photo");

        // An invalid QVariant stands for an absent value in the year and photo columns; the test
        // turns it into the expected has_value() through isValid().
        const QVariant none;
        const QStringList noMods;
        QTest::newRow("SIMSON reads as simson") << QVariantMap{{"vehicleCategory", "SIMSON"}} << "SIMSON" << none << noMods << none;
        // Stored categories are matched with their case: "MOPED" would be a moped, "moped" is
        // treated like an unknown word.
        QTest::newRow("a lower-case stored value reads as e-scooter")
            << QVariantMap{{"vehicleCategory", "moped"}} << "E_SCOOTER" << none << noMods << none;
        QTest::newRow("an unlisted word reads as e-scooter")
            << QVariantMap{{"vehicleCategory", "TRACTOR"}} << "E_SCOOTER" << none << noMods << none;
        QTest::newRow("a number reads as e-scooter") << QVariantMap{{"vehicleCategory", 3}} << "E_SCOOTER" << none << noMods << none;
        // The decimal part is dropped and not rounded, so 2019.9 gives 2019 and not 2020.
        QTest::newRow("a fractional year is cut toward zero")
            << QVariantMap{{"purchaseYear", 2019.9}} << "E_SCOOTER" << QVariant(qint64(2019)) << noMods << none;
        QTest::newRow("a year stored as text is absent")
            << QVariantMap{{"purchaseYear", "2019"}} << "E_SCOOTER" << none << noMods << none;
        // The list is taken whole or not at all: the 7 makes the two good texts disappear too.
        QTest::newRow("one number among the modifications empties them")
            << QVariantMap{{"modifications", QVariantList{"Tuning", 7, "Sitzbank"}}} << "E_SCOOTER" << none << noMods << none;
        QTest::newRow("texts only are kept in order")
            << QVariantMap{{"modifications", QVariantList{"Tuning", "Sitzbank"}}} << "E_SCOOTER" << none
            << QStringList{"Tuning", "Sitzbank"} << none;
        // This key is present and holds an explicit null, the form in which asFirestoreData writes
        // a missing photo.
        QTest::newRow("a null photo is absent")
            << QVariantMap{{"photoUrl", QVariant::fromValue(nullptr)}} << "E_SCOOTER" << none << noMods << none;
        QTest::newRow("a photo address is kept")
            << QVariantMap{{"photoUrl", "https://files.example/a.jpg"}} << "E_SCOOTER" << none << noMods
            << QVariant(QStringLiteral("https://files.example/a.jpg"));
    }

    void vehicleFieldsReadLeniently()
    {
        QFETCH(QVariantMap, data);
        QFETCH(QString, category);
        QFETCH(QVariant, year);
        QFETCH(QStringList, modifications);
        QFETCH(QVariant, photo);
        const ScooterProfile scooter = ScooterProfile::fromDocument("v1", data);
        QCOMPARE(scooter.vehicleCategory.rawValue(), category);
        // QCOMPARE leaves the test function on a mismatch, so the dereference below is reached
        // just when the year is there.
        QCOMPARE(scooter.purchaseYear.has_value(), year.isValid());
        if (year.isValid())
            QCOMPARE(*scooter.purchaseYear, year.toLongLong());
        QCOMPARE(scooter.modifications, modifications);
        QCOMPARE(scooter.photoUrl.has_value(), photo.isValid());
        if (photo.isValid())
            QCOMPARE(*scooter.photoUrl, photo.toString());
    }

    void theEmptyDocumentReadsAsAnUnselectedEScooter()
    {
        const ScooterProfile scooter = ScooterProfile::fromDocument("doc", {});
        ScooterProfile expected;
        expected.id = "doc";
        // Comparing with a default record that differs in its id alone shows that an empty
        // document and the defaults of the struct agree.
        QCOMPARE(scooter, expected);
        QVERIFY(scooter.ownerUid.isEmpty() && scooter.brand.isEmpty() && scooter.notes.isEmpty());
        QCOMPARE(scooter.vehicleCategory, VehicleCategory::eScooter);
        QVERIFY(!scooter.isSelected);
    }

    void theDocumentIdWinsOverTheStoredId()
    {
        QCOMPARE(ScooterProfile::fromDocument("real", {{"id", "claimed"}}).id, QStringLiteral("real"));
    }

    void aSelectionFlagCountsOnlyAsABoolean()
    {
        QVERIFY(ScooterProfile::fromDocument("a", {{"isSelected", true}}).isSelected);
        // QVariant::toBool would turn both the number 1 and the text "true" into true, so the
        // reader has to look at the stored type and not convert.
        QVERIFY(!ScooterProfile::fromDocument("a", {{"isSelected", 1}}).isSelected);
        QVERIFY(!ScooterProfile::fromDocument("a", {{"isSelected", "true"}}).isSelected);
    }

    void writingKeepsElevenKeysWithExplicitNullsAndReadsBack()
    {
        ScooterProfile scooter = ScooterProfile::fromDocument("v1", {{"photoUrl", QVariant::fromValue(nullptr)}});
        scooter.ownerUid = "rider";
        scooter.brand = "Simson";
        scooter.model = "S51";
        scooter.vehicleCategory = VehicleCategory::simson;
        scooter.modifications = {"Tuning"};
        const QVariantMap data = scooter.asFirestoreData();
        QCOMPARE(data.size(), 11);
        QCOMPARE(data.value("id").toString(), QStringLiteral("v1"));
        // value() on a missing key returns a QVariant that is null as well, so contains() is
        // needed to tell an explicit null from a key left out.
        QVERIFY(data.contains("photoUrl") && data.value("photoUrl").isNull());
        QVERIFY(data.contains("purchaseYear") && data.value("purchaseYear").isNull());
        QCOMPARE(data.value("vehicleCategory").toString(), QStringLiteral("SIMSON"));
        // The two nulls read back as absent and the other fields unchanged, so writing and reading
        // lose nothing of this record.
        QCOMPARE(ScooterProfile::fromDocument("v1", data), scooter);
    }

    void recordsDifferingOnlyInSelectionAreNotEqual()
    {
        QVERIFY(vehicle("a", true) != vehicle("a", false));
        ScooterModel a{"m", VehicleCategory::moped, "Vespa", "Sprint"};
        ScooterModel b = a;
        QCOMPARE(a, b);
        // Catalogue rows compare with case: Sprint and sprint are two different models, although
        // the suggestions ignore case while searching.
        b.model = "sprint";
        QVERIFY(a != b);
    }

    void theActiveVehicleIsTheFirstSelectedElseTheFirst()
    {
        QVERIFY(!activeScooter({}).has_value());
        // Both b and c are selected; the order of the list decides, so b wins.
        QCOMPARE(activeScooter({vehicle("a", false), vehicle("b", true), vehicle("c", true)})->id, QStringLiteral("b"));
        // With no flag set the first vehicle stands in, so a garage that is not empty has an
        // active vehicle even when no document says so.
        QCOMPARE(activeScooter({vehicle("a", false), vehicle("b", false)})->id, QStringLiteral("a"));
    }

    void theDisplayNameIsTheNicknameElseBrandAndModel()
    {
        ScooterProfile scooter;
        scooter.brand = "Vespa";
        scooter.model = "Sprint 50";
        QCOMPARE(displayName(scooter), QStringLiteral("Vespa Sprint 50"));
        // A single space is not empty, so it is used as the nickname without trimming.
        scooter.nickname = " ";
        QCOMPARE(displayName(scooter), QStringLiteral(" "));
        // This space has another source: an empty brand and an empty model joined by the
        // separator.
        QCOMPARE(displayName(ScooterProfile()), QStringLiteral(" "));
    }

    void catalogueRowsReadLeniently()
    {
        // The number 4 is not text, so the brand becomes empty, the missing model does too, and
        // the unknown key is ignored.
        const ScooterModel model = ScooterModel::fromDocument("m1", {{"vehicleCategory", "E_BIKE"}, {"brand", 4}, {"extra", "x"}});
        QCOMPARE(model, (ScooterModel{"m1", VehicleCategory::eBike, "", ""}));
        QCOMPARE(ScooterModel::fromDocument("m2", {}).vehicleCategory, VehicleCategory::eScooter);
    }
};

QUILLMERE_TEST_GUILESS_MAIN(GarageRecordsTest)
#include "GarageRecordsTest.moc"
