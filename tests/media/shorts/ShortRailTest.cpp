/*
 * Most cases call the rail's static helpers with plain values and compare the returned text or
 * list of names, so they need no rail on screen; one shares through a real rail and reads what the
 * platform's recording sheet received. Language, settings and that sheet belong to the platform
 * installed for each case, so a case sets what it depends on before it calls the helper.
 */
#include "TestRunner.h"

#include "shorts/ShortRail.h"
#include "shorts/ShortShare.h"

#include "root/RootViewModel.h"
#include "root/SharedLink.h"

#include "Platform.h"
#include "device/Settings.h"
#include "testing/RecordingShareSheet.h"
#include "testing/TestPlatform.h"

#include <QTest>

// The action rail: the share text and its address, and the item menu by role and ownership.
class ShortRailTest : public QObject
{
    Q_OBJECT

    TestPlatform p;

private Q_SLOTS:
    // Qt Test calls this before every test function and every data row, so a language or share
    // host set by one case does not reach the next.
    void init() { p = TestPlatform::install(); }
    void cleanup() { Platform::uninstall(); }

    void theShareTextNamesTheAuthorAndTheVideo()
    {
        // German whatever the device language.
        p.setLanguage(QStringLiteral("en"));
        // The language is set to English first, so a text that followed the device language would
        // fail here.
        QCOMPARE(ShortShare::text(QStringLiteral("anna"), QStringLiteral("abc")),
                 QStringLiteral("Schau dir dieses Video auf Quillmere an: @anna\nhttps://quillmere.app/quillmere/share/video/abc"));
    }

    void theAddressFollowsTheShareHostAndOpensAsAVideo()
    {
        // This setting has to be written before both calls below: the address is built from the
        // host, and the reader is given the same host to recognise it.
        Platform::current().settings().setValue(RootViewModel::shareHostKey, QStringLiteral("share.example.org"));
        const QUrl address = ShortShare::address(QStringLiteral("abc"));
        QCOMPARE(address.toString(), QStringLiteral("https://share.example.org/quillmere/share/video/abc"));
        const std::optional<SharedLink> link = SharedLink::read(address, RootViewModel::shareHost());
        // Both levels are checked because the lines below dereference them; QVERIFY leaves the
        // function on failure, so they do not run on an empty link.
        QVERIFY(link && link->target);
        QCOMPARE(link->target->kind, QStringLiteral("video"));
        QCOMPARE(link->target->id, QStringLiteral("abc"));
    }

    void sharingHandsTheTextToTheSheet()
    {
        ShortRail rail;
        rail.share(nullptr, QStringLiteral("anna"), QStringLiteral("abc"));
        // Comparing whole lists also checks the count: exactly one text was shared.
        QCOMPARE(p.shareSheet->shared(), QStringList{ShortShare::text(QStringLiteral("anna"), QStringLiteral("abc"))});
    }

    // A short a moderator hid carries a notice for whoever still sees it: the author that only they
    // do, a moderator or the administrator that others do not, as a post tells its author.
    void aHiddenShortSaysSoToWhoeverSeesIt_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("own");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("notice");

        // The role travels as an int, so the enum needs no registration as a meta type for the
        // data table; the test casts it back.
        QTest::newRow("the author") << "en" << true << true << int(UserRole::member)
                                    << QStringLiteral("Hidden by a moderator – visible only to you");
        QTest::newRow("a moderator") << "en" << true << false << int(UserRole::moderator)
                                     << QStringLiteral("Hidden by a moderator – not visible to others");
        QTest::newRow("a moderator, German") << "de" << true << false << int(UserRole::moderator)
                                             << QStringLiteral("Vom Moderator gesperrt – für andere nicht sichtbar");
        QTest::newRow("the administrator") << "en" << true << false << int(UserRole::admin)
                                           << QStringLiteral("Hidden by a moderator – not visible to others");
        // Hidden alone is not enough: a member who does not own the short gets an empty notice.
        // The row after it covers the reverse, a moderator looking at a short that is not hidden.
        QTest::newRow("another rider") << "en" << true << false << int(UserRole::member) << QString();
        QTest::newRow("a short shown to everyone") << "en" << false << false << int(UserRole::moderator) << QString();
    }

    void aHiddenShortSaysSoToWhoeverSeesIt()
    {
        QFETCH(QString, language);
        QFETCH(bool, hidden);
        QFETCH(bool, own);
        QFETCH(int, role);
        QFETCH(QString, notice);
        p.setLanguage(language);
        QCOMPARE(ShortRail::hiddenNotice(hidden, own, UserRole(role)), notice);
    }

    void menuEntriesByRoleAndOwnership_data()
    {
        QTest::addColumn<bool>("own");
        QTest::addColumn<int>("role");
        QTest::addColumn<QStringList>("entries");

        // The lists are compared in order, so the position of each entry matters as well as its
        // presence; for the administrator, delete stands between less and report.
        const QStringList others{"more", "less", "report", "block"};
        const QStringList othersForAdmin{"more", "less", "delete", "report", "block"};
        QTest::newRow("own short: only delete") << true << int(UserRole::member) << QStringList{"delete"};
        // Ownership decides before role: the same moderator gets four entries on another rider's
        // short and just delete here.
        QTest::newRow("own short of a moderator: only delete") << true << int(UserRole::moderator) << QStringList{"delete"};
        QTest::newRow("another rider's short") << false << int(UserRole::member) << others;
        QTest::newRow("a moderator gets neither delete nor moderation") << false << int(UserRole::moderator) << others;
        QTest::newRow("the administrator may delete any short") << false << int(UserRole::admin) << othersForAdmin;
    }

    void menuEntriesByRoleAndOwnership()
    {
        QFETCH(bool, own);
        QFETCH(int, role);
        QFETCH(QStringList, entries);
        QStringList names;
        // Role and ownership first become options, and the menu turns those into entries. For
        // example, own false with the administrator role gives more, less, delete, report, block.
        for (ItemMenu::Entry entry : ItemMenu::entries(ShortRail::menuOptions(own, UserRole(role))))
            names.append(ItemMenu::name(entry));
        QCOMPARE(names, entries);
    }
};

// The class has Q_OBJECT in a source file, so the moc output must be included after it; without
// that include its meta object is not defined.
QUILLMERE_TEST_GUILESS_MAIN(ShortRailTest)
#include "ShortRailTest.moc"
