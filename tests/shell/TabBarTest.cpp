#include "tabs/AppTab.h"
#include "request/CreateRequest.h"
#include "TestRunner.h"

#include "testing/TestPlatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// The tab bar: its items and titles, and what its buttons ask for when tapped.
class TabBarTest : public QObject
{
    Q_OBJECT

    struct Bar
    {
        std::unique_ptr<QQmlEngine> engine = std::make_unique<QQmlEngine>();
        std::unique_ptr<QQuickWindow> window = std::make_unique<QQuickWindow>();
        std::unique_ptr<QObject> object;
        QQuickItem *item = nullptr;
    };

    std::unique_ptr<Bar> showBar(int selection, bool rideActive, int width = 390)
    {
        auto bar = std::make_unique<Bar>();
        bar->engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(bar->engine.get(),
                                QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Shell/tabs/qml/QuillmereTabBar.qml")));
        bar->object.reset(component.createWithInitialProperties(
            {{QStringLiteral("selection"), selection}, {QStringLiteral("rideActive"), rideActive}}));
        if (!bar->object)
            qFatal("%s", qPrintable(component.errorString()));
        bar->item = qobject_cast<QQuickItem *>(bar->object.get());
        bar->window->resize(width, 80);
        bar->item->setParentItem(bar->window->contentItem());
        bar->item->setWidth(width);
        bar->window->show();
        if (!QTest::qWaitForWindowExposed(bar->window.get()))
            qFatal("the window did not show");
        return bar;
    }

    static void tap(Bar &bar, QQuickItem *target)
    {
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(bar.window.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }

    // Walks the visual tree: a Repeater's items are visual children only.
    static QQuickItem *find(QQuickItem *item, const QString &name)
    {
        if (item->objectName() == name)
            return item;
        for (QQuickItem *child : item->childItems()) {
            if (QQuickItem *found = find(child, name))
                return found;
        }
        return nullptr;
    }

    static QQuickItem *find(Bar &bar, const QString &name) { return find(bar.item, name); }

private Q_SLOTS:
    void init() { TestPlatform::install(); }
    void cleanup() { Platform::uninstall(); }

    void itemsInOrder_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("titles");

        QTest::newRow("de") << "de" << QStringList{"Feed", "Garage", "Reparatur", "Fahrt", "Feedback", "Profil"};
        QTest::newRow("en") << "en" << QStringList{"Feed", "Garage", "Repair", "Ride", "Feedback", "Profile"};
    }

    void itemsInOrder()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, titles);
        TestPlatform::install().setLanguage(language);

        const QList<AppTabItem> items = appTabItems();
        QStringList shown;
        QList<int> tabs;
        for (const AppTabItem &item : items) {
            shown.append(item.title);
            tabs.append(int(item.tab));
        }
        QCOMPARE(shown, titles);
        QCOMPARE(tabs, (QList<int>{0, 1, 2, 3, 4, 5}));
        QCOMPARE(items.at(3).icon, QStringLiteral("cross.case"));
    }

    void tappingATabAsksForIt()
    {
        auto bar = showBar(int(AppTab::Feed), false);
        QSignalSpy requests(bar->object.get(), SIGNAL(selectionRequested(int)));
        QSignalSpy again(bar->object.get(), SIGNAL(reselected(int)));
        QQuickItem *garage = find(*bar, QStringLiteral("tabButton%1").arg(int(AppTab::Garage)));
        QVERIFY(garage);
        tap(*bar, garage);
        QCOMPARE(requests.count(), 1);
        QCOMPARE(requests.first().first().toInt(), int(AppTab::Garage));
        QCOMPARE(again.count(), 0);

        // The selected tab again asks for itself: the selection stays as it is, and the host hears
        // that it was tapped again.
        tap(*bar, find(*bar, QStringLiteral("tabButton%1").arg(int(AppTab::Feed))));
        QCOMPARE(requests.last().first().toInt(), int(AppTab::Feed));
        QCOMPARE(again.count(), 1);
        QCOMPARE(again.first().first().toInt(), int(AppTab::Feed));
        QVERIFY(!CreateRequest::shared().pending());
    }

    void createButtonRaisesTheRequestAndSelectsTheFeed()
    {
        auto bar = showBar(int(AppTab::Profile), false);
        QSignalSpy requests(bar->object.get(), SIGNAL(selectionRequested(int)));
        QQuickItem *create = find(*bar, QStringLiteral("createButton"));
        QVERIFY(create);
        // The create button sits in the middle of the seven.
        const double centre = create->mapToScene(QPointF(create->width() / 2, 0)).x();
        QVERIFY(qAbs(centre - 195) < 1);

        tap(*bar, create);
        QCOMPARE(requests.count(), 1);
        QVERIFY(CreateRequest::shared().pending());
        QCOMPARE(requests.first().first().toInt(), int(AppTab::Feed));
    }

    // On the feed tab the create button is no tap of the feed's tab again: a profile or chat open
    // on the feed stays, and the composer opens over it.
    void createButtonOnTheFeedIsNoTapOfItsTabAgain()
    {
        auto bar = showBar(int(AppTab::Feed), false);
        QSignalSpy again(bar->object.get(), SIGNAL(reselected(int)));
        tap(*bar, find(*bar, QStringLiteral("createButton")));
        QVERIFY(CreateRequest::shared().pending());
        QCOMPARE(again.count(), 0);
    }

    // Every label has one size, fitted to the longest title; none is cut off, the selected one
    // (drawn bolder) neither, at any width of a phone's or a desktop window's: where the smallest
    // common size is too large, the one label shrinks further.
    void labelsShareOneFittingSize_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("selection");
        QTest::addColumn<int>("width");
        for (const char *language : {"de", "en"}) {
            for (const int selection : {int(AppTab::Repair), int(AppTab::Feedback)}) {
                for (int width = 330; width <= 480; width += 6)
                    QTest::addRow("%s, tab %d selected, %d wide", language, selection, width) << language << selection << width;
            }
        }
    }

    void labelsShareOneFittingSize()
    {
        QFETCH(QString, language);
        QFETCH(int, selection);
        QFETCH(int, width);
        TestPlatform platform = TestPlatform::install();
        platform.setLanguage(language);
        auto bar = showBar(selection, false, width);
        QList<qreal> sizes;
        for (int tab = int(AppTab::Feed); tab <= int(AppTab::Profile); ++tab) {
            QQuickItem *label = find(*bar, QStringLiteral("tabLabel%1").arg(tab));
            QVERIFY(label);
            QVERIFY2(!label->property("truncated").toBool(), qPrintable(label->property("text").toString()));
            sizes.append(label->property("font").value<QFont>().pixelSize());
        }
        QVERIFY(sizes.first() >= 8);
        for (qreal size : std::as_const(sizes))
            QCOMPARE(size, sizes.first());
    }

    void rideDotOnlyOnTheRideTab_data()
    {
        QTest::addColumn<bool>("rideActive");
        QTest::addColumn<int>("selection");
        QTest::newRow("riding, feed selected") << true << int(AppTab::Feed);
        QTest::newRow("riding, ride tab selected") << true << int(AppTab::Safety);
        QTest::newRow("not riding") << false << int(AppTab::Safety);
    }

    void rideDotOnlyOnTheRideTab()
    {
        QFETCH(bool, rideActive);
        QFETCH(int, selection);
        auto bar = showBar(selection, rideActive);
        for (int tab = int(AppTab::Feed); tab <= int(AppTab::Profile); ++tab) {
            QQuickItem *button = find(*bar, QStringLiteral("tabButton%1").arg(tab));
            QVERIFY(button);
            QQuickItem *dot = find(button, QStringLiteral("rideDot"));
            QVERIFY(dot);
            QCOMPARE(dot->isVisible(), rideActive && tab == int(AppTab::Safety));
        }
    }

    // The shadow around the bar is in the bar's first frame, darkest just below the bar and gone
    // where the bar lies, and no thread of Qt's own paints it: a canvas painted on a thread of its
    // own held the UI thread in the scene's sync whenever a busy machine stopped that thread, and
    // the app's end waited for it.
    void theShadowIsDrawnOnceWithoutAThreadOfItsOwn()
    {
        const auto paintingThreads = [] {
            int count = 0;
            for (const QFileInfo &task : QDir(QStringLiteral("/proc/self/task")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                QFile name(task.filePath() + QStringLiteral("/comm"));
                if (name.open(QIODevice::ReadOnly) && name.readAll().startsWith("QQuickContext2D"))
                    ++count;
            }
            return count;
        };
        const int before = paintingThreads();
        auto bar = showBar(int(AppTab::Feed), false, 390);
        bar->window->setColor(Qt::white);
        const QImage frame = bar->window->grabWindow();
        QCOMPARE(paintingThreads(), before);
        // The bar lies 8 points from the top, 64 high; its shadow falls 6 below it.
        const auto darkness = [&](int y) { return 255 - qGray(frame.pixel(frame.width() / 2, int(y * frame.devicePixelRatio()))); };
        QVERIFY2(darkness(76) > 20, qPrintable(QString::number(darkness(76))));
        QVERIFY2(darkness(2) < darkness(76), qPrintable(QStringLiteral("%1 above, %2 below").arg(darkness(2)).arg(darkness(76))));
    }
};

QUILLMERE_TEST_MAIN(TabBarTest)
#include "TabBarTest.moc"
