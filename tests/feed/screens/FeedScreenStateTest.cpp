/*
 * Runs FeedScreenState against an installed test platform with in-memory data and a clock the
 * tests advance by hand. A case stores its items, lets the screen appear and finish loading, then
 * acts through the screen, its feed() or search() models, or the shared ContentLinkRouter and
 * CreateRequest. Effects that need a read or a task are awaited with waitFor() or a TaskProbe,
 * while purely local ones are compared at once. Items have to be stored before the screen appears,
 * because the first load is what brings them into the feed.
 */
#include "FeedScreenState.h"
#include "ScreenFixtures.h"
#include "TestRunner.h"

#include "links/ContentLinkRouter.h"
#include "request/CreateRequest.h"

#include "Platform.h"
#include "activity/ActivityBaseline.h"
#include "backend/local/LocalFunctions.h"
#include "device/Settings.h"
#include "session/AuthViewModel.h"
#include "testing/TaskProbe.h"
#include "text/FeatureText.h"
#include "vehicles/VehicleCategory.h"
#include "testing/InMemorySettings.h"
#include "testing/RecordingShareSheet.h"
#include "testing/TestClock.h"

#include <QSignalSpy>
#include <QTest>

using namespace screenfixtures;

// The feed screen's state: shared links, the composer request, upload outcomes, the header's
// filters and bell, author taps and sharing.
class FeedScreenStateTest : public QObject
{
    Q_OBJECT

    TestPlatform p;
    // The uid of the signed-in rider, set again by init() for each case. Posts stored under it
    // count as the rider's own, and the activity keys are built from it.
    QString me;

    // A screen that has appeared and finished its first load.
    std::unique_ptr<FeedScreenState> shownScreen()
    {
        auto screen = std::make_unique<FeedScreenState>();
        // The cases that check feedActive() start from this active screen. The early link and
        // composer cases build their screen themselves, because they need to look at it before
        // appear().
        screen->setActive(true);
        screen->appear();
        waitUntilLoaded(*screen);
        return screen;
    }

    // A separate void function because QVERIFY expands to a plain return, which shownScreen()
    // could not compile with its return value. For the same reason a timed-out wait leaves only
    // this helper, and the calling case goes on with a failure recorded.
    static void waitUntilLoaded(FeedScreenState &screen)
    {
        // Both flags have to be down: isStarting() belongs to the screen's own start, isLoading()
        // to the feed's list, and either may outlast the other.
        QVERIFY(waitFor([&] { return !screen.isStarting() && !screen.feed()->isLoading(); }));
        settle();
    }

    // Compares the bare id without the kind of item, so a post and a short sharing an id would
    // both match. Cases therefore use ids that differ between the two.
    bool hasItem(FeedScreenState &screen, const QString &id)
    {
        for (const FeedItem &item : screen.feed()->items()) {
            if (item.id() == id)
                return true;
        }
        return false;
    }

private Q_SLOTS:
    void init()
    {
        // The platform comes first, since the functions, the sign-in and the stored items all go
        // into it. Every case then starts with one post and one short by the same author, which
        // keeps both the post list and the pager from being empty.
        p = TestPlatform::install();
        registerFunctions(p);
        me = signInRider(p);
        storePost(p, QStringLiteral("p1"), 3'000, QStringLiteral("mara"));
        storeShort(p, QStringLiteral("s1"), 2'000, QStringLiteral("mara"));
    }

    void cleanup()
    {
        // Settling comes before uninstall(), so that whatever it lets finish still finds an
        // installed platform.
        settle();
        Platform::uninstall();
    }

    void aLinkBeforeTheFirstLoadOpensAfterItAndOnlyOnce()
    {
        storePost(p, QStringLiteral("linked"), 10, QStringLiteral("jo"));
        // No screen exists yet, so the router has to hold the link until one has appeared and
        // loaded.
        ContentLinkRouter::shared().open(QStringLiteral("post"), QStringLiteral("linked"));

        auto screen = std::make_unique<FeedScreenState>();
        QCOMPARE(screen->tab(), FeedTab::Shorts); // nothing opens before the first load
        screen->appear();
        waitUntilLoaded(*screen);
        QVERIFY(waitFor([&] { return screen->tab() == FeedTab::Feed; }));
        QVERIFY(hasItem(*screen, QStringLiteral("linked")));
        QCOMPARE(screen->feed()->searchFocusIdText(), QStringLiteral("linked"));

        // Appearing again reloads, but the link is not acted on again.
        screen->selectForYou();
        // The tab and the focus id are both put back first. A link acted on twice would set them
        // again, and the comparisons below would notice.
        screen->feed()->setSearchFocusIdText({});
        screen->disappear();
        screen->appear();
        waitUntilLoaded(*screen);
        QCOMPARE(screen->tab(), FeedTab::Shorts);
        QCOMPARE(screen->feed()->searchFocusIdText(), QString());

        // Nor by a screen built anew (after a sign-in, say).
        screen = std::make_unique<FeedScreenState>();
        screen->appear();
        waitUntilLoaded(*screen);
        QCOMPARE(screen->tab(), FeedTab::Shorts);
    }

    // Profile and chat links only set a uid, so their effect is compared straight after open(). A
    // link to an item has to look the item up first and needs a wait.
    void linksWhileShownOpenAtOnce()
    {
        auto screen = shownScreen();
        ContentLinkRouter::shared().open(QStringLiteral("profile"), QStringLiteral("mara"));
        QCOMPARE(screen->openUid(), QStringLiteral("mara"));
        ContentLinkRouter::shared().open(QStringLiteral("chat"), QStringLiteral("jo"));
        QCOMPARE(screen->chatUid(), QStringLiteral("jo"));
        // The rider's own profile link pushes the profile screen, not the own tab.
        QSignalSpy ownProfile(screen.get(), &FeedScreenState::ownProfileRequested);
        ContentLinkRouter::shared().open(QStringLiteral("profile"), me);
        // This differs from openAuthor() with the same uid, which emits ownProfileRequested and
        // leaves openUid() empty.
        QCOMPARE(screen->openUid(), me);
        QCOMPARE(ownProfile.count(), 0);

        ContentLinkRouter::shared().open(QStringLiteral("video"), QStringLiteral("s1"));
        // The wait is on the focus id because the tab is Shorts from the start and would satisfy a
        // wait before the link had been handled.
        QVERIFY(waitFor([&] { return screen->feed()->searchFocusIdText() == QStringLiteral("s1"); }));
        QCOMPARE(screen->tab(), FeedTab::Shorts);
    }

    void aMissingLinkedItemShowsAToastAndKeepsTheTab()
    {
        auto screen = shownScreen();
        // Tab and category are moved off their defaults first. A video link that was followed
        // would lead to Shorts, so staying on Feed with MOPED selected shows that the failed
        // lookup changed neither.
        screen->selectPosts();
        screen->selectCategory(QStringLiteral("MOPED"));
        ContentLinkRouter::shared().open(QStringLiteral("video"), QStringLiteral("gone"));
        QVERIFY(waitFor([&] { return !screen->feed()->errorToast().isEmpty(); }));
        QCOMPARE(screen->feed()->errorToast(), QStringLiteral("Dieser Inhalt ist nicht mehr verfügbar."));
        QCOMPARE(screen->tab(), FeedTab::Feed);
        QCOMPARE(screen->feed()->selectedCategoryRaw(), QStringLiteral("MOPED"));
    }

    // A hidden item lies between the two other outcomes: it is found, so the tab follows its kind,
    // but it enters no list and gets no focus. A missing item leaves even the tab alone.
    void aLinkedHiddenItemSwitchesTheTabButIsNotAdded()
    {
        storePost(p, QStringLiteral("hidden"), 10, QStringLiteral("jo"), {{"isHiddenByModerator", true}});
        auto screen = shownScreen();
        ContentLinkRouter::shared().open(QStringLiteral("post"), QStringLiteral("hidden"));
        QVERIFY(waitFor([&] { return screen->tab() == FeedTab::Feed; }));
        // The wait above ends with the tab switch, so both checks look at the state after the link
        // was handled, not before.
        QCOMPARE(screen->posts()->indexOfId(QStringLiteral("hidden")), -1);
        QCOMPARE(screen->feed()->searchFocusIdText(), QString());
    }

    void theComposerRequestIsTakenUpWhenTheScreenAppears()
    {
        // The request is made before the screen exists. Building the screen must not use it up;
        // appear() does, and it clears pending() in the same step, so one request opens the
        // composer once.
        CreateRequest::shared().setPending(true);
        auto screen = std::make_unique<FeedScreenState>();
        QVERIFY(!screen->showCreate());
        screen->appear();
        QVERIFY(screen->showCreate());
        QVERIFY(!CreateRequest::shared().pending());

        // While shown, a request opens the composer at once.
        screen->setShowCreate(false);
        CreateRequest::shared().setPending(true);
        QVERIFY(screen->showCreate());
        QVERIFY(!CreateRequest::shared().pending());

        // While another tab shows, it waits for the next appearance.
        screen->setShowCreate(false);
        screen->disappear();
        CreateRequest::shared().setPending(true);
        QVERIFY(!screen->showCreate());
        QVERIFY(CreateRequest::shared().pending());
        screen->appear();
        QVERIFY(screen->showCreate());
        QVERIFY(!CreateRequest::shared().pending());
        // The appear() calls above also started loading. Waiting here lets that finish before the
        // screen is destroyed.
        waitUntilLoaded(*screen);
    }

    void aFailedUploadShowsTheErrorToast()
    {
        auto screen = shownScreen();
        // Dereferencing needs a signed-in rider, which init() provides. The user is copied, so the
        // task does not depend on the view model's own value.
        const User user = *Platform::current().shared<AuthViewModel>().currentUser();
        TaskProbe<void> upload(screen->feed()->uploadVideo(QStringLiteral("/nonexistent/movie.mov"),
                                                           VehicleCategory::eScooter, QStringLiteral("Test"), user));
        QVERIFY(upload.waitDone());
        // Only the prefix is compared, since the rest of the text depends on the underlying error.
        // The upload state has to return to idle after a failure too, and the banner, which is for
        // successes, stays empty.
        QVERIFY(screen->feed()->errorToast().startsWith(QStringLiteral("Fehlgeschlagen: ")));
        QCOMPARE(screen->feed()->uploadStateKind(), QStringLiteral("idle"));
        QCOMPARE(screen->uploadBanner(), QString());
    }

    void aPublishedPostShowsTheBannerFor2point2Seconds()
    {
        auto screen = shownScreen();
        const User user = *Platform::current().shared<AuthViewModel>().currentUser();
        // The language is switched before posting, so a translated banner text would show up in
        // the comparison below.
        p.setLanguage(QStringLiteral("en"));
        TaskProbe<void> post(screen->feed()->createPost(VehicleCategory::eScooter, PostType::text,
                                                        QStringLiteral("Treffen am Samstag"), std::nullopt, user));
        QVERIFY(post.waitDone());
        QCOMPARE(screen->uploadBanner(), QStringLiteral("Veröffentlicht!")); // German in every language
        // The upload state is already idle while the banner still shows, so the banner lives on
        // its own timer and not on that state.
        QCOMPARE(screen->feed()->uploadStateKind(), QStringLiteral("idle"));
        p.clock->advance(FeedScreenState::uploadBannerMs - 1);
        QCOMPARE(screen->uploadBanner(), QStringLiteral("Veröffentlicht!"));

        // A second success within the time replaces the text but not the time.
        TaskProbe<void> second(screen->feed()->createPost(VehicleCategory::eScooter, PostType::text,
                                                          QStringLiteral("Noch einer"), std::nullopt, user));
        QVERIFY(second.waitDone());
        // The first success started the time at 0 and the second came at uploadBannerMs - 1. One
        // more millisecond reaches uploadBannerMs, and the banner goes although the second success
        // is only 1 ms old. Had the second restarted the time, the text would still be there.
        p.clock->advance(1);
        QCOMPARE(screen->uploadBanner(), QString());
    }

    void theHeaderTabsSetTheFollowedMode()
    {
        auto screen = shownScreen();
        QSignalSpy following(screen->feed(), &FeedViewModel::followingChanged);
        screen->selectFollowing();
        QCOMPARE(screen->tab(), FeedTab::Shorts);
        QVERIFY(screen->feed()->followingOnly());
        // followingLoading() may still be false before the refresh has begun, so the wait also
        // asks for a followingChanged signal. The rider follows nobody, which leaves the list
        // empty although a short is stored.
        QVERIFY(waitFor([&] { return !following.isEmpty() && !screen->feed()->followingLoading(); }));
        QCOMPARE(screen->content(), FeedContent::VideosEmpty);
        QCOMPARE(screen->contentMessage(),
                 QStringLiteral("Du folgst noch keinem Profil. Folge Personen, deren Videos du hier sehen möchtest."));
        // Tapping it again starts another refresh.
        const qsizetype refreshes = following.count();
        screen->selectFollowing();
        QVERIFY(waitFor([&] { return following.count() > refreshes && !screen->feed()->followingLoading(); }));

        // Leaving for the posts also drops the followed mode. Otherwise the later return to "for
        // you" would show the empty followed list instead of the pager.
        screen->selectPosts();
        QCOMPARE(screen->tab(), FeedTab::Feed);
        QVERIFY(!screen->feed()->followingOnly());
        QCOMPARE(screen->content(), FeedContent::PostList);
        screen->selectForYou();
        QCOMPARE(screen->content(), FeedContent::Pager);
    }

    void theCategoryMenuSetsTheFilterAndItsLabel()
    {
        auto screen = shownScreen();
        // The header shows a label that depends on the filter, so each selection has to announce
        // itself. Two selections follow, and the check at the end is a lower bound that tolerates
        // additional signals.
        QSignalSpy label(screen.get(), &FeedScreenState::categoryChanged);
        QCOMPARE(screen->categoryLabel(), localizedString(QStringLiteral("common_all")));
        screen->selectCategory(QStringLiteral("E_BIKE"));
        QCOMPARE(screen->feed()->selectedCategoryRaw(), QStringLiteral("E_BIKE"));
        QCOMPARE(screen->categoryLabel(), VehicleCategory(VehicleCategory::eBike).localizedLabel());
        // An empty category removes the filter, and the label falls back to the text for all
        // categories.
        screen->selectCategory({});
        QCOMPARE(screen->feed()->selectedCategoryRaw(), QString());
        QCOMPARE(screen->categoryLabel(), localizedString(QStringLiteral("common_all")));
        QVERIFY(label.count() >= 2);
    }

    void theBellCountsAndMarkingItSeenStoresTheTotals()
    {
        Settings &settings = Platform::current().settings();
        // The baselines are what the rider has already seen. With all three stored as zero before
        // the load, the bell shows the plain totals: 2 likes and 1 comment give 3.
        settings.setValue(ActivityBaseline::likesKey(me), qint64(0));
        settings.setValue(ActivityBaseline::commentsKey(me), qint64(0));
        settings.setValue(ActivityBaseline::followersKey(me), qint64(0));
        storePost(p, QStringLiteral("mine"), 4'000, me, {{"likeCount", qint64(2)}, {"commentCount", qint64(1)}});
        auto screen = shownScreen();
        QCOMPARE(screen->activityCount(), 3);
        // Marking writes the current totals as the new baselines, 2 and 1, so the difference drops
        // from 3 to 0. The stored values are read back because they, not the counter on the
        // screen, carry over to a later start.
        screen->markActivitySeen();
        QCOMPARE(screen->activityCount(), 0);
        QCOMPARE(settings.value(ActivityBaseline::likesKey(me)).toLongLong(), 2);
        QCOMPARE(settings.value(ActivityBaseline::commentsKey(me)).toLongLong(), 1);
    }

    void authorTapsOpenTheOwnTabOrAProfile()
    {
        auto screen = shownScreen();
        QSignalSpy ownProfile(screen.get(), &FeedScreenState::ownProfileRequested);
        // The own uid asks for the own tab by signal and pushes nothing. Any other uid is pushed
        // through openUid() and must not be mixed up with that signal.
        screen->openAuthor(me);
        QCOMPARE(ownProfile.count(), 1);
        QCOMPARE(screen->openUid(), QString());
        screen->openAuthor(QStringLiteral("mara"));
        QCOMPARE(screen->openUid(), QStringLiteral("mara"));
    }

    void anAuthorInTheCommentSheetClosesItFirst()
    {
        auto screen = shownScreen();
        screen->openComments(QStringLiteral("posts/p1"));
        // Waiting for the comments as well keeps a load still under way from filling the list
        // after the sheet has closed.
        QVERIFY(waitFor([&] { return screen->showsComments() && !screen->feed()->commentsLoading(); }));
        screen->openCommentAuthor(QStringLiteral("jo"));
        // The sheet has to be gone when the profile is pushed, and its comments are emptied with
        // it.
        QVERIFY(!screen->showsComments());
        QVERIFY(screen->feed()->comments().isEmpty());
        QCOMPARE(screen->openUid(), QStringLiteral("jo"));
    }

    void sharingHandsTheGermanTextWithTheShareAddress()
    {
        auto screen = shownScreen();
        p.setLanguage(QStringLiteral("en"));
        screen->share(QStringLiteral("posts/p1"));
        // The second share of the same post differs only in the host, so the setting is read at
        // each share and not once when the screen is built. The collection "posts" becomes "post"
        // in the address.
        Platform::current().settings().setValue(QStringLiteral("quillmere.shareLinkHost"), QStringLiteral("share.example"));
        screen->share(QStringLiteral("posts/p1"));
        QCOMPARE(p.shareSheet->shared(),
                 (QStringList{QStringLiteral("Schau dir diesen Beitrag auf Quillmere an: @mara_rides\n"
                                             "https://quillmere.app/quillmere/share/post/p1"),
                              QStringLiteral("Schau dir diesen Beitrag auf Quillmere an: @mara_rides\n"
                                             "https://share.example/quillmere/share/post/p1")}));
        // A phone's share sheet speaks for itself: no toast.
        QCOMPARE(screen->feed()->toast(), QString());
        // Short videos are not shared from here.
        screen->share(QStringLiteral("shorts/s1"));
        // The count stays at the two shares above, so the call for the short handed nothing over.
        QCOMPARE(p.shareSheet->shared().size(), 2);
    }

    void theSearchSheetHandsAnItemNotInTheFeedOver()
    {
        // The post gets the lowest number, 1, and pageSize posts from 10000 upwards fill the first
        // page ahead of it. That leaves it stored but not loaded, which the check after the load
        // confirms.
        storePost(p, QStringLiteral("far"), 1, QStringLiteral("jo"));
        for (int i = 0; i < FeedViewModel::pageSize; ++i)
            storePost(p, QStringLiteral("new%1").arg(i), 10'000 + i, QStringLiteral("mara"));
        auto screen = shownScreen();
        QVERIFY(!hasItem(*screen, QStringLiteral("far")));
        screen->openSearch();
        QVERIFY(screen->showSearch());
        QVERIFY(!screen->feedActive());
        // The hit carries only a collection and an id. The search model reads the item, hands it
        // over and asks to close; the screen then adds it, switches the tab and focuses it, which
        // makes the feed active again.
        TaskProbe<void> open(screen->search()->open({QStringLiteral("posts"), QStringLiteral("far"), {}, {}}));
        QVERIFY(open.waitDone());
        QVERIFY(hasItem(*screen, QStringLiteral("far")));
        QCOMPARE(screen->tab(), FeedTab::Feed);
        QCOMPARE(screen->feed()->searchFocusIdText(), QStringLiteral("far"));
        QVERIFY(!screen->showSearch());
        QVERIFY(screen->feedActive());
    }

    // A screen over the feed covers its pager, which then may not play; the comment sheet leaves
    // the short in view above it.
    void aScreenOverTheFeedCoversThePager_data()
    {
        QTest::addColumn<QString>("layer");
        // The expected effect of the layer: true means feedActive() goes false while it is open.
        QTest::addColumn<bool>("covers");
        QTest::newRow("a pushed profile") << QStringLiteral("profile") << true;
        QTest::newRow("a pushed chat") << QStringLiteral("chat") << true;
        QTest::newRow("the composer") << QStringLiteral("composer") << true;
        QTest::newRow("the comment sheet") << QStringLiteral("comments") << false;
    }

    void aScreenOverTheFeedCoversThePager()
    {
        QFETCH(QString, layer);
        QFETCH(bool, covers);
        storeShort(p, QStringLiteral("s1"), 1, QStringLiteral("mara"));
        auto screen = shownScreen();
        QVERIFY(screen->feedActive());
        // The spy is created after the first load, so it records only changes caused by the layer.
        QSignalSpy changes(screen.get(), &FeedItemActions::feedActiveChanged);
        // Opens or closes the layer named in the row. For the profile and the chat an empty uid
        // means closed; the comment sheet has separate calls for both directions.
        const auto show = [&](bool shown) {
            if (layer == QLatin1String("profile"))
                screen->setOpenUid(shown ? QStringLiteral("mara") : QString());
            else if (layer == QLatin1String("chat"))
                screen->setChatUid(shown ? QStringLiteral("mara") : QString());
            else if (layer == QLatin1String("composer"))
                screen->setShowCreate(shown);
            else if (shown)
                screen->openComments(QStringLiteral("shorts/s1"));
            else
                screen->closeComments();
        };
        show(true);
        QCOMPARE(screen->feedActive(), !covers);
        // The signal has to agree with the value: a profile turns feedActive() false and must
        // announce it, while the comment sheet leaves it true and must stay silent.
        QCOMPARE(changes.isEmpty(), !covers);
        show(false);
        QVERIFY(screen->feedActive());
    }

    void aRiderFromTheSearchOpensTheProfile()
    {
        auto screen = shownScreen();
        screen->openSearch();
        // The signal is emitted directly, without a query or rows, so this case checks only how
        // the screen is connected to its search model.
        Q_EMIT screen->search()->userChosen(QStringLiteral("mara"));
        QCOMPARE(screen->openUid(), QStringLiteral("mara"));
    }
};

// The moc output is included after this line because the Q_OBJECT class is declared in a source
// file and not in a header.
QUILLMERE_TEST_MAIN(FeedScreenStateTest)
#include "FeedScreenStateTest.moc"
