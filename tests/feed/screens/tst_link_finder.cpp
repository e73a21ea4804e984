/*
 * Runs a table of post texts through firstURL and compares each result, as a string, with the
 * address a reader should get. Qt Test calls firstLink once per row that firstLink_data adds, so a
 * new rule of the grammar needs only a new row. An empty expected string stands for no link.
 */
#include "LinkFinder.h"
#include "TestRunner.h"

#include <QTest>

// The grammar of the link finder: which text counts as the first web link of a post.
class LinkFinderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstLink_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // empty: no link

        QTest::newRow("an https address") << "Route: https://example.com/tour?id=3" << "https://example.com/tour?id=3";
        QTest::newRow("an http address") << "http://example.com" << "http://example.com";
        // QUrl keeps scheme and host in lower case, so both come back changed, while the capital A
        // of the path stays.
        QTest::newRow("a scheme in capitals counts") << "HTTPS://Example.com/A" << "https://example.com/A";
        QTest::newRow("a bare domain gains http") << "Treffen auf example.com/treffen" << "http://example.com/treffen";
        QTest::newRow("a bare domain with subdomains") << "www.roller-club.de ist neu" << "http://www.roller-club.de";
        QTest::newRow("a full stop after a link is left out") << "Siehe https://example.com/a." << "https://example.com/a";
        QTest::newRow("a comma after a bare domain is left out") << "example.com, dann" << "http://example.com";
        QTest::newRow("a closing bracket around a link is left out") << "(https://example.com/a)" << "https://example.com/a";
        // This closing bracket has its opening partner inside the link and belongs to it; in the
        // row above the partner stands before the link.
        QTest::newRow("brackets inside a link stay") << "https://example.com/wiki/Roller_(Fahrzeug)"
                                                     << "https://example.com/wiki/Roller_(Fahrzeug)";
        QTest::newRow("the first of two links wins") << "a.example.org und https://b.example.org" << "http://a.example.org";
        QTest::newRow("an e-mail address is no web link") << "Schreib an lena@example.com" << "";
        QTest::newRow("an e-mail address gives way to a later link")
            << "lena@example.com oder https://example.org/kontakt" << "https://example.org/kontakt";
        QTest::newRow("a mailto link is no web link") << "mailto:lena@example.com" << "";
        QTest::newRow("another scheme is no web link") << "ftp://files.example.com/a.zip" << "";
        QTest::newRow("another scheme gives way to a later web link")
            << "ftp://files.example.com und https://example.com" << "https://example.com";
        // The text before the @ is user information, so the host would be evil.example and not
        // bank.example. The whole candidate is dropped, not cut down to its host.
        QTest::newRow("user information is refused") << "https://bank.example@evil.example/login" << "";
        QTest::newRow("user information gives way to a later link")
            << "https://a@b.example dann https://c.example" << "https://c.example";
        QTest::newRow("a word with a dot and a one-letter end is none") << "z.B. morgen" << "";
        QTest::newRow("a decimal number is none") << "Es waren 42.5 km" << "";
        QTest::newRow("text without links") << "Schöne Ausfahrt heute!" << "";
        QTest::newRow("empty text") << "" << "";
    }

    void firstLink()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const std::optional<QUrl> found = firstURL(text);
        // A missing link becomes an empty QUrl, whose string is empty and so equals the empty
        // expectation.
        QCOMPARE(found.value_or(QUrl()).toString(), expected);
    }
};

QUILLMERE_TEST_GUILESS_MAIN(LinkFinderTest)
#include "tst_link_finder.moc"
