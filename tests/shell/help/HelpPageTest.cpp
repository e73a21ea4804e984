#include "help/HelpPage.h"
#include "TestRunner.h"

#include "Platform.h"
#include "testing/InMemorySettings.h"
#include "testing/RecordingUrlOpener.h"
#include "testing/TestPlatform.h"

#include <QQuickItem>
#include <QQuickView>
#include <QTest>

namespace {

const QString root = QStringLiteral("https://legal.example.com/quillmereLegal");

} // namespace

class HelpPageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_platform = TestPlatform::install(); }
    void cleanup() { Platform::uninstall(); }

    void legalAddresses_data()
    {
        QTest::addColumn<QString>("legalRoot");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("address");

        QTest::newRow("privacy") << root << "datenschutz" << root + "/datenschutz";
        QTest::newRow("terms") << root << "nutzungsbedingungen" << root + "/nutzungsbedingungen";
        QTest::newRow("plain http") << "http://localhost:5001/quillmereLegal" << "impressum"
                                    << "http://localhost:5001/quillmereLegal/impressum";
        QTest::newRow("empty root") << "" << "impressum" << "";
        QTest::newRow("no scheme") << "legal.example.com/quillmereLegal" << "impressum" << "";
        QTest::newRow("space in host") << "https://legal example.com/quillmereLegal" << "impressum" << "";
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
        const QList<QUrl> expected = address.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(address)};
        QCOMPARE(m_platform.urlOpener->opened(), expected);
    }

    void legalRootFollowsTheFunctionsHost()
    {
        QCOMPARE(HelpPage::defaultLegalRoot(), QStringLiteral("https://functions.quillmere.app/quillmereLegal"));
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

    void pageTexts()
    {
        QFETCH(QString, language);
        QFETCH(QString, firstTopic);
        QFETCH(QString, privacy);
        m_platform.setLanguage(language);

        const QVariantList topics = HelpPage::topics();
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

        QTest::newRow("valid root") << root
                                    << QStringList{root + "/nutzungsbedingungen", root + "/datenschutz", root + "/impressum"};
        QTest::newRow("invalid root") << "not a root" << QStringList();
    }

    void rowsOpenTheirDocuments()
    {
        QFETCH(QString, legalRoot);
        QFETCH(QStringList, opened);
        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.setInitialProperties({{QStringLiteral("legalRoot"), legalRoot}});
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(390, 1400);
        view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Shell/help/qml/HelpView.qml")));
        QVERIFY2(view.status() == QQuickView::Ready, qPrintable(view.errors().isEmpty() ? QString() : view.errors().first().toString()));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        for (const QString &suffix : {QStringLiteral("nutzungsbedingungen"), QStringLiteral("datenschutz"), QStringLiteral("impressum")})
            tapCentre(view, find(view, QStringLiteral("legal_") + suffix));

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
        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.setInitialProperties({{QStringLiteral("showsTitle"), showsTitle}});
        view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Shell/help/qml/HelpView.qml")));
        QVERIFY(view.status() == QQuickView::Ready);
        QCOMPARE(find(view, QStringLiteral("navigationTitle"))->isVisible(), showsTitle);
    }

    void onlyTheFirstTopicHasNoDivider()
    {
        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Shell/help/qml/HelpView.qml")));
        QVERIFY(view.status() == QQuickView::Ready);

        for (int i = 0; i < 6; ++i) {
            QQuickItem *divider = findIn(find(view, QStringLiteral("topic_") + QString::number(i)), QStringLiteral("divider"));
            QVERIFY(divider);
            QCOMPARE(divider->isVisible(), i > 0);
        }
    }

private:
    // Walks the visual tree: items made by a Repeater are not QObject children of the page.
    static QQuickItem *findIn(QQuickItem *item, const QString &name)
    {
        if (item->objectName() == name)
            return item;
        for (QQuickItem *child : item->childItems()) {
            if (QQuickItem *found = findIn(child, name))
                return found;
        }
        return nullptr;
    }

    static QQuickItem *find(QQuickView &view, const QString &name)
    {
        QQuickItem *item = findIn(view.rootObject(), name);
        if (!item)
            qFatal("no item %s", qPrintable(name));
        return item;
    }

    static void tapCentre(QQuickView &view, QQuickItem *item)
    {
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }

    TestPlatform m_platform;
};

QUILLMERE_TEST_MAIN(HelpPageTest)
#include "HelpPageTest.moc"
