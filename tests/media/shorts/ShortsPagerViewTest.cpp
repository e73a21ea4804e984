#include "FeedScreenState.h"
#include "PagerVideos.h"
#include "QmlScreen.h"
#include "ScreenFixtures.h"
#include "TestRunner.h"

#include "shorts/ShortsPagerState.h"

#include "FeedItemListModel.h"
#include "Platform.h"
#include "state/FeedViewModel.h"

#include <QQmlEngine>
#include <QTest>

#include <memory>

using namespace screenfixtures;

namespace {

const QUrl pagerFile(QStringLiteral("qrc:/qt/qml/Quillmere/Media/shorts/qml/ShortsPagerView.qml"));

} // namespace

// The pager on screen: a shared short opened at a cold start is the page the rider sees, not only
// the active one.
class ShortsPagerViewTest : public QObject
{
    Q_OBJECT

    TestPlatform p;
    std::unique_ptr<FeedScreenState> screen;
    qmlscreen::Screen shown;

    // The page whose middle lies in the middle of the pager.
    static QString pageInTheMiddle(QQuickItem *list)
    {
        const double middle = list->property("contentY").toDouble() + list->height() / 2;
        auto *content = list->property("contentItem").value<QQuickItem *>();
        for (QQuickItem *page : content->childItems()) {
            if (page->isVisible() && page->property("itemId").isValid() && page->y() <= middle
                && middle < page->y() + page->height())
                return page->property("itemId").toString();
        }
        return {};
    }

private Q_SLOTS:
    void init()
    {
        p = TestPlatform::install();
        screen = std::make_unique<FeedScreenState>();
        screen->setActive(true);
    }

    void cleanup()
    {
        shown.close();
        screen.reset();
        settle();
        Platform::uninstall();
    }

    // At a cold start the link's item and its focus are there before the pager is built.
    void aLinkedShortIsShownWhenThePagerComesUpWithIt()
    {
        screen->feed()->setItems(pagerVideos(8));
        // The pages are the ranked videos: the link names the last of them.
        const int row = screen->videos()->rowCount() - 1;
        const QString linked = screen->videos()->data(screen->videos()->index(row), FeedItemListModel::ItemIdRole).toString();
        screen->feed()->setSearchFocusIdText(linked);
        QQmlEngine::setObjectOwnership(screen.get(), QQmlEngine::CppOwnership);
        QQuickItem *pager = shown.showFile(pagerFile, {{QStringLiteral("screen"), QVariant::fromValue(screen.get())}});
        QVERIFY(pager);
        auto *state = pager->property("pager").value<ShortsPagerState *>();
        QVERIFY(state);
        QQuickItem *list = qmlscreen::findItem(pager, QStringLiteral("pagerList"));
        QVERIFY(list);

        QVERIFY(waitFor([&] { return screen->feed()->searchFocusIdText().isEmpty(); }));
        QVERIFY(QTest::qWaitForWindowExposed(shown.window()));
        settle();
        QCOMPARE(state->activeId(), linked);
        QTRY_COMPARE(pageInTheMiddle(list), linked);
        QCOMPARE(list->property("contentY").toDouble() - list->property("originY").toDouble(), row * list->height());
        // Nothing moved it away afterwards.
        settle();
        QCOMPARE(state->activeId(), linked);
    }

    // A link that comes while the feed is shown jumps as well.
    void aLinkWhileThePagerIsShownJumps()
    {
        screen->feed()->setItems(pagerVideos(8));
        QQmlEngine::setObjectOwnership(screen.get(), QQmlEngine::CppOwnership);
        QQuickItem *pager = shown.showFile(pagerFile, {{QStringLiteral("screen"), QVariant::fromValue(screen.get())}});
        QVERIFY(pager);
        QVERIFY(QTest::qWaitForWindowExposed(shown.window()));
        QQuickItem *list = qmlscreen::findItem(pager, QStringLiteral("pagerList"));
        const QString first = screen->videos()->data(screen->videos()->index(0), FeedItemListModel::ItemIdRole).toString();
        QTRY_COMPARE(pageInTheMiddle(list), first);

        const QString last = screen->videos()->data(screen->videos()->index(7), FeedItemListModel::ItemIdRole).toString();
        screen->feed()->setSearchFocusIdText(last);
        QTRY_COMPARE(pageInTheMiddle(list), last);
        QCOMPARE(pager->property("pager").value<ShortsPagerState *>()->activeId(), last);
    }
};

QUILLMERE_TEST_MAIN(ShortsPagerViewTest)
#include "ShortsPagerViewTest.moc"
