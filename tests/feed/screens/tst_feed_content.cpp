/*
 * Checks which content the feed screen chooses for a given state, and the texts shown when a tab
 * has nothing to list. Each row of the decision table starts from a state where everything is
 * loaded, changes a few fields and names the expected content; many rows set two competing fields
 * at once to pin down which one wins. The decision is a plain call on a struct and is tested
 * without a platform, while the text tests install one because they set the language.
 */
#include "FeedContent.h"
#include "TestRunner.h"

#include "testing/TestPlatform.h"

#include <QTest>

// Lets the test table carry the whole struct as one column.
Q_DECLARE_METATYPE(FeedContentInputs)

// The content area of the feed screen: every row of its decision, on both tabs, and the texts of
// the empty video tab.
class FeedContentTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decision_data()
    {
        QTest::addColumn<FeedTab>("tab");
        QTest::addColumn<FeedContentInputs>("in");
        QTest::addColumn<FeedContent>("expected");

        // The common starting point: signed in, with posts and videos there. Rows copy it and set
        // only what matters to them; fields not set here, such as the errors and the followed-only
        // flags, keep the struct's defaults.
        FeedContentInputs base;
        base.signedIn = true;
        base.itemsEmpty = false;
        base.postsEmpty = false;
        base.videosEmpty = false;

        // These three states are decided before the tab matters, so each row is added once per
        // tab. The suffix keeps the row names apart and tells which tab failed.
        for (const FeedTab tab : {FeedTab::Shorts, FeedTab::Feed}) {
            const QByteArray on = tab == FeedTab::Shorts ? " (shorts)" : " (posts)";
            FeedContentInputs in = base;
            // Loading with no items is set as well, so the row shows that a missing session wins
            // over the loading state.
            in.signedIn = false;
            in.isLoading = true;
            in.itemsEmpty = true;
            QTest::newRow("nobody signed in shows nothing" + on) << tab << in << FeedContent::Nothing;

            in = base;
            // The error is set too: while a first load runs, loading wins over it.
            in.isLoading = true;
            in.itemsEmpty = true;
            in.loadError = QStringLiteral("kaputt");
            QTest::newRow("first load with nothing loaded shows loading" + on) << tab << in << FeedContent::Loading;

            in = base;
            // The posts' own error is set beside the whole load's error, and the latter must win,
            // even on the posts tab.
            in.itemsEmpty = true;
            in.postsEmpty = true;
            in.videosEmpty = true;
            in.loadError = QStringLiteral("kaputt");
            in.postsLoadError = QStringLiteral("posts");
            QTest::newRow("whole failure with nothing loaded shows its error" + on) << tab << in << FeedContent::LoadError;
        }

        FeedContentInputs in = base;
        // Only the loading flag differs from the base. Loading takes over the screen just when
        // there are no items, so a reload doesn't pull the list away.
        in.isLoading = true;
        QTest::newRow("a reload with items keeps the list") << FeedTab::Feed << in << FeedContent::PostList;

        in = base;
        in.loadError = QStringLiteral("kaputt");
        QTest::newRow("whole failure with items loaded keeps the list") << FeedTab::Feed << in << FeedContent::PostList;

        in = base;
        // itemsEmpty stays false because the videos are there. That keeps the states of the whole
        // load out of play and lets the posts' own error decide.
        in.postsEmpty = true;
        in.postsLoadError = QStringLiteral("posts");
        QTest::newRow("posts failed and none there shows the posts error") << FeedTab::Feed << in << FeedContent::PostsError;

        in = base;
        in.postsLoadError = QStringLiteral("posts");
        QTest::newRow("posts failed but some there shows the list") << FeedTab::Feed << in << FeedContent::PostList;

        in = base;
        in.postsEmpty = true;
        QTest::newRow("no posts shows the empty posts state") << FeedTab::Feed << in << FeedContent::PostsEmpty;

        in = base;
        // Of the fields set here only postsEmpty concerns the posts; the followed-only flags and
        // the videos' error must not change the answer.
        in.postsEmpty = true;
        in.videosLoadError = QStringLiteral("videos");
        in.followingOnly = true;
        in.followingLoading = true;
        in.videosEmpty = true;
        QTest::newRow("video states never show on the posts tab") << FeedTab::Feed << in << FeedContent::PostsEmpty;

        in = base;
        // With a following error set as well, loading wins as long as no video is there.
        in.followingOnly = true;
        in.followingLoading = true;
        in.videosEmpty = true;
        in.followingLoadError = QStringLiteral("following");
        QTest::newRow("followed videos loading with none there shows the spinner")
            << FeedTab::Shorts << in << FeedContent::FollowingLoading;

        in = base;
        in.followingOnly = true;
        in.followingLoading = true;
        QTest::newRow("followed videos loading with some there shows the pager") << FeedTab::Shorts << in << FeedContent::Pager;

        in = base;
        // Unlike the errors of the posts and of all videos, this one shows although there are
        // videos to play.
        in.followingOnly = true;
        in.followingLoadError = QStringLiteral("following");
        QTest::newRow("followed refresh failed shows its error even with videos")
            << FeedTab::Shorts << in << FeedContent::FollowingError;

        in = base;
        // The followed videos have an error field of their own, so a failure of the all-videos
        // load leaves just the empty state here.
        in.followingOnly = true;
        in.videosEmpty = true;
        in.videosLoadError = QStringLiteral("videos");
        QTest::newRow("followed-only ignores the all-videos error") << FeedTab::Shorts << in << FeedContent::VideosEmpty;

        in = base;
        in.videosEmpty = true;
        in.videosLoadError = QStringLiteral("videos");
        QTest::newRow("videos failed and none there shows the videos error") << FeedTab::Shorts << in << FeedContent::VideosError;

        in = base;
        // The counterpart of the followed-only error: here the videos already loaded stay on
        // screen.
        in.videosLoadError = QStringLiteral("videos");
        QTest::newRow("videos failed but some there shows the pager") << FeedTab::Shorts << in << FeedContent::Pager;

        in = base;
        QTest::newRow("videos there shows the pager") << FeedTab::Shorts << in << FeedContent::Pager;

        in = base;
        // The mirror of the posts-tab row above: an error of the posts must not reach the video
        // tab.
        in.videosEmpty = true;
        in.postsEmpty = true;
        in.postsLoadError = QStringLiteral("posts");
        QTest::newRow("no videos shows the empty video state") << FeedTab::Shorts << in << FeedContent::VideosEmpty;
    }

    // The tab has its own column and is written into the struct here, so a tab set in a row's
    // struct would be overwritten.
    void decision()
    {
        QFETCH(FeedTab, tab);
        QFETCH(FeedContentInputs, in);
        QFETCH(FeedContent, expected);
        in.tab = tab;
        QCOMPARE(decideFeedContent(in), expected);
    }

    // followsAnyone matters only together with followedOnly: the two all-videos rows pass
    // different values for it and both expect the plain "no videos" text in their language.
    void emptyVideoTexts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("followingOnly");
        QTest::addColumn<bool>("followsAnyone");
        QTest::addColumn<QString>("expected");
        QTest::newRow("followed-only, following nobody (de)")
            << "de" << true << false
            << "Du folgst noch keinem Profil. Folge Personen, deren Videos du hier sehen möchtest.";
        QTest::newRow("followed-only, following some (de)")
            << "de" << true << true << "Deine gefolgten Profile haben hier noch keine passenden Videos.";
        QTest::newRow("all videos (de)") << "de" << false << true << "Noch keine Videos in dieser Kategorie.";
        QTest::newRow("followed-only, following nobody (en)")
            << "en" << true << false << "You are not following anyone yet. Follow profiles to see their videos here.";
        QTest::newRow("all videos (en)") << "en" << false << false << "No videos in this category yet.";
    }

    void emptyVideoTexts()
    {
        QFETCH(QString, language);
        QFETCH(bool, followingOnly);
        QFETCH(bool, followsAnyone);
        QFETCH(QString, expected);
        TestPlatform platform = TestPlatform::install();
        // Set before the message is asked for, since the text is expected in the language in force
        // at that moment.
        platform.setLanguage(language);
        QCOMPARE(emptyVideosMessage(followingOnly, followsAnyone), expected);
        Platform::uninstall();
    }

    void emptyPostsTextIsGermanEverywhere()
    {
        TestPlatform platform = TestPlatform::install();
        // English is chosen on purpose: under German, a translated text would go unnoticed.
        platform.setLanguage(QStringLiteral("en"));
        QCOMPARE(emptyPostsMessage(),
                 QStringLiteral("Noch keine Beiträge im Feed. Poste z.B. ein Bild oder einen Text – etwa für ein Treffen."));
        Platform::uninstall();
    }
};

QUILLMERE_TEST_GUILESS_MAIN(FeedContentTest)
#include "tst_feed_content.moc"
