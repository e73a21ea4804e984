/*
 * Checks how a rider's bio becomes text with links. findLinks is held to the position, length and
 * address of each link, ProfileBioText::markupOf to the exact escaped markup, and
 * ProfileBioText::open to whether it hands an address on. The table-driven tests run once for each
 * row of their _data partner. The opening test installs a TestPlatform first, so its recording
 * opener receives the address.
 */
#include "TestRunner.h"

#include "LinkFinder.h"
#include "bio/ProfileBioText.h"

#include "testing/RecordingUrlOpener.h"
#include "testing/TestPlatform.h"

#include <QTest>

class ProfileBioTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void linksAreFoundWhereTheyStand_data()
    {
        QTest::addColumn<QString>("bio");
        // Flattened pairs, so link i has its start at 2 * i and its length at 2 * i + 1.
        QTest::addColumn<QList<int>>("ranges"); // start, length, start, length, ...
        QTest::addColumn<QStringList>("urls");
        QTest::newRow("no address") << "Fahre Simson seit 2010." << QList<int>{} << QStringList{};
        // "Tour: " fills positions 0 to 5, so the link starts at 6. Its 21 characters leave out
        // the closing full stop, and the address comes back with scheme and host in lower case.
        QTest::newRow("https in capitals") << "Tour: HTTPS://Example.com/a." << QList<int>{6, 21}
                                           << QStringList{"https://example.com/a"};
        // The ftp address between the links takes positions 19 to 33 and yields nothing, so the
        // second link starts at 35.
        QTest::newRow("two links, one refused between")
            << "a http://x.example ftp://y.example https://z.example/p?q=1 b" << QList<int>{2, 16, 35, 23}
            << QStringList{"http://x.example", "https://z.example/p?q=1"};
        QTest::newRow("user information is no link") << "https://bank.example@evil.example" << QList<int>{} << QStringList{};
        QTest::newRow("mail is no link") << "mail: ben@example.com" << QList<int>{} << QStringList{};
        QTest::newRow("empty") << "" << QList<int>{} << QStringList{};
    }

    void linksAreFoundWhereTheyStand()
    {
        QFETCH(QString, bio);
        QFETCH(QList<int>, ranges);
        QFETCH(QStringList, urls);
        const QList<FoundLink> links = findLinks(bio);
        // The sizes are compared first because the loop indexes urls and ranges by the links
        // found.
        QCOMPARE(links.size(), urls.size());
        for (int i = 0; i < links.size(); ++i) {
            QCOMPARE(int(links.at(i).start), ranges.at(2 * i));
            QCOMPARE(int(links.at(i).length), ranges.at(2 * i + 1));
            QCOMPARE(links.at(i).url.toString(), urls.at(i));
        }
    }

    void markupInABioIsShownAsText()
    {
        // The ampersand is escaped in the href as well as in the visible text, and the line break
        // becomes a br tag.
        QCOMPARE(ProfileBioText::markupOf("<b>fett</b> & \"x\"\nhttps://a.example/?x=1&y=2"),
                 QStringLiteral("&lt;b&gt;fett&lt;/b&gt; &amp; &quot;x&quot;<br>"
                                "<a href=\"https://a.example/?x=1&amp;y=2\">https://a.example/?x=1&amp;y=2</a>"));
        QCOMPARE(ProfileBioText::markupOf("<a href=\"javascript:x\">klick</a>"),
                 QStringLiteral("&lt;a href=&quot;javascript:x&quot;&gt;klick&lt;/a&gt;"));
        QCOMPARE(ProfileBioText::markupOf(""), QString());
    }

    // A tapped link goes to the platform's opener (which tells the rider when nothing opens it);
    // nothing but a web address with a host is handed on.
    void aTappedLinkGoesToThePlatformsOpener_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("handedOn");
        QTest::newRow("https") << "https://a.example/?x=1&y=2" << true;
        QTest::newRow("http") << "http://a.example" << true;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("local file") << "file:///etc/passwd" << false;
        QTest::newRow("no host") << "https:///x" << false;
    }

    void aTappedLinkGoesToThePlatformsOpener()
    {
        QFETCH(QString, link);
        QFETCH(bool, handedOn);
        TestPlatform p = TestPlatform::install();
        QCOMPARE(ProfileBioText().open(link), handedOn);
        // The whole list is compared, so a refused link must leave the opener untouched and an
        // accepted one must arrive exactly once.
        QCOMPARE(p.urlOpener->opened(), handedOn ? QList<QUrl>{QUrl(link)} : QList<QUrl>{});
    }
};

QUILLMERE_TEST_GUILESS_MAIN(ProfileBioTest)
#include "ProfileBioTest.moc"
