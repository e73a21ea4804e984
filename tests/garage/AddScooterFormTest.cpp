/*
 * Checks the rules behind the form for adding a vehicle: which brands and models it suggests, when
 * it may be saved and what record it produces. The rule tests are mostly tables that call
 * AddScooterRules with plain values and one shared catalogue. The last test drives an
 * AddScooterForm instead, which needs its catalogue set before it can suggest models, and checks
 * that a change of category updates the suggestions but leaves the typed brand alone.
 */
#include "TestRunner.h"

#include "state/AddScooterForm.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// The rows are out of order and hold near duplicates on purpose of the tables below: Vespa and
// vespa differ in case, and Vespa Sprint 50 is there twice under two ids.
QList<ScooterModel> catalogue()
{
    QList<ScooterModel> rows;
    const auto add = [&rows](VehicleCategory category, const QString &brand, const QString &model) {
        // The id is the number of rows before the append, so ids run from "0" upwards and stay
        // unique.
        rows.append({QString::number(rows.size()), category, brand, model});
    };
    for (const char *brand : {"Vespa", "Piaggio", "Peugeot", "Kymco", "Sym", "Yamaha", "Aprilia", "Honda", "Derbi", "vespa"})
        add(VehicleCategory::moped, QString::fromLatin1(brand), "50");
    add(VehicleCategory::moped, "Vespa", "Sprint 50");
    add(VehicleCategory::moped, "Vespa", "Primavera 50");
    add(VehicleCategory::moped, "Vespa", "Sprint 50");
    add(VehicleCategory::simson, "Simson", "S51");
    add(VehicleCategory::simson, "Simson", "S50");
    add(VehicleCategory::simson, "Simson", "SR50");
    return rows;
}

} // namespace

class AddScooterFormTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void brandSuggestions_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");
        // The mopeds have ten distinct brands. Sorted by code point, Yamaha is ninth and the
        // lower-case vespa tenth, so the limit of 8 cuts both.
        QTest::newRow("an empty field lists the first 8 brands of the category in code-point order")
            << int(VehicleCategory::moped) << ""
            << QStringList{"Aprilia", "Derbi", "Honda", "Kymco", "Peugeot", "Piaggio", "Sym", "Vespa"};
        // The spaces are trimmed and the remaining P is found anywhere in the name, as in Aprilia
        // and Vespa. Upper case sorts before lower case, which puts vespa last.
        QTest::newRow("a part in any case lists the brands that contain it")
            << int(VehicleCategory::moped) << "  P " << QStringList{"Aprilia", "Peugeot", "Piaggio", "Vespa", "vespa"};
        QTest::newRow("a brand typed in full disappears") << int(VehicleCategory::simson) << "SIMSON" << QStringList{};
        QTest::newRow("brands differing only in case both appear") << int(VehicleCategory::moped) << "ves"
                                                                    << QStringList{"Vespa", "vespa"};
        QTest::newRow("a category without entries lists nothing") << int(VehicleCategory::eBike) << "" << QStringList{};
    }

    void brandSuggestions()
    {
        QFETCH(int, category);
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        // The category travels through the table as an int and is turned back into the enum value
        // here.
        QCOMPARE(AddScooterRules::brandSuggestions(catalogue(), VehicleCategory::Value(category), typed), expected);
    }

    void modelSuggestions_data()
    {
        QTest::addColumn<QString>("brand");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");
        // The brand is trimmed and compared without case, so the rows of Vespa and vespa both
        // count. Their two "50" rows and the two Sprint 50 rows each collapse into one.
        QTest::newRow("an exact brand lists its models once each, sorted")
            << " vespa " << "" << QStringList{"50", "Primavera 50", "Sprint 50"};
        QTest::newRow("a typed model narrows them") << "Vespa" << "SPR" << QStringList{"Sprint 50"};
        QTest::newRow("a model typed in full disappears") << "Vespa" << "sprint 50" << QStringList{};
        // Models need the whole brand, unlike the brand suggestions, where a part is enough.
        QTest::newRow("part of a brand gives no models") << "Ves" << "" << QStringList{};
        QTest::newRow("an empty brand gives no models") << "" << "" << QStringList{};
    }

    void modelSuggestions()
    {
        QFETCH(QString, brand);
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        QCOMPARE(AddScooterRules::modelSuggestions(catalogue(), VehicleCategory::moped, brand, typed), expected);
    }

    void savingNeedsBrandAndModel_data()
    {
        QTest::addColumn<QString>("brand");
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("canSave");
        QTest::newRow("both filled") << "Simson" << "S51" << true;
        QTest::newRow("a brand of spaces and tabs") << " \t " << "S51" << false;
        QTest::newRow("an empty model") << "Simson" << "" << false;
    }

    void savingNeedsBrandAndModel()
    {
        QFETCH(QString, brand);
        QFETCH(QString, model);
        QFETCH(bool, canSave);
        QCOMPARE(AddScooterRules::canSave(brand, model), canSave);
    }

    void theNewVehicleIsTrimmedAndCut()
    {
        const ScooterProfile scooter =
            AddScooterRules::newScooter(VehicleCategory::simson, "  Simson\t", " S51 ", QString(50, u'k'));
        QCOMPARE(scooter.brand, QStringLiteral("Simson"));
        QCOMPARE(scooter.model, QStringLiteral("S51"));
        // The 50 typed letters are cut to 40, the same limit that renaming a stored vehicle keeps.
        QCOMPARE(scooter.nickname, QString(40, u'k'));
        QVERIFY(scooter.id.isEmpty() && scooter.ownerUid.isEmpty() && !scooter.isSelected && !scooter.photoUrl);
        // QString compares a null and an empty string as equal, so this accepts either form of a
        // missing nickname.
        QCOMPARE(AddScooterRules::newScooter(VehicleCategory::moped, "a", "b", "").nickname, QString());
    }

    void changingTheCategoryKeepsWhatWasTyped()
    {
        AddScooterForm form;
        form.setCatalogue(catalogue());
        form.setCategory("MOPED");
        form.setBrand("Simson");
        // Simson has no rows among the mopeds, so the brand stays typed but has nothing to offer
        // until the category changes.
        QVERIFY(form.modelSuggestions().isEmpty());
        // The spy is attached after the setup calls, so the count of 1 belongs to the change of
        // category alone.
        QSignalSpy changed(&form, &AddScooterForm::formChanged);
        form.setCategory("SIMSON");
        QCOMPARE(changed.count(), 1);
        QCOMPARE(form.brand(), QStringLiteral("Simson"));
        QCOMPARE(form.modelSuggestions(), (QStringList{"S50", "S51", "SR50"}));
        QCOMPARE(form.newProfile().value("vehicleCategory").toString(), QStringLiteral("SIMSON"));
    }
};

QUILLMERE_TEST_GUILESS_MAIN(AddScooterFormTest)
#include "AddScooterFormTest.moc"
