/*
 * Checks the vehicle categories at three levels: parsing and labels of single values, selections
 * held as sets or string lists, and the QML rows of chips that let a user choose. The value tests
 * call the C++ types directly and build no QML. The row tests go through showRow, which creates
 * engine, row and window, then find chips by object name and click them at their centre.
 * allRawValues is the shared yardstick for order in both groups. cleanup runs after either kind,
 * so the row, window and engine it resets may be null.
 */
#include "TestRunner.h"
#include "vehicles/VehicleCategories.h"
#include "vehicles/VehicleCategory.h"

#include "testing/TestPlatform.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using OptionalCategory = std::optional<VehicleCategory>;
// Lets an optional category travel in a QVariant, which the test data table needs for addColumn
// and QFETCH with this type.
Q_DECLARE_METATYPE(OptionalCategory)

namespace {

// The item named `name` among the visual descendants of `root` (delegates of a Repeater are no
// QObject children of the row, so findChild does not reach them).
QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    // Searches depth first, testing a child before its own descendants. The root itself is not
    // tested, and null comes back when no name matches.
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// The fixed order of the categories. Tests index into it and expect chips, lists and toggled
// selections to follow it.
const QStringList allRawValues{"MOPED", "SIMSON", "E_MOTORCYCLE", "E_SCOOTER", "E_BIKE", "OTHER"};

} // namespace

class VehicleCategoryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_platform = TestPlatform::install(); }
    void cleanup()
    {
        // Deleted by hand before its window: setParentItem makes the row a visual child only, so
        // the window does not own it. The engine that created the row goes after both.
        m_row.reset();
        m_window.reset();
        m_engine.reset();
        Platform::uninstall();
    }

    void rawValuesMatchExactly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<OptionalCategory>("category");

        QTest::newRow("MOPED") << "MOPED" << OptionalCategory(VehicleCategory::moped);
        QTest::newRow("E_MOTORCYCLE") << "E_MOTORCYCLE" << OptionalCategory(VehicleCategory::eMotorcycle);
        QTest::newRow("OTHER") << "OTHER" << OptionalCategory(VehicleCategory::other);
        // From here on the rows expect an empty optional: the text is neither upper-cased nor
        // trimmed, and a hyphen does not stand in for an underscore.
        QTest::newRow("lower case") << "moped" << OptionalCategory();
        QTest::newRow("hyphen") << "E-SCOOTER" << OptionalCategory();
        QTest::newRow("padded") << "MOPED " << OptionalCategory();
        QTest::newRow("empty") << "" << OptionalCategory();
        QTest::newRow("unknown") << "TRACTOR" << OptionalCategory();
    }

    void rawValuesMatchExactly()
    {
        QFETCH(QString, text);
        QFETCH(OptionalCategory, category);

        QCOMPARE(VehicleCategory::fromRawValue(text), category);
    }

    void casesKeepTheirOrderAndRawValues()
    {
        const QList<VehicleCategory> cases = VehicleCategory::allCases();
        // Must stay ahead of the loop, which indexes allRawValues with the same i; a failed
        // QCOMPARE leaves the function, so a longer list cannot run past the end.
        QCOMPARE(cases.size(), 6);
        for (qsizetype i = 0; i < cases.size(); ++i) {
            QCOMPARE(cases[i].rawValue(), allRawValues[i]);
            // Reading a raw value back has to give the same category, so stored values survive a
            // round trip.
            QCOMPARE(VehicleCategory::fromRawValue(cases[i].rawValue()), OptionalCategory(cases[i]));
        }
        // The key is the raw value in lower case behind a common prefix: E_MOTORCYCLE gives
        // vehicle_category_e_motorcycle.
        QCOMPARE(VehicleCategory(VehicleCategory::eMotorcycle).labelKey(), QStringLiteral("vehicle_category_e_motorcycle"));
        QCOMPARE(VehicleCategories::allCases(), allRawValues);
    }

    void aRecordsSingleCategoryFallsBackToEScooter_data()
    {
        QTest::addColumn<QVariantMap>("record");
        // Held as int, so this column needs no metatype of its own; the enum values are cast on
        // both sides of the comparison.
        QTest::addColumn<int>("category");

        // Builds a record with the single field "category", so each row states just the value
        // stored there.
        const auto with = [](const QVariant &value) { return QVariantMap{{QStringLiteral("category"), value}}; };
        QTest::newRow("stored") << with(QStringLiteral("SIMSON")) << int(VehicleCategory::simson);
        // The field is absent altogether, which must end in the same fallback as a field with an
        // unusable value.
        QTest::newRow("missing") << QVariantMap() << int(VehicleCategory::eScooter);
        QTest::newRow("empty") << with(QString()) << int(VehicleCategory::eScooter);
        QTest::newRow("lower case") << with(QStringLiteral("e_bike")) << int(VehicleCategory::eScooter);
        QTest::newRow("unknown") << with(QStringLiteral("BOAT")) << int(VehicleCategory::eScooter);
        QTest::newRow("number") << with(3) << int(VehicleCategory::eScooter);
        QTest::newRow("null") << with(QVariant::fromValue(nullptr)) << int(VehicleCategory::eScooter);
        // A list is not unwrapped, even though its one entry is a valid name.
        QTest::newRow("list") << with(QStringList{"MOPED"}) << int(VehicleCategory::eScooter);
    }

    void aRecordsSingleCategoryFallsBackToEScooter()
    {
        QFETCH(QVariantMap, record);
        QFETCH(int, category);

        QCOMPARE(int(VehicleCategory::read(record, QStringLiteral("category"))), category);
    }

    void aStoredListKeepsOnlyKnownCategories()
    {
        // Four of the six entries drop out: the lower-case name, the number, the null and the
        // empty text. What is left keeps the order of the input, E_BIKE before MOPED, not the
        // fixed order of allCases.
        const QVariantList stored{QStringLiteral("E_BIKE"), QStringLiteral("moped"), 4, QStringLiteral("MOPED"),
                                  QVariant::fromValue(nullptr), QStringLiteral("")};
        const QList<VehicleCategory> expected{VehicleCategory::eBike, VehicleCategory::moped};
        QCOMPARE(VehicleCategory::readList(stored), expected);
        // A QStringList is read like a QVariantList.
        QCOMPARE(VehicleCategory::readList(QStringList{"OTHER", "X"}), QList<VehicleCategory>{VehicleCategory::other});
        // A bare text is not taken as a list of one, although it is a valid name.
        QVERIFY(VehicleCategory::readList(QStringLiteral("MOPED")).isEmpty());
        QVERIFY(VehicleCategory::readList(QVariant()).isEmpty());
    }

    void labelsComeFromTheStringTables()
    {
        m_platform.setLanguage(QStringLiteral("de"));
        QCOMPARE(VehicleCategory(VehicleCategory::other).localizedLabel(), QStringLiteral("Sonstige"));
        // A language with a region must still find the English texts.
        m_platform.setLanguage(QStringLiteral("en-US"));
        QCOMPARE(VehicleCategory(VehicleCategory::other).localizedLabel(), QStringLiteral("Other"));
        // Every category has a text in both languages.
        for (const QString &language : {QStringLiteral("de"), QStringLiteral("en")}) {
            m_platform.setLanguage(language);
            for (const VehicleCategory category : VehicleCategory::allCases())
                QVERIFY2(category.localizedLabel() != category.labelKey(), qPrintable(category.labelKey()));
        }
    }

    void togglingAddsAndRemoves()
    {
        // toggle changes the set it is given, unlike VehicleCategories::toggled below, which
        // returns a new list.
        VehicleCategorySet selection{VehicleCategory::moped};
        toggle(selection, VehicleCategory::moped);
        QVERIFY(selection.isEmpty());

        // The set is empty at this point, so toggling each category once selects them all.
        for (const VehicleCategory category : VehicleCategory::allCases())
            toggle(selection, category);
        QCOMPARE(selection.size(), 6);

        toggle(selection, VehicleCategory::eBike);
        QCOMPARE(selection.size(), 5);
        QVERIFY(!selection.contains(VehicleCategory::eBike));
    }

    void toggledSelectionKeepsTheFixedOrder()
    {
        VehicleCategories categories;
        // MOPED is chosen last but comes first in the result: the order is that of the categories,
        // not that of the choices.
        QCOMPARE(categories.toggled({"OTHER"}, "MOPED"), QStringList({"MOPED", "OTHER"}));
        QCOMPARE(categories.toggled({"MOPED", "OTHER"}, "OTHER"), QStringList({"MOPED"}));
        // An unknown name in the list is dropped, and toggling an unknown name adds nothing.
        QCOMPARE(categories.toggled({"MOPED", "bogus"}, "bogus"), QStringList({"MOPED"}));
        QCOMPARE(categories.toggled({}, "E_BIKE"), QStringList({"E_BIKE"}));
    }

    void multipleChoiceRowTogglesEachChip()
    {
        QQuickItem *row = showRow("VehicleCategoryMultiSelectRow", QVariantList{QStringLiteral("SIMSON")});
        // The signal is declared in QML and has no C++ member to point to, so it is named by its
        // signature. The parameter types must match exactly or the spy stays empty.
        QSignalSpy toggled(row, SIGNAL(toggled(QString, QVariant)));

        // SIMSON is chosen from the start, so this first tap removes it and leaves nothing
        // selected.
        tap(row, "SIMSON");
        QCOMPARE(row->property("selected").toStringList(), QStringList());
        QVERIFY(!chip(row, "SIMSON")->property("isSelected").toBool());

        // Starts from an empty selection, so one tap on each chip ends with all six chosen.
        for (const QString &category : allRawValues)
            tap(row, category);
        QCOMPARE(row->property("selected").toStringList(), allRawValues);
        for (const QString &category : allRawValues)
            QVERIFY(chip(row, category)->property("isSelected").toBool());
        // One tap on SIMSON above and six in the loop make 7. The first argument of the signal is
        // the tapped category, hence OTHER for the last.
        QCOMPARE(toggled.count(), 7);
        QCOMPARE(toggled.last().at(0).toString(), QStringLiteral("OTHER"));
    }

    void singleChoiceRowChoosesTheTappedChip()
    {
        QQuickItem *row = showRow("VehicleCategorySingleSelectRow", QStringLiteral("E_SCOOTER"));
        QSignalSpy chosen(row, SIGNAL(chosen(QString)));

        // A tap on the chosen chip keeps it chosen, as a single choice cannot be emptied this way.
        // It is still reported, so two taps give a count of 2 below.
        tap(row, "E_SCOOTER");
        QCOMPARE(row->property("selected").toString(), QStringLiteral("E_SCOOTER"));
        QVERIFY(chip(row, "E_SCOOTER")->property("isSelected").toBool());

        tap(row, "MOPED");
        QCOMPARE(row->property("selected").toString(), QStringLiteral("MOPED"));
        QVERIFY(chip(row, "MOPED")->property("isSelected").toBool());
        QVERIFY(!chip(row, "E_SCOOTER")->property("isSelected").toBool());
        QCOMPARE(chosen.count(), 2);
    }

    void rowsShowTheChipsInOrderThenComingSoon_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariant>("selected");

        // The single row takes its choice as one text, the multiple row as a list.
        QTest::newRow("single") << "VehicleCategorySingleSelectRow" << QVariant(QStringLiteral("MOPED"));
        QTest::newRow("multiple") << "VehicleCategoryMultiSelectRow" << QVariant(QVariantList());
    }

    void rowsShowTheChipsInOrderThenComingSoon()
    {
        QFETCH(QString, type);
        QFETCH(QVariant, selected);

        QQuickItem *row = showRow(type, selected);
        // Each chip sits 8 points after the one before it; the coming-soon chip follows the last.
        QQuickItem *previous = nullptr;
        for (const QString &category : allRawValues) {
            // x() is relative to an item's parent, so the sums below hold just because the chips
            // and the coming-soon chip share one.
            QQuickItem *item = chip(row, category);
            if (previous)
                QCOMPARE(item->x(), previous->x() + previous->width() + 8);
            previous = item;
        }
        QQuickItem *comingSoon = findItem(row, QStringLiteral("comingSoonChip"));
        QVERIFY(comingSoon);
        QCOMPARE(comingSoon->x(), previous->x() + previous->width() + 8);
    }

    // A chip chosen before the row is shown lies beyond a phone's edge unless the row scrolls to it.
    void narrowRowShowsTheChosenChipWhole_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariant>("selected");
        QTest::addColumn<QString>("shown");

        QTest::newRow("single, last chip") << "VehicleCategorySingleSelectRow" << QVariant(QStringLiteral("OTHER")) << "OTHER";
        QTest::newRow("single, middle chip") << "VehicleCategorySingleSelectRow" << QVariant(QStringLiteral("E_SCOOTER"))
                                             << "E_SCOOTER";
        QTest::newRow("multiple") << "VehicleCategoryMultiSelectRow" << QVariant(QStringList{QStringLiteral("E_BIKE")})
                                  << "E_BIKE";
    }

    void narrowRowShowsTheChosenChipWhole()
    {
        QFETCH(QString, type);
        QFETCH(QVariant, selected);
        QFETCH(QString, shown);

        // 200 points are too few for all the chips, so the chosen one has to be scrolled to.
        QQuickItem *row = showRow(type, selected, 200);
        // Tells whether a chip lies wholly between the row's left and right edge. With contentX
        // 300 and width 200, a chip from 310 to 380 is in sight, while one from 450 to 510 is cut
        // and does not count.
        const auto inSight = [row](const QString &category) {
            const QQuickItem *item = chip(row, category);
            const qreal left = row->property("contentX").toReal();
            return item->x() >= left && item->x() + item->width() <= left + row->width();
        };
        // Polled, because the row need not have finished scrolling when the window is exposed.
        QTRY_VERIFY(inSight(shown));

        // Choosing again scrolls back to the first chip.
        chooseFirstChip(row, type);
        QTRY_VERIFY(inSight(QStringLiteral("MOPED")));
        QCOMPARE(row->property("contentX").toReal(), 0.0);
    }

private:
    // Chooses the first chip through the row's bound value, as a caller's state would.
    static void chooseFirstChip(QQuickItem *row, const QString &type)
    {
        if (type == QLatin1String("VehicleCategorySingleSelectRow"))
            row->setProperty("selected", QStringLiteral("MOPED"));
        else
            row->setProperty("selected", QStringList{QStringLiteral("MOPED")});
    }

    // Shows the row `type` with `selected` in a window `width` wide (wide enough for every chip
    // unless a test narrows it).
    QQuickItem *showRow(const QString &type, const QVariant &selected, int width = 1000)
    {
        // Tests call this once at most: a second call would replace the engine while the earlier
        // row still lives. Failures abort through qFatal, because the QVERIFY macros return
        // without a value and cannot be used in a function that returns a pointer.
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(m_engine.get());
        component.setData(QStringLiteral("import Quillmere.Design\n%1 {}").arg(type).toUtf8(),
                          QUrl(QStringLiteral("qrc:/VehicleCategoryTest.qml")));
        if (!component.isReady())
            qFatal("%s", qPrintable(component.errorString()));
        // The selection is passed at creation, so the row already has it when it first appears;
        // the narrow-row test depends on that. A root that is not an item gives null and ends
        // below.
        m_row.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties({{"selected", selected}})));
        if (!m_row)
            qFatal("%s", qPrintable(component.errorString()));
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(width, 80);
        m_row->setParentItem(m_window->contentItem());
        // A child item is not resized with the window, so the row gets the window's size
        // explicitly.
        m_row->setSize(QSizeF(width, 80));
        m_window->show();
        // Clicks and scrolling need a window that is really on the screen.
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            qFatal("the window was not exposed");
        return m_row.get();
    }

    static QQuickItem *chip(QQuickItem *row, const QString &category)
    {
        // Chips carry the object name "chip_" plus the raw value. A missing chip aborts the run,
        // so callers can use the result without a null check.
        QQuickItem *found = findItem(row, QStringLiteral("chip_") + category);
        if (!found)
            qFatal("no chip for %s", qPrintable(category));
        return found;
    }

    void tap(QQuickItem *row, const QString &category)
    {
        QQuickItem *item = chip(row, category);
        // For an item in the window, scene coordinates are window coordinates, which mouseClick
        // expects. The chip must lie inside the window, which the default width of 1000 ensures.
        const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centre);
    }

    // Destroyed in reverse order: the row first, then the window, then the engine, the same order
    // as in cleanup.
    TestPlatform m_platform;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQuickItem> m_row;
};

QUILLMERE_TEST_MAIN(VehicleCategoryTest)
#include "VehicleCategoryTest.moc"
