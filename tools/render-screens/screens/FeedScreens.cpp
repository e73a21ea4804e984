/*
 * Registers the pictures of the feed, its search sheet, the item menu and the link card. Each
 * registration pairs a name and a QML view with a function that prepares the platform and returns
 * the values for that view, with a picture size where one is given. Most of these functions sign
 * Lena in first, then store documents or inject failures, because what they add builds on her
 * account and the registered functions. The feed view finds its content through the platform,
 * while the search sheet, the menu and the link card are handed theirs in the returned map.
 */
#include "../FixtureWait.h"
#include "../ScreenRegistry.h"
#include "FeedFixture.h"
#include "HeldReads.h"

#include "FeedSearchModel.h"
#include "activity/ActivityBaseline.h"
#include "data/localserver/LocalFeedFunctions.h"
#include "links/ContentLinkRouter.h"
#include "localserver/LocalModerationFunctions.h"
#include "session/AuthViewModel.h"

#include "backend/local/LocalFileStorage.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFunctions.h"
#include "testing/InMemorySettings.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"
#include "testing/WrappedDatabase.h"

#include <QCoreApplication>
#include <QImage>

namespace {
namespace SCREENS_FILE {

// These addresses stand above the registrations because statics of one file are initialised from
// top to bottom, and each registration reads its address while it is being constructed.
const QUrl feedView(QStringLiteral("qrc:/qt/qml/Quillmere/FeedScreens/qml/FeedView.qml"));
const QUrl searchView(QStringLiteral("qrc:/qt/qml/Quillmere/FeedScreens/qml/FeedSearchView.qml"));
const QUrl itemMenu(QStringLiteral("qrc:/qt/qml/Quillmere/FeedScreens/qml/ItemMenu.qml"));
const QUrl linkCard(QStringLiteral("qrc:/qt/qml/Quillmere/FeedScreens/qml/LinkPreviewCard.qml"));

using feedfixture::store;

// Builds a text post with 4 likes and 2 comments; `extra` adds fields or replaces these defaults.
QVariantMap postData(const QString &author, const QString &username, qint64 createdAt, const QString &text,
                     QVariantMap extra = {})
{
    QVariantMap data{{QStringLiteral("authorUid"), author},
                     {QStringLiteral("authorUsername"), username},
                     {QStringLiteral("type"), QStringLiteral("TEXT")},
                     {QStringLiteral("text"), text},
                     {QStringLiteral("createdAtEpochMillis"), createdAt},
                     {QStringLiteral("likeCount"), qint64(4)},
                     {QStringLiteral("commentCount"), qint64(2)}};
    // Inserting under an existing key replaces its value, so the extras have to come last: with
    // `type` set to IMAGE in `extra`, the TEXT from above is gone.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        data.insert(it.key(), it.value());
    return data;
}

// A picture in the local file store (a sky over a road), so that the image post shows one.
QUrl storePicture(TestPlatform &platform)
{
    // With a height of 500 and a road of 120, the road starts at y = 380.
    const QImage image = feedfixture::roadPicture(QSize(800, 500), QColor(0x56, 0xAE, 0xF2), QColor(0xFF, 0xC2, 0x47), 120);
    return feedfixture::storeJpeg(platform, QStringLiteral("posts/p3/image.jpg"), image);
}

// Lena signed in, the feed's functions answering (link previews with a page's details), and the
// session's record published. Returns her uid.
QString signIn(RenderContext &context)
{
    TestPlatform &platform = context.platform;
    const QString uid = feedfixture::signIn(platform);
    // Set after the shared sign-in has registered the feed's functions, so this handler is the
    // last one given for the name. It ignores the request, so every link gets the same details,
    // whatever its address.
    platform.functions->setHandler(
        QStringLiteral("getLinkPreview"), LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) {
            return QVariant(QVariantMap{
                {QStringLiteral("domain"), QStringLiteral("roller-treff.example")},
                {QStringLiteral("title"), QStringLiteral("Roller-Treff am Stausee – Sonntag, 10 Uhr")},
                {QStringLiteral("description"), QStringLiteral("Gemeinsame Ausfahrt, danach Kaffee und Kuchen am Kiosk.")},
                {QStringLiteral("imageUrl"), QString()}});
        }));
    return uid;
}

// A feed with a text post, an image post, a post with a link, a post Lena reported and her own post
// with new likes (the bell); a shared link opens the posts tab.
void preparePosts(RenderContext &context)
{
    TestPlatform &platform = context.platform;
    const QString me = signIn(context);
    // The keys contain the uid, so the sign-in has to come first. Baselines of zero lie below the
    // 3 likes and 2 comments that Lena's own post p5 carries.
    platform.settings->setValue(ActivityBaseline::likesKey(me), qint64(0));
    platform.settings->setValue(ActivityBaseline::commentsKey(me), qint64(0));
    platform.settings->setValue(ActivityBaseline::followersKey(me), qint64(0));
    // Ages far enough apart that the ranking's random share never reorders them: every picture of
    // the screen shows the posts in one order.
    const qint64 now = platform.clock->nowMs();
    // One day is 86,400,000 ms. The posts are 0, 1, 2, 4 and 8 days old, so p5 is dated
    // 691,200,000 ms before the test clock's present.
    constexpr qint64 dayMs = 24 * 3600 * 1000;
    store(platform, QStringLiteral("posts/p1"),
          postData(QStringLiteral("mara"), QStringLiteral("mara_rides"), now,
                   QStringLiteral("Erste Ausfahrt mit dem neuen Roller – 42 km ohne Ladepause!")));
    store(platform, QStringLiteral("posts/p2"),
          postData(QStringLiteral("jo"), QStringLiteral("jo_schrauber"), now - dayMs,
                   QStringLiteral("Wer kommt am Sonntag mit? Alle Infos: roller-treff.example/stausee")));
    // The picture is stored while the arguments are evaluated, so its address already works when
    // the post that names it is written.
    store(platform, QStringLiteral("posts/p3"),
          postData(QStringLiteral("ben"), QStringLiteral("ben_e_bike"), now - 2 * dayMs, QStringLiteral("Neuer Akku ist drin."),
                   {{QStringLiteral("type"), QStringLiteral("IMAGE")},
                    {QStringLiteral("imageUrl"), storePicture(platform).toString()}}));
    store(platform, QStringLiteral("posts/p4"),
          postData(QStringLiteral("troll"), QStringLiteral("troll"), now - 4 * dayMs, QStringLiteral("Unangemessen")));
    // The author is Lena's real uid, not a made-up id as in the other posts; that is what makes
    // this post hers.
    store(platform, QStringLiteral("posts/p5"),
          postData(me, QStringLiteral("lena"), now - 8 * dayMs, QStringLiteral("Meine Simson läuft wieder."),
                   {{QStringLiteral("likeCount"), qint64(3)}, {QStringLiteral("isHiddenByModerator"), true}}));
    // The report is tied to Lena by `reporterUid` and to the post by `targetId`, so both must keep
    // matching the uid and the id p4 used above.
    store(platform, QStringLiteral("contentReports/r1"),
          {{QStringLiteral("reporterUid"), me},
           {QStringLiteral("status"), QStringLiteral("OPEN")},
           {QStringLiteral("targetType"), QStringLiteral("post")},
           {QStringLiteral("targetId"), QStringLiteral("p4")}});
    // Opened last, when the post it names is already stored.
    ContentLinkRouter::shared().open(QStringLiteral("post"), QStringLiteral("p1"));
}

const ScreenRegistration posts({
    QStringLiteral("feed-posts"),
    feedView,
    [](RenderContext &context) {
        preparePosts(context);
        return QVariantMap{};
    },
    QSize(390, 1900),
});

// The video tab without videos.
const ScreenRegistration videosEmpty({
    QStringLiteral("feed-videos-empty"),
    feedView,
    [](RenderContext &context) {
        // No link is opened here, so the feed stays on the tab it starts with.
        signIn(context);
        return QVariantMap{};
    },
});

// The posts tab without posts (a link to a hidden post switches to it).
const ScreenRegistration postsEmpty({
    QStringLiteral("feed-posts-empty"),
    feedView,
    [](RenderContext &context) {
        signIn(context);
        // The document exists, so the link has a target, but its hidden flag keeps it out of the
        // list.
        store(context.platform, QStringLiteral("posts/hidden"),
              postData(QStringLiteral("mara"), QStringLiteral("mara_rides"), 1, QStringLiteral("x"),
                       {{QStringLiteral("isHiddenByModerator"), true}}));
        ContentLinkRouter::shared().open(QStringLiteral("post"), QStringLiteral("hidden"));
        return QVariantMap{};
    },
});

// The first load still runs: the feed's reads of short videos and posts wait.
const ScreenRegistration loading({
    QStringLiteral("feed-loading"),
    feedView,
    [](RenderContext &context) {
        // A plain pointer beside the owner: the wrapper is moved into the platform, and `held` is
        // the way to reach it afterwards. It is filled inside the callback, which captures this
        // local by reference and so must run before this function returns.
        HeldReads *held = nullptr;
        context.platform = installTestPlatform([&held](std::unique_ptr<DocumentDatabase> local) {
            auto reads = std::make_unique<HeldReads>(std::move(local),
                                                     QSet<QString>{QStringLiteral("shorts"), QStringLiteral("posts")});
            held = reads.get();
            return std::unique_ptr<DocumentDatabase>(std::move(reads));
        });
        // Stored after the install, so that it lands in the shared objects of the platform now
        // current, next to the reads it refers to.
        Platform::current().shared<HeldReadsRelease>().reads = held;
        // The new platform replaces the one the context came with, so language and appearance are
        // set again; otherwise the picture would ignore the requested variant.
        context.platform.setLanguage(context.language);
        context.platform.setDark(context.dark);
        // Signs in on the new platform, since the account has to live there. Only `shorts` and
        // `posts` are held, so the sign-in, which works with `users`, can finish.
        signIn(context);
        return QVariantMap{};
    },
});

// Loading failed with nothing loaded.
const ScreenRegistration loadError({
    QStringLiteral("feed-load-error"),
    feedView,
    [](RenderContext &context) {
        signIn(context);
        // Injected after the sign-in and for these two collections alone: the account and its
        // record are in place, and what fails is the loading of videos and posts.
        context.platform.database->injectFailure(DatabaseOperation::Read, QStringLiteral("shorts"),
                                                 BackendCode::Unavailable, 5);
        context.platform.database->injectFailure(DatabaseOperation::Read, QStringLiteral("posts"),
                                                 BackendCode::Unavailable, 5);
        return QVariantMap{};
    },
});

// The search sheet with a rider, a video and a post found.
const ScreenRegistration search({
    QStringLiteral("feed-search"),
    searchView,
    [](RenderContext &context) {
        signIn(context);
        TestPlatform &platform = context.platform;
        // The query "stausee" occurs once in each of the three documents: in the rider's display
        // name, the video's caption and the post's text. They write it with a capital, so the hits
        // rely on a search that ignores case.
        store(platform, QStringLiteral("users/mara"),
              {{QStringLiteral("username"), QStringLiteral("mara_rides")},
               {QStringLiteral("displayName"), QStringLiteral("Mara Stausee")}});
        store(platform, QStringLiteral("shorts/s1"),
              {{QStringLiteral("authorUid"), QStringLiteral("jo")},
               {QStringLiteral("authorUsername"), QStringLiteral("jo_schrauber")},
               {QStringLiteral("caption"), QStringLiteral("Sonnenaufgang am Stausee mit der Schwalbe")},
               {QStringLiteral("processingStatus"), QStringLiteral("ready")},
               {QStringLiteral("createdAtEpochMillis"), qint64(2)}});
        store(platform, QStringLiteral("posts/p1"),
              postData(QStringLiteral("ben"), QStringLiteral("ben_e_bike"), 1,
                       QStringLiteral("Treffen am Stausee: wer bringt Werkzeug mit?")));
        // Owned by the platform's shared objects, so it lives as long as the picture takes.
        auto *model = new FeedSearchModel(&Platform::current().shared<AuthViewModel>());
        model->setQuery(QStringLiteral("stausee"));
        // The query is searched for only after the debounce time. Moving the test clock by exactly
        // that time starts the search without a real pause.
        platform.clock->advance(FeedSearchModel::debounceMs);
        // Both conditions are needed: hits could be listed while another part of the search is
        // still running, and the picture should show all of them.
        waitForFixture([&] { return model->results()->count() > 0 && !model->busy(); });
        return QVariantMap{{QStringLiteral("model"), QVariant::fromValue(model)}};
    },
});

// The search sheet when nothing matches.
const ScreenRegistration searchWithoutResults({
    QStringLiteral("feed-search-no-results"),
    searchView,
    [](RenderContext &context) {
        signIn(context);
        auto *model = new FeedSearchModel(&Platform::current().shared<AuthViewModel>());
        model->setQuery(QStringLiteral("Gartenzaun"));
        context.platform.clock->advance(FeedSearchModel::debounceMs);
        // An empty result list would be no sign of the end, as the list is also empty before the
        // search has run. The model's own no-results state is awaited instead.
        waitForFixture([&] { return model->showsNoResults(); });
        return QVariantMap{{QStringLiteral("model"), QVariant::fromValue(model)}};
    },
});

// The menu of another rider's post as the administrator sees it.
const ScreenRegistration menu({
    QStringLiteral("feed-item-menu"),
    itemMenu,
    [](RenderContext &) {
        // Needs no account or documents: the right to delete and the author's name are passed in
        // directly, and the menu starts open because nobody taps it.
        return QVariantMap{{QStringLiteral("canDelete"), true},
                           {QStringLiteral("authorName"), QStringLiteral("mara_rides")},
                           {QStringLiteral("initiallyOpen"), true}};
    },
    QSize(390, 420),
});

// A link card with the page's details.
const ScreenRegistration preview({
    QStringLiteral("feed-link-preview"),
    linkCard,
    [](RenderContext &context) {
        signIn(context);
        // The title and description come from the handler set in signIn, not from this address.
        return QVariantMap{{QStringLiteral("url"), QUrl(QStringLiteral("https://roller-treff.example/stausee"))}};
    },
    QSize(390, 120),
});

} // namespace SCREENS_FILE
} // namespace
