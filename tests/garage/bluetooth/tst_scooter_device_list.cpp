/*
 * Checks the data side of scanning with neither radio nor clock: the list that merges reports by
 * identifier and orders them by strength, the test for scooter names, and the filtered list that
 * the screen shows. Reports are written as short texts whose identifier depends on the name alone,
 * so a series of them fits in a data row and can be compared with the names that result. A model
 * tester is attached before the first report in the tests that change a model, so inconsistent row
 * signals fail a test even where the final order is right.
 */
#include "ScooterDeviceFilter.h"
#include "ScooterDeviceListModel.h"
#include "ScooterVisibleDevices.h"
#include "TestRunner.h"

#include <QAbstractItemModelTester>
#include <QHash>
#include <QTest>

namespace {

// A stable identifier per short name, so that reports of one name are reports of one device.
QUuid deviceIdFor(const QString &name)
{
    // The table lives as long as the process, so a name keeps its identifier across data rows.
    // Nothing else carries over, since each row starts with a new model.
    static QHash<QString, QUuid> ids;
    if (!ids.contains(name))
        ids.insert(name, QUuid::createUuid());
    return ids.value(name);
}

// "a:-60" reports device a at -60 dBm under the name "a".
ScooterDevice deviceReport(const QString &text)
{
    // Needs a colon between name and strength; the minus sign stays with the number, so "a:-60"
    // splits into "a" and "-60".
    const QStringList parts = text.split(QLatin1Char(':'));
    return {parts.at(0), deviceIdFor(parts.at(0)), parts.at(1).toInt()};
}

// Reads through the model interface instead of entries(), so it serves both the full list and the
// filtered one. A device without a name yields an empty string.
QStringList namesIn(const QAbstractItemModel &model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names.append(model.index(row, 0).data(ScooterDeviceListModel::NameRole).toString());
    return names;
}

} // namespace

// The device list of a scan (order, replacement in place) and the screen's name filter over it.
class ScooterDeviceListTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Reports are given in order of arrival, the expected names strongest first. The rows on equal
    // strength fix the tie rule: a device moves just as far as its new strength forces it to, and
    // a newcomer goes last among its equals.
    void keepsStrongestFirstAndReplacesInPlace_data()
    {
        QTest::addColumn<QStringList>("reports");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("a stronger newcomer goes first") << QStringList{"a:-70", "b:-50"} << QStringList{"b", "a"};
        // b joins behind a at -60, c at -40 goes in front of both, and d at -60 lands behind b,
        // which gives c, a, b, d.
        QTest::newRow("a newcomer goes after every device of equal strength")
            << QStringList{"a:-60", "b:-60", "c:-40", "d:-60"} << QStringList{"c", "a", "b", "d"};
        QTest::newRow("a second report replaces the device, it adds none") << QStringList{"a:-60", "a:-60"}
                                                                           << QStringList{"a"};
        QTest::newRow("a stronger report moves the device up")
            << QStringList{"a:-50", "b:-60", "c:-70", "c:-40"} << QStringList{"c", "a", "b"};
        QTest::newRow("a weaker report moves the device down")
            << QStringList{"a:-50", "b:-60", "c:-70", "a:-80"} << QStringList{"b", "c", "a"};
        // a drops from -50 to -60, but b and c are no stronger than that, so nothing overtakes it.
        QTest::newRow("falling to an equal strength stays ahead of the equals that followed")
            << QStringList{"a:-50", "b:-60", "c:-60", "a:-60"} << QStringList{"a", "b", "c"};
        // c rises from -70 to -50: it passes b at -60 and stops behind a, which already holds -50.
        QTest::newRow("rising to an equal strength stays behind the equals that led")
            << QStringList{"a:-50", "b:-60", "c:-70", "c:-50"} << QStringList{"a", "c", "b"};
        QTest::newRow("an unchanged strength keeps the place") << QStringList{"a:-50", "b:-60", "c:-70", "b:-60"}
                                                               << QStringList{"a", "b", "c"};
    }

    void keepsStrongestFirstAndReplacesInPlace()
    {
        QFETCH(QStringList, reports);
        QFETCH(QStringList, order);
        ScooterDeviceListModel model;
        // In this mode a broken model rule is reported as a test failure. The tester is attached
        // while the model is empty and so follows each insertion, move and change.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        for (const QString &report : reports)
            model.report(deviceReport(report));
        QCOMPARE(namesIn(model), order);
    }

    void replacedEntryTakesTheNewNameAndSignal()
    {
        ScooterDeviceListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QUuid id = QUuid::createUuid();
        model.report({QStringLiteral("Segway"), id, -60});
        // The same identifier with no name: the report replaces the whole entry, so the earlier
        // name is dropped and not kept as a fallback.
        model.report({std::nullopt, id, -61});
        QCOMPARE(model.rowCount(), 1);
        // Compared as an optional, so that a missing name is not mistaken for an empty one.
        QCOMPARE(model.entries().at(0).name, std::nullopt);
        const QModelIndex row = model.index(0, 0);
        QCOMPARE(row.data(ScooterDeviceListModel::RssiRole).toInt(), -61);
        QCOMPARE(row.data(ScooterDeviceListModel::LabelRole).toString(), id.toString(QUuid::WithoutBraces).toUpper());
        model.clear();
        QCOMPARE(model.rowCount(), 0);
    }

    void listsScooterNamesOnly_data()
    {
        // A separate flag is needed because a QString column cannot tell a device that reports no
        // name from one that reports an empty name.
        QTest::addColumn<bool>("named");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("listed");
        QTest::newRow("scooter") << true << "Scooter 1" << true;
        QTest::newRow("miscooter") << true << "MIScooter0815" << true;
        QTest::newRow("mi electric") << true << "MI ELECTRIC 3" << true;
        QTest::newRow("xiaomi") << true << "Xiaomi Pro" << true;
        QTest::newRow("ninebot") << true << "Ninebot G30" << true;
        QTest::newRow("nbscooter") << true << "NBScooter1234" << true;
        QTest::newRow("segway") << true << "Segway P100" << true;
        QTest::newRow("niu") << true << "NIU KQi3" << true;
        QTest::newRow("kugoo") << true << "Kugoo S1" << true;
        QTest::newRow("m365") << true << "m365 Pro" << true;
        QTest::newRow("essential") << true << "Essential 4" << true;
        QTest::newRow("e-scooter") << true << "My E-Scooter" << true;
        QTest::newRow("escooter") << true << "ESCOOTER" << true;
        QTest::newRow("kickscooter") << true << "KickScooter" << true;
        QTest::newRow("e-roller") << true << "E-Roller 20" << true;
        QTest::newRow("eroller") << true << "Eroller" << true;
        // The match is a case-insensitive substring search: "Geniux" contains "niu".
        QTest::newRow("a keyword inside a longer word counts") << true << "Geniux" << true;
        QTest::newRow("spaces and tabs around the name are trimmed") << true << " \tSegway\t " << true;
        // With one space "MI ELECTRIC 3" is listed above; with two the keyword no longer occurs in
        // the name.
        QTest::newRow("a keyword's own space must be there") << true << "Mi  Electric" << false;
        QTest::newRow("another device's name") << true << "Kitchen scale" << false;
        QTest::newRow("no name") << false << QString() << false;
        QTest::newRow("an empty name") << true << "" << false;
        QTest::newRow("a name of spaces only") << true << "   " << false;
        QTest::newRow("a line break is not trimmed away, nor a keyword") << true << "\n" << false;
    }

    void listsScooterNamesOnly()
    {
        QFETCH(bool, named);
        QFETCH(QString, name);
        QFETCH(bool, listed);
        const std::optional<QString> reported = named ? std::optional<QString>(name) : std::nullopt;
        QCOMPARE(looksLikeScooterName(reported), listed);
        // The same name is tried through the list filter as well: with the switch off it must
        // agree with the name test, with the switch on the device is shown whatever its name, even
        // if it has none.
        const QList<ScooterDevice> devices{{reported, QUuid::createUuid(), -50}};
        QCOMPARE(scooterVisibleDevices(devices, false).size(), listed ? 1 : 0);
        QCOMPARE(scooterVisibleDevices(devices, true).size(), 1);
    }

    void filterKeepsTheOrder()
    {
        const QList<ScooterDevice> devices{{QStringLiteral("Segway"), QUuid::createUuid(), -40},
                                           {std::nullopt, QUuid::createUuid(), -50},
                                           {QStringLiteral("Kugoo"), QUuid::createUuid(), -60},
                                           {QStringLiteral("Ninebot"), QUuid::createUuid(), -70}};
        // The nameless second device drops out and the other three close up without being sorted
        // again.
        const QList<ScooterDevice> shown = scooterVisibleDevices(devices, false);
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown.at(0).name, QStringLiteral("Segway"));
        QCOMPARE(shown.at(1).name, QStringLiteral("Kugoo"));
        QCOMPARE(shown.at(2).name, QStringLiteral("Ninebot"));
    }

    void screenListFollowsTheSwitchAndNewReports()
    {
        ScooterDeviceListModel model;
        ScooterVisibleDevices visible;
        QAbstractItemModelTester tester(&visible, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Attached while the source is still empty, so the rows checked below can only come from
        // following its later changes.
        visible.setDevices(&model);
        const QUuid scale = QUuid::createUuid();
        model.report({std::nullopt, QUuid::createUuid(), -40});
        model.report({QStringLiteral("Kitchen scale"), scale, -50});
        QCOMPARE(visible.count(), 0);
        model.report({QStringLiteral("Segway"), QUuid::createUuid(), -60});
        QCOMPARE(namesIn(visible), QStringList{QStringLiteral("Segway")});

        visible.setShowAllDevices(true);
        // With the filter off the source order shows through: -40, -50, -60. The empty string is
        // the device without a name.
        QCOMPARE(namesIn(visible), QStringList({QString(), QStringLiteral("Kitchen scale"), QStringLiteral("Segway")}));
        visible.setShowAllDevices(false);
        // The same identifier as the kitchen scale, now with a keyword in its name: a changed
        // entry has to enter the filtered list, not just a new one. At -70 it follows Segway at
        // -60.
        model.report({QStringLiteral("Scooter scale"), scale, -70});
        QCOMPARE(namesIn(visible), QStringList({QStringLiteral("Segway"), QStringLiteral("Scooter scale")}));
    }
};

QUILLMERE_TEST_MAIN(ScooterDeviceListTest)
#include "tst_scooter_device_list.moc"
