#include "LinkedItemScreen.h"
#include "ScreenFixtures.h"
#include "TestRunner.h"

#include "destination/ContentDestination.h"

#include "Platform.h"
#include "testing/RecordingShareSheet.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace screenfixtures;

// The feed's views on a linked item's screen act on that screen's feed state, never on the feed
// tab's, and the screen stays with its one item.
class LinkedItemScreenTest : public QObject
{
    Q_OBJECT

    TestPlatform p;
    QString me;

    // A linked post's screen that has loaded, and the views' state over it.
    struct Shown
    {
        std::unique_ptr<ContentDestination> destination = std::make_unique<ContentDestination>();
        std::unique_ptr<LinkedItemScreen> screen = std::make_unique<LinkedItemScreen>();
    };

    static std::unique_ptr<Shown> shownPost(const QString &id, const QString &author)
    {
        auto shown = std::make_unique<Shown>();
        shown->destination->setKind(QStringLiteral("post"));
        shown->destination->setItemId(id);
        shown->destination->setAuthorUid(author);
        shown->screen->setDestination(shown->destination.get());
        shown->destination->start();
        if (!waitFor([&] { return shown->destination->ready(); }))
            return nullptr;
        settle();
        return shown;
    }

private Q_SLOTS:
    void init()
    {
        p = TestPlatform::install();
        registerFunctions(p);
        me = signInRider(p);
        storePost(p, QStringLiteral("p1"), 3'000, QStringLiteral("mara"));
    }

    void cleanup()
    {
        settle();
        Platform::uninstall();
    }

    void theRowsAreTheLinkedItemAndItsActionsReachItsFeedState()
    {
        const auto shown = shownPost(QStringLiteral("p1"), QStringLiteral("mara"));
        QVERIFY(shown);
        LinkedItemScreen &screen = *shown->screen;
        QCOMPARE(screen.feed(), shown->destination->feed());
        QAbstractItemModelTester tester(screen.posts(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(screen.posts()->count(), 1);
        QCOMPARE(screen.posts()->items().first().id(), QStringLiteral("p1"));

        screen.toggleLike(QStringLiteral("posts/p1"));
        QVERIFY(waitFor([&] { return screen.posts()->data(screen.posts()->index(0), FeedItemListModel::LikedRole).toBool(); }));

        screen.share(QStringLiteral("posts/p1"));
        QCOMPARE(p.shareSheet->shared().size(), 1);

        screen.openComments(QStringLiteral("posts/p1"));
        QVERIFY(waitFor([&] { return screen.showsComments(); }));
        screen.openCommentAuthor(QStringLiteral("jo"));
        QVERIFY(!screen.showsComments());
        QCOMPARE(screen.openUid(), QStringLiteral("jo"));
    }

    // The rider's own name pushes the own profile here: there is no profile tab to switch to.
    void anyAuthorTapPushesTheProfile()
    {
        const auto shown = shownPost(QStringLiteral("p1"), QStringLiteral("mara"));
        QVERIFY(shown);
        shown->screen->openAuthor(me);
        QCOMPARE(shown->screen->openUid(), me);
    }

    // Near the end of the list the feed tab asks for its next page; here it would bring other
    // riders' posts onto the screen of one item.
    void theEndOfTheListLoadsNothingMore()
    {
        for (int i = 0; i <= FeedViewModel::pageSize; ++i)
            storePost(p, QStringLiteral("newer%1").arg(i), 10'000 + i, QStringLiteral("busy"));
        const auto shown = shownPost(QStringLiteral("p1"), QStringLiteral("mara"));
        QVERIFY(shown);
        shown->screen->loadMore();
        settle();
        QCOMPARE(shown->destination->feed()->items().size(), 1);
        QCOMPARE(shown->screen->posts()->count(), 1);
    }

    void pullingTheListLoadsTheItemAfresh()
    {
        const auto shown = shownPost(QStringLiteral("p1"), QStringLiteral("mara"));
        QVERIFY(shown);
        storePost(p, QStringLiteral("p1"), 3'000, QStringLiteral("mara"), {{QStringLiteral("text"), QStringLiteral("Edited")}});
        shown->screen->refresh();
        QVERIFY(waitFor([&] {
            return shown->destination->showsItem()
                   && shown->destination->feed()->items().first().asPost()->text == QStringLiteral("Edited");
        }));
        QCOMPARE(shown->screen->posts()->count(), 1);
    }

    void thePagerPlaysWhileTheScreenIsShown()
    {
        const auto shown = shownPost(QStringLiteral("p1"), QStringLiteral("mara"));
        QVERIFY(shown);
        QSignalSpy active(shown->screen.get(), &FeedItemActions::feedActiveChanged);
        QVERIFY(!shown->screen->feedActive());
        shown->destination->setActive(true);
        QVERIFY(shown->screen->feedActive());
        QCOMPARE(active.count(), 1);
    }

    // The shell's screen owns the feed state: when it goes first, the rows go with it.
    void theScreenOutlivesItsDestination()
    {
        auto shown = shownPost(QStringLiteral("p1"), QStringLiteral("mara"));
        QVERIFY(shown);
        QSignalSpy feedChanged(shown->screen.get(), &FeedItemActions::feedChanged);
        shown->destination.reset();
        QCOMPARE(feedChanged.count(), 1);
        QVERIFY(!shown->screen->feed());
        QVERIFY(!shown->screen->posts());
        QVERIFY(!shown->screen->feedActive());
        shown->screen->toggleLike(QStringLiteral("posts/p1"));
        shown->screen->loadMore();
        shown->screen->refresh();
    }
};

QUILLMERE_TEST_MAIN(LinkedItemScreenTest)
#include "LinkedItemScreenTest.moc"
