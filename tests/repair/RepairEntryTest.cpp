// The entry reader with missing and mistyped fields, the addresses the card may use, and the
// search's filter (order, letter case, accents, the searched fields).
#include "TestRunner.h"

#include "entries/RepairEntry.h"
#include "entries/RepairRepository.h"

#include "testing/TestPlatform.h"

#include <QDateTime>
#include <QTest>

namespace {

// Sets only the fields the search tests deal with; the others keep the defaults of a new entry.
RepairEntry searchable(const QString &id, VehicleCategory category, const QString &brand, const QString &model,
                       const QString &code, const QString &title, const QString &description = {})
{
    RepairEntry entry;
    entry.id = id;
    entry.vehicleCategory = category;
    entry.brand = brand;
    entry.model = model;
    entry.errorCode = code;
    entry.title = title;
    entry.description = description;
    return entry;
}

// The entries overlap on purpose: "sensor" occurs in the titles of 2 and 4, entries 1 and 4 share
// a category, and "Lenkerrohr" stands only in the description of 1. Changing a text here can
// change the expected ids in search_data().
QList<RepairEntry> knowledgeBase()
{
    return {searchable(QStringLiteral("1"), VehicleCategory::eScooter, QStringLiteral("Voltaro"), QStringLiteral("V1"),
                       QStringLiteral("E10"), QStringLiteral("Kommunikationsfehler"), QStringLiteral("Stecker im Lenkerrohr")),
            searchable(QStringLiteral("2"), VehicleCategory::eBike, QStringLiteral("Kettwerk"), QStringLiteral("Trail 7"),
                       QStringLiteral("503"), QStringLiteral("Geschwindigkeitssensor")),
            searchable(QStringLiteral("3"), VehicleCategory::simson, QStringLiteral("Ostwind"), QStringLiteral("OW 50"),
                       QStringLiteral("ZÜND"), QStringLiteral("Zündaussetzer")),
            searchable(QStringLiteral("4"), VehicleCategory::eScooter, QStringLiteral("Lumo"), QStringLiteral("City 8"),
                       QStringLiteral("ERR2"), QStringLiteral("Bremssensor aktiv")),
            searchable(QStringLiteral("5"), VehicleCategory::moped, QStringLiteral("Brisa"), QStringLiteral("50 S"),
                       QStringLiteral("P0230"), QStringLiteral("Kraftstoffpumpe"))};
}

// Reduces a result to its ids in order, so one comparison covers both which entries were found and
// how they are sorted.
QStringList entryIds(const QList<RepairEntry> &entries)
{
    QStringList ids;
    for (const RepairEntry &entry : entries)
        ids.append(entry.id);
    return ids;
}

} // namespace

// The tests follow an entry from stored map to screen: read() turns loosely typed data into an
// entry, the filter selects from a list of them, and toVariantMap() produces what the card shows.
// No database is involved; the platform is installed for its surroundings, such as the language of
// the card's texts.
class RepairEntryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { TestPlatform::install(); }

    void readsACompleteDocument()
    {
        const RepairEntry entry = RepairEntry::read(
            QStringLiteral("doc1"),
            {{QStringLiteral("vehicleCategory"), QStringLiteral("E_BIKE")},
             {QStringLiteral("brand"), QStringLiteral("Kettwerk")},
             {QStringLiteral("model"), QStringLiteral("Trail 7")},
             {QStringLiteral("errorCode"), QStringLiteral("503")},
             {QStringLiteral("title"), QStringLiteral("Sensor")},
             {QStringLiteral("description"), QStringLiteral("Magnet")},
             {QStringLiteral("solutionSteps"), QVariantList{QStringLiteral("a"), QStringLiteral("a")}},
             {QStringLiteral("difficulty"), QStringLiteral("HARD")},
             {QStringLiteral("communityVerified"), true},
             {QStringLiteral("imageUrl"), QString()},
             {QStringLiteral("sourceUrl"), QStringLiteral("https://example.org/503")}});
        QCOMPARE(entry.id, QStringLiteral("doc1"));
        // The constant is converted explicitly because QCOMPARE needs both sides to have the same
        // type.
        QCOMPARE(entry.vehicleCategory, VehicleCategory(VehicleCategory::eBike));
        // Repeated steps are kept, since a repair may need the same action twice; the list must
        // not be treated as a set.
        QCOMPARE(entry.solutionSteps, (QStringList{QStringLiteral("a"), QStringLiteral("a")}));
        QCOMPARE(entry.difficulty, RepairDifficulty::hard);
        QVERIFY(entry.communityVerified);
        // A stored empty text still counts as present and differs from a missing field. It is
        // imageAddress() that later turns it down as unusable.
        QCOMPARE(entry.imageUrl, std::optional<QString>(QString()));
        QCOMPARE(entry.sourceUrl, std::optional<QString>(QStringLiteral("https://example.org/503")));
        QVERIFY(!entry.lookupPending);
        QVERIFY(!entry.lookupRequestId);
    }

    // All rows share one set of expectations, so a row may only contain values that fall back to
    // the defaults.
    void badFieldsReadTheirDefaults_data()
    {
        QTest::addColumn<QVariantMap>("data");
        QTest::newRow("nothing at all") << QVariantMap();
        // Many of these values would pass a plain QVariant conversion: 7 becomes "7", while 1 and
        // the text "true" both become true. The expected defaults therefore require the reader to
        // check the stored type. The difficulty has the right type but the wrong letter case.
        QTest::newRow("mistyped everything")
            << QVariantMap{{QStringLiteral("vehicleCategory"), 3},
                           {QStringLiteral("brand"), 7},
                           {QStringLiteral("title"), QVariantList()},
                           {QStringLiteral("solutionSteps"), QVariantList{QStringLiteral("a"), 2}},
                           {QStringLiteral("difficulty"), QStringLiteral("hard")},
                           {QStringLiteral("communityVerified"), 1},
                           {QStringLiteral("imageUrl"), 5},
                           {QStringLiteral("lookupPending"), QStringLiteral("true")},
                           {QStringLiteral("researchedAt"), QStringLiteral("2026-01-01")}};
        // Lower case is not recognised, so this reads as the default e-scooter and not as an
        // e-bike.
        QTest::newRow("unknown category text") << QVariantMap{{QStringLiteral("vehicleCategory"), QStringLiteral("e_bike")}};
    }

    void badFieldsReadTheirDefaults()
    {
        QFETCH(QVariantMap, data);
        const RepairEntry entry = RepairEntry::read(QStringLiteral("x"), data);
        QCOMPARE(entry.vehicleCategory, VehicleCategory(VehicleCategory::eScooter));
        QVERIFY(entry.brand.isEmpty());
        QVERIFY(entry.title.isEmpty());
        // One number among the steps empties the whole list; the valid "a" is not kept, so half a
        // set of instructions is never shown as complete.
        QVERIFY(entry.solutionSteps.isEmpty());
        QCOMPARE(entry.difficulty, RepairDifficulty::easy);
        QVERIFY(!entry.communityVerified);
        QVERIFY(!entry.imageUrl);
        // A date stored as text is not parsed. Zero stands for no known check time, and the card
        // words that case differently.
        QCOMPARE(entry.checkedAtEpochMillis, qint64(0));
        QVERIFY(!entry.lookupPending);
        QVERIFY(!entry.lookupRequestId);
    }

    // With 1000, 3000 and 2000 the result is 3000. Without the researched milliseconds, the date
    // value counts as 2000 and beats 1000, which shows that it is converted to milliseconds before
    // the comparison.
    void checkTimeIsTheLatestOfThree()
    {
        const RepairEntry entry = RepairEntry::read(
            QStringLiteral("x"), {{QStringLiteral("lastVerifiedAtEpochMillis"), qint64(1000)},
                                  {QStringLiteral("researchedAtEpochMillis"), qint64(3000)},
                                  {QStringLiteral("researchedAt"), QDateTime::fromMSecsSinceEpoch(2000, Qt::UTC)}});
        QCOMPARE(entry.checkedAtEpochMillis, qint64(3000));
        const RepairEntry stamped = RepairEntry::read(
            QStringLiteral("x"), {{QStringLiteral("lastVerifiedAtEpochMillis"), qint64(1000)},
                                  {QStringLiteral("researchedAt"), QDateTime::fromMSecsSinceEpoch(2000, Qt::UTC)}});
        QCOMPARE(stamped.checkedAtEpochMillis, qint64(2000));
    }

    // The request id is taken from the document's own id, and only for a pending record; the
    // complete document above leaves it unset.
    void pendingRecordCarriesItsRequestId()
    {
        const RepairEntry entry = RepairEntry::read(QStringLiteral("req7"), {{QStringLiteral("lookupPending"), true}});
        QCOMPARE(entry.lookupRequestId, std::optional<QString>(QStringLiteral("req7")));
    }

    void onlyHttpsAddressesWithAHostAreUsed_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("usable");
        QTest::newRow("https with host") << QStringLiteral("https://example.org/a.jpg") << true;
        // A URL scheme is not case-sensitive, so the check must not compare the raw text with
        // "https".
        QTest::newRow("https in capitals") << QStringLiteral("HTTPS://example.org/a.jpg") << true;
        QTest::newRow("plain http") << QStringLiteral("http://example.org/a.jpg") << false;
        // The third slash begins the path, which leaves the host empty although the scheme is
        // right.
        QTest::newRow("https without host") << QStringLiteral("https:///a.jpg") << false;
        QTest::newRow("local file") << QStringLiteral("file:///etc/passwd") << false;
        QTest::newRow("script") << QStringLiteral("javascript:alert(1)") << false;
        QTest::newRow("relative") << QStringLiteral("/a.jpg") << false;
        // Everything before the @ is user information, so the real host is evil.example and not
        // the bank named in front. Checking only for https and a non-empty host would let this
        // address through.
        QTest::newRow("user information posing as the site") << QStringLiteral("https://bank.example@evil.example/") << false;
        QTest::newRow("empty") << QString() << false;
    }

    // Both fields get the same address and must be judged alike. A refused address is absent from
    // the accessors and reads as empty text in the card's map, so the card can test for emptiness
    // alone.
    void onlyHttpsAddressesWithAHostAreUsed()
    {
        QFETCH(QString, address);
        QFETCH(bool, usable);
        RepairEntry entry;
        entry.imageUrl = address;
        entry.sourceUrl = address;
        QCOMPARE(entry.imageAddress().has_value(), usable);
        QCOMPARE(entry.sourceAddress().has_value(), usable);
        const QVariantMap card = entry.toVariantMap();
        QCOMPARE(card.value(QStringLiteral("sourceAddress")).toString().isEmpty(), !usable);
        QCOMPARE(card.value(QStringLiteral("imageAddress")).toString().isEmpty(), !usable);
    }

    // One entry is rendered repeatedly while time and language change, so the text has to be built
    // on each call and not stored in the entry. Only the start of a dated line is compared; the
    // format of the date itself is left open.
    void checkLineOfTheCard()
    {
        TestPlatform p = TestPlatform::install();
        RepairEntry entry;
        QCOMPARE(entry.toVariantMap().value(QStringLiteral("checkedText")).toString(), QStringLiteral("Kein Prüfdatum hinterlegt."));
        entry.checkedAtEpochMillis = 1767225600000; // 2026-01-01 UTC
        QVERIFY(entry.toVariantMap().value(QStringLiteral("checkedText")).toString().startsWith(QStringLiteral("Stand: ")));
        p.setLanguage(QStringLiteral("en"));
        QVERIFY(entry.toVariantMap().value(QStringLiteral("checkedText")).toString().startsWith(QStringLiteral("As of: ")));
        entry.checkedAtEpochMillis = 0;
        QCOMPARE(entry.toVariantMap().value(QStringLiteral("checkedText")).toString(), QStringLiteral("No review date recorded."));
    }

    // An empty category text means no narrowing, as the first row with all five ids shows. This
    // differs from reading an entry, where a missing category becomes e-scooter.
    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("empty query lists all in stored order") << QString() << QString()
                                                              << QStringList{"1", "2", "3", "4", "5"};
        // The query is empty once its white space is removed, but the category still applies and
        // leaves 1 and 4.
        QTest::newRow("blanks and line breaks only list the category") << QStringLiteral(" \n\t ") << QStringLiteral("E_SCOOTER")
                                                                       << QStringList{"1", "4"};
        // The surrounding blanks are dropped and ERR2 matches. "Lenkerrohr" in the description of
        // entry 1 also contains "err", so this row would fail too if descriptions were searched.
        QTest::newRow("three letters with spaces, any case") << QStringLiteral("  err ") << QString() << QStringList{"4"};
        QTest::newRow("code in other case") << QStringLiteral("e10") << QString() << QStringList{"1"};
        QTest::newRow("model") << QStringLiteral("trail") << QString() << QStringList{"2"};
        QTest::newRow("brand") << QStringLiteral("LUMO") << QString() << QStringList{"4"};
        // The match may lie anywhere in the text, here at the end of "Kraftstoffpumpe".
        QTest::newRow("title") << QStringLiteral("pumpe") << QString() << QStringList{"5"};
        QTest::newRow("description is not searched") << QStringLiteral("lenkerrohr") << QString() << QStringList();
        // The stored code is ZÜND, so ignoring case has to work for letters outside ASCII as well,
        // while the next row keeps ü and u apart.
        QTest::newRow("accent matches itself") << QStringLiteral("zünd") << QString() << QStringList{"3"};
        QTest::newRow("accent is not folded") << QStringLiteral("zund") << QString() << QStringList();
        // The titles of 2 and 4 both contain the word; the category then removes 4, which is an
        // e-scooter.
        QTest::newRow("category narrows a match") << QStringLiteral("sensor") << QStringLiteral("E_BIKE") << QStringList{"2"};
        QTest::newRow("several matches keep their order") << QStringLiteral("sensor") << QString() << QStringList{"2", "4"};
    }

    void search()
    {
        QFETCH(QString, query);
        QFETCH(QString, category);
        QFETCH(QStringList, ids);
        QCOMPARE(entryIds(filterRepairEntries(knowledgeBase(), query, VehicleCategory::fromRawValue(category))), ids);
    }

    // The fallback happens while reading, so the filter sees an ordinary e-scooter and an entry of
    // an unknown kind can still be found under that category.
    void unknownCategoryIsFoundAsEScooter()
    {
        const RepairEntry entry = RepairEntry::read(QStringLiteral("odd"), {{QStringLiteral("vehicleCategory"), QStringLiteral("HOVERBOARD")}});
        QCOMPARE(entryIds(filterRepairEntries({entry}, QString(), VehicleCategory::eScooter)), QStringList{QStringLiteral("odd")});
    }
};

QUILLMERE_TEST_GUILESS_MAIN(RepairEntryTest)

#include "RepairEntryTest.moc"
