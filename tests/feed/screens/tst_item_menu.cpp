/*
 * Asks the menu for its entries and confirmations and checks which ones appear, in what order and
 * with what words. The menu is told about ownership, rights and available preferences through
 * flags, so the tests need neither an account nor a stored item. init() installs a fresh platform,
 * under which the texts are German; two tests then install another one and set it to English while
 * keeping the same menu object, which shows that texts are made at each call and not when the menu
 * is created.
 */
#include "ItemMenuEntries.h"
#include "TestRunner.h"

#include "testing/TestPlatform.h"
#include "text/FeatureText.h"

#include <QTest>

// Who sees which entries of an item's menu, and what its confirmations say.
class ItemMenuTest : public QObject
{
    Q_OBJECT

    static QStringList names(const QVariantList &entries)
    {
        // Keeps the names in menu order and drops the texts, so the table below checks order as
        // well as presence and doesn't depend on the language.
        QStringList result;
        for (const QVariant &entry : entries)
            result.append(entry.toMap().value(QStringLiteral("name")).toString());
        return result;
    }

private Q_SLOTS:
    void init()
    {
        TestPlatform::install();
    }

    void cleanup()
    {
        Platform::uninstall();
    }

    // The columns follow the argument order of the menu's entries() call, except that its fourth
    // argument has no column: the test passes false for it.
    void entries_data()
    {
        QTest::addColumn<bool>("isOwn");
        QTest::addColumn<bool>("canDelete");
        QTest::addColumn<bool>("canModerate");
        QTest::addColumn<bool>("hasMore");
        QTest::addColumn<bool>("hasLess");
        QTest::addColumn<QStringList>("expected");

        // Both preferences are available, yet neither appears: for an own item they are left out,
        // along with reporting and blocking.
        QTest::newRow("own item offers deletion only") << true << true << false << true << true << QStringList{"delete"};
        QTest::newRow("own item that may not be deleted offers nothing") << true << false << false << true << true
                                                                           << QStringList{};
        // Differs from the first row just in the right to moderate, which ownership overrules.
        QTest::newRow("own item never offers moderation") << true << true << true << true << true << QStringList{"delete"};
        QTest::newRow("another rider's item, seen by a member or moderator")
            << false << false << false << true << true << QStringList{"more", "less", "report", "block"};
        QTest::newRow("another rider's item, seen by the administrator")
            << false << true << false << true << true << QStringList{"more", "less", "delete", "report", "block"};
        // With each right and preference given, this row fixes the full order of six entries; the
        // other rows for another rider's item are this list with entries missing.
        QTest::newRow("moderation comes after deletion and before reporting")
            << false << true << true << true << true << QStringList{"more", "less", "delete", "moderate", "report", "block"};
        // Only the "more" preference is missing here; "less" moves up to the first place and the
        // rest keep their order.
        QTest::newRow("an absent preference drops its entry") << false << false << false << false << true
                                                               << QStringList{"less", "report", "block"};
    }

    void entries()
    {
        QFETCH(bool, isOwn);
        QFETCH(bool, canDelete);
        QFETCH(bool, canModerate);
        QFETCH(bool, hasMore);
        QFETCH(bool, hasLess);
        QFETCH(QStringList, expected);
        ItemMenuEntries menu;
        QCOMPARE(names(menu.entries(isOwn, canDelete, canModerate, false, hasMore, hasLess)), expected);
    }

    void textsFollowTheLanguage()
    {
        ItemMenuEntries menu;
        // Everything but ownership is true, so all six entries are there and the positions below
        // hold: 0 more, 1 less, 2 delete, 3 moderate, 4 report, 5 block. The fourth argument turns
        // the moderation entry into a release, hence "freigeben" at position 3.
        QVariantList entries = menu.entries(false, true, true, true, true, true);
        QCOMPARE(entries.at(0).toMap().value("text").toString(), QStringLiteral("Mehr davon"));
        QCOMPARE(entries.at(3).toMap().value("text").toString(), QStringLiteral("Beitrag freigeben"));
        QCOMPARE(entries.at(3).toMap().value("symbol").toString(), QStringLiteral("eye"));
        QVERIFY(entries.at(4).toMap().value("destructive").toBool());     // report
        QVERIFY(!entries.at(4).toMap().value("confirms").toBool());       // reports at once
        QVERIFY(entries.at(5).toMap().value("confirms").toBool());        // block asks first

        Platform::current();
        TestPlatform platform = TestPlatform::install();
        platform.setLanguage(QStringLiteral("en"));
        // Without the right to moderate the entry at 3 is gone, but "less" at 1 and "delete" at 2
        // stay where they were.
        entries = menu.entries(false, true, false, false, true, true);
        QCOMPARE(entries.at(1).toMap().value("text").toString(), QStringLiteral("Less like this"));
        QCOMPARE(entries.at(2).toMap().value("text").toString(), QStringLiteral("Delete post"));
    }

    void confirmations()
    {
        ItemMenuEntries menu;
        // The name contains "%2", which looks like a placeholder of QString::arg(). It must come
        // out unchanged, so the name can't be put in before another placeholder is filled.
        QVariantMap block = menu.confirmation(QStringLiteral("block"), QStringLiteral("mara_%2"), false);
        QCOMPARE(block.value("title").toString(), QStringLiteral("@mara_%2 blockieren?"));
        QCOMPARE(block.value("confirm").toString(), QStringLiteral("Blockieren"));
        QVERIFY(block.value("destructive").toBool());
        // The last argument chooses the direction of the moderation: true asks to release the
        // item, false to hide it. Moderation needs no name, so an empty one is passed.
        QCOMPARE(menu.confirmation(QStringLiteral("moderate"), {}, true).value("confirm").toString(),
                 QStringLiteral("Freigeben"));
        // Releasing isn't marked as destructive, unlike blocking above.
        QVERIFY(!menu.confirmation(QStringLiteral("moderate"), {}, true).value("destructive").toBool());
        QCOMPARE(menu.confirmation(QStringLiteral("moderate"), {}, false).value("title").toString(),
                 QStringLiteral("Beitrag sperren?"));
        QCOMPARE(menu.confirmation(QStringLiteral("delete"), {}, false).value("message").toString(),
                 QStringLiteral("Das kann nicht rückgängig gemacht werden."));
        // An empty map means there is nothing to ask, which fits the report entry, whose
        // "confirms" is false.
        QVERIFY(menu.confirmation(QStringLiteral("report"), {}, false).isEmpty());

        // The menu created above is used on, now under a platform set to English.
        TestPlatform platform = TestPlatform::install();
        platform.setLanguage(QStringLiteral("en"));
        QCOMPARE(menu.confirmation(QStringLiteral("block"), QStringLiteral("mara"), false).value("title").toString(),
                 QStringLiteral("Block @mara?"));
        QCOMPARE(menu.confirmation(QStringLiteral("moderate"), {}, true).value("confirm").toString(),
                 QStringLiteral("Release"));
        // The menu's entry is its own: another screen's "Freigeben" (a partner's approval) keeps its
        // own English text.
        QCOMPARE(featureText(QStringLiteral("Freigeben"), QStringLiteral("Approve")), QStringLiteral("Approve"));
        // The menu says "Hide" while the general translation of "Sperren" checked next is "Ban",
        // so the two must not share one entry: changing the shared word for the menu's sake would
        // change the other screen.
        QCOMPARE(menu.confirmation(QStringLiteral("moderate"), {}, false).value("confirm").toString(),
                 QStringLiteral("Hide"));
        QCOMPARE(localizedString(QStringLiteral("Sperren")), QStringLiteral("Ban")); // the console's user card
    }
};

QUILLMERE_TEST_GUILESS_MAIN(ItemMenuTest)
#include "tst_item_menu.moc"
