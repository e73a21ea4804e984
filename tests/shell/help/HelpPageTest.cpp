/*
 * Checks the help page on two levels: the static functions that build legal addresses and list the
 * page's texts, and the QML page itself, shown in a window and clicked. Addresses end in a
 * recording opener instead of a browser, so a test compares what would have been opened, in order.
 * The language and the functions host come from the test platform, which is installed anew for
 * each test.
 */
#include "help/HelpPage.h"
#include "TestRunner.h"

#include "Platform.h"
#include "testing/InMemorySettings.h"
#include "testing/RecordingUrlOpener.h"
#include "testing/TestPlatform.h"

#include "QmlScreen.h"

#include <QQuickItem>
#include <QTest>

namespace {

// The expected addresses below are built from this root by adding a slash and the suffix.
const QString root = QStringLiteral("https://legal.example.com/quillmereLegal");
const QUrl helpPage(QStringLiteral("qrc:/qt/qml/Quillmere/Shell/help/qml/HelpView.qml"));

} // namespace

class HelpPageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_platform = TestPlatform::install(); }
    void cleanup()
    {
        // The page is closed while the platform is still installed, so nothing on screen outlives
        // the services it uses.
        m_screen.close();
        Platform::uninstall();
    }

    // An empty address in the last column means that the root is refused and nothing is opened.
    void legalAddresses_data()
    {
        QTest::addColumn<QString>("legalRoot");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("address");

        QTest::newRow("privacy") << root << "datenschutz" << root + "/datenschutz";
        QTest::newRow("terms") << root << "nutzungsbedingungen" << root + "/nutzungsbedingungen";
        // Plain http with a port is accepted as well, not only https.
        QTest::newRow("plain http") << "http://localhost:5001/quillmereLegal" << "impressum"
                                    << "http://localhost:5001/quillmereLegal/impressum";
        QTest::newRow("empty root") << "" << "impressum" << "";
        // Without a scheme the text is no web address, even though it looks like a host and a
        // path.
        QTest::newRow("no scheme") << "legal.example.com/quillmereLegal" << "impressum" << "";
        QTest::newRow("space in host") << "https://legal example.com/quillmereLegal" << "impressum" << "";
        // A well-formed URL is not enough: the scheme has to be a web one, which also rules out
        // the script row.
        QTest::newRow("not a web address") << "file:///etc/quillmereLegal" << "impressum" << "";
        QTest::newRow("script") << "javascript:alert(1)//x" << "impressum" << "";
    }

    void legalAddresses()
    {
        QFETCH(QString, legalRoot);
        QFETCH(QString, suffix);
        QFETCH(QString, address);

        const bool opened = HelpPage::open(legalRoot, suffix);

        QCOMPARE(opened, !address.isEmpty());
        // A refused root must leave the opener's record empty, not holding an empty URL; the
        // returned flag alone would not show that.
        const QList<QUrl> expected = address.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(address)};
        QCOMPARE(m_platform.urlOpener->opened(), expected);
    }

    void legalRootFollowsTheFunctionsHost()
    {
        QCOMPARE(HelpPage::defaultLegalRoot(), QStringLiteral("https://functions.quillmere.app/quillmereLegal"));
        // The host is looked up at each call: a setting changed after the first call shows in the
        // second.
        m_platform.settings->setValue(HelpPage::functionsHostKey, QStringLiteral("eu.functions.example.org"));
        QCOMPARE(HelpPage::defaultLegalRoot(), QStringLiteral("https://eu.functions.example.org/quillmereLegal"));
    }

    void pageTexts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("firstTopic");
        QTest::addColumn<QString>("privacy");

        QTest::newRow("de") << "de" << "Feed" << "Datenschutzerklärung";
        QTest::newRow("en") << "en" << "Feed" << "Privacy policy";
    }

    // The titles follow the language, while the suffix of the privacy document stays the German
    // word in both rows, since it is part of the address and not a text for the reader.
    void pageTexts()
    {
        QFETCH(QString, language);
        QFETCH(QString, firstTopic);
        QFETCH(QString, privacy);
        m_platform.setLanguage(language);

        const QVariantList topics = HelpPage::topics();
        // onlyTheFirstTopicHasNoDivider() loops over the same six topics, so both places change
        // together.
        QCOMPARE(topics.size(), 6);
        QCOMPARE(topics.first().toMap().value(QStringLiteral("title")).toString(), firstTopic);
        const QVariantList documents = HelpPage::legalDocuments();
        QCOMPARE(documents.size(), 3);
        QCOMPARE(documents.at(1).toMap().value(QStringLiteral("title")).toString(), privacy);
        QCOMPARE(documents.at(1).toMap().value(QStringLiteral("suffix")).toString(), QStringLiteral("datenschutz"));
    }

    void rowsOpenTheirDocuments_data()
    {
        QTest::addColumn<QString>("legalRoot");
        QTest::addColumn<QStringList>("opened");

        // The order is that of the clicks below, not that of the page's layout.
        QTest::newRow("valid root") << root
                                    << QStringList{root + "/nutzungsbedingungen", root + "/datenschutz", root + "/impressum"};
        // The rows are still there and can be clicked, but no click opens anything.
        QTest::newRow("invalid root") << "not a root" << QStringList();
    }

    void rowsOpenTheirDocuments()
    {
        QFETCH(QString, legalRoot);
        QFETCH(QStringList, opened);
        QVERIFY(m_screen.showFile(helpPage, {{QStringLiteral("legalRoot"), legalRoot}}, 1400));
        // The clicks need a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_screen.window()));

        for (const QString &suffix : {QStringLiteral("nutzungsbedingungen"), QStringLiteral("datenschutz"), QStringLiteral("impressum")})
            qmlscreen::click(find(QStringLiteral("legal_") + suffix));

        QStringList seen;
        for (const QUrl &url : m_platform.urlOpener->opened())
            seen.append(url.toString());
        QCOMPARE(seen, opened);
    }

    void theTitleStandsOnThePageUnlessItsHostShowsIt_data()
    {
        QTest::addColumn<bool>("showsTitle");
        QTest::newRow("shown alone") << true;
        QTest::newRow("under a host's title bar") << false;
    }

    void theTitleStandsOnThePageUnlessItsHostShowsIt()
    {
        QFETCH(bool, showsTitle);
        QVERIFY(m_screen.showFile(helpPage, {{QStringLiteral("showsTitle"), showsTitle}}));
        // The title is hidden, not left out: find() would abort the run if the item were missing
        // from the tree.
        QCOMPARE(find(QStringLiteral("navigationTitle"))->isVisible(), showsTitle);
    }

    void onlyTheFirstTopicHasNoDivider()
    {
        QVERIFY(m_screen.showFile(helpPage));

        for (int i = 0; i < 6; ++i) {
            // Looked up inside its own topic, because the topics share the name "divider" and a
            // search from the page would not tell them apart.
            QQuickItem *divider = qmlscreen::findItem(find(QStringLiteral("topic_") + QString::number(i)), QStringLiteral("divider"));
            QVERIFY(divider);
            QCOMPARE(divider->isVisible(), i > 0);
        }
    }

private:
    // Items made by a Repeater are no QObject children of the page: the item tree is walked.
    QQuickItem *find(const QString &name) const
    {
        QQuickItem *item = qmlscreen::findItem(m_screen.root(), name);
        // Ends the whole run instead of failing one test, so callers can use the result without a
        // null check.
        if (!item)
            qFatal("no item %s", qPrintable(name));
        return item;
    }

    TestPlatform m_platform;
    qmlscreen::Screen m_screen;
};

QUILLMERE_TEST_MAIN(HelpPageTest)
#include "HelpPageTest.moc"
