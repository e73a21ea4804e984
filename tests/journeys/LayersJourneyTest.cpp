#include "JourneyTestCase.h"
#include "QmlScreen.h"
#include "TestRunner.h"

#include "data/records/ShortVideo.h"
#include "backend/DocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "JourneyTask.h"
#include "testing/TestClock.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {

const QString layersShortId = QStringLiteral("bruno-evening-ride");

// What a rider sees of the feed beneath a screen that lies over it: the short playing there (paused
// by a tap, liked, its hearts), the feed's tab and filters, the sheets it opens and the menus open.
struct FeedBeneath
{
    bool paused = false;
    int hearts = 0;
    bool liked = false;
    int tab = -1;
    bool followingOnly = false;
    QString category;
    bool comments = false;
    bool composer = false;
    QStringList menus;

    bool operator==(const FeedBeneath &) const = default;

    QString describe() const
    {
        return QStringLiteral("paused %1, hearts %2, liked %3, tab %4, following only %5, category \"%6\", comments %7, "
                              "composer %8, menus [%9]")
            .arg(paused)
            .arg(hearts)
            .arg(liked)
            .arg(tab)
            .arg(followingOnly)
            .arg(category)
            .arg(comments)
            .arg(composer)
            .arg(menus.join(QStringLiteral(", ")));
    }
};

// Every popup declared below `root` that is open, by its name (or type).
void layersJourneyOpenPopups(QQuickItem *root, QStringList &open)
{
    for (QObject *child : root->children()) {
        if (child->inherits("QQuickPopup") && child->property("visible").toBool())
            open.append(child->objectName().isEmpty() ? QString::fromLatin1(child->metaObject()->className()) : child->objectName());
    }
    for (QQuickItem *child : root->childItems())
        layersJourneyOpenPopups(child, open);
}

// The feed tab's screen and its short page, taken while the feed lies uncovered.
struct FeedUnderTest
{
    QPointer<QQuickItem> feed;
    QPointer<QQuickItem> header;
    QPointer<QQuickItem> page;

    FeedBeneath read() const
    {
        FeedBeneath now;
        if (!feed || !header || !page)
            return now;
        QObject *pageState = page->property("page").value<QObject *>();
        QObject *screen = header->property("screen").value<QObject *>();
        QObject *model = screen ? screen->property("feed").value<QObject *>() : nullptr;
        if (!pageState || !screen || !model)
            return now;
        now.paused = pageState->property("paused").toBool();
        now.hearts = pageState->property("heartBurst").toInt();
        now.liked = page->property("liked").toBool();
        now.tab = screen->property("tab").toInt();
        now.followingOnly = model->property("followingOnly").toBool();
        now.category = model->property("selectedCategory").toString();
        now.comments = screen->property("showsComments").toBool();
        now.composer = screen->property("showCreate").toBool();
        layersJourneyOpenPopups(feed, now.menus);
        return now;
    }
};

// An item of `layer` that acts on a tap of its own: a button, a field, a row, a list's gestures.
// What fills the whole layer (its backdrop, what keeps taps from the screen beneath) and its press
// barriers act on nothing the rider sees, and a list that only scrolls takes no tap either.
bool layersJourneyTakesTaps(QQuickItem *layer, QQuickItem *item)
{
    if (!item->isEnabled() || item->objectName() == QLatin1String("pressBarrier"))
        return false;
    if (item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).contains(layer->mapRectToScene(QRectF(0, 0, layer->width(), layer->height()))))
        return false;
    if ((item->acceptedMouseButtons() & Qt::LeftButton) && !item->inherits("QQuickFlickable"))
        return true;
    for (QObject *child : item->children()) {
        if (child->inherits("QQuickTapHandler") && child->property("enabled").toBool())
            return true;
    }
    return false;
}

// Something of `layer` at `scenePoint` takes the tap itself.
bool layersJourneyControlAt(QQuickItem *layer, const QPointF &scenePoint)
{
    const QList<QQuickItem *> under = qmlscreen::visibleItems(layer, [layer, &scenePoint](QQuickItem *item) {
        return item->contains(item->mapFromScene(scenePoint)) && layersJourneyTakesTaps(layer, item);
    });
    return !under.isEmpty();
}

} // namespace

// What the rider cannot see does not act: another rider's short plays in the feed, and each screen
// that opens over it (a profile, an item of the profile's grid, a short of the grid and its author's
// profile, a chat, the search, the group screens) is tapped at a grid of places where it has
// nothing of its own to press; after every tap the short beneath is as it was (not paused, not
// liked), and the feed keeps its tab, its filters and its closed menus. Each screen's way back
// leads back to the one beneath.
class LayersJourneyTest : public JourneyTestCase
{
    Q_OBJECT

    FeedUnderTest m_feed;
    FeedBeneath m_before;

    // Bruno publishes a text post through the composer and has a short in the feed.
    static bool brunoPublishes(JourneyApp &app)
    {
        if (!app.signUp(QStringLiteral("bruno@example.com"), QStringLiteral("Bruno")) || !app.tap(QStringLiteral("createButton"))
            || !app.tap(QStringLiteral("kind_Text")) || !app.type(QStringLiteral("captionField"), QStringLiteral("Abendrunde zum Stausee"))
            || !app.tap(QStringLiteral("publishButton")) || !app.waitGone(QStringLiteral("composerPanel")))
            return false;
        ShortVideo video;
        video.id = layersShortId;
        video.authorUid = app.backend().auth->currentAccount()->uid;
        video.authorUsername = QStringLiteral("Bruno");
        video.videoUrl = QStringLiteral("https://videos.example.com/bruno-evening-ride.mp4");
        video.caption = QStringLiteral("Feierabendrunde am See");
        video.durationSeconds = 12;
        video.createdAtEpochMillis = app.devices().clock->nowMs();
        awaitUnhindered(app.backend().database->set(DocumentPath(QStringLiteral("shorts"), video.id), video.asFirestoreData()));
        return app.signOut();
    }

    // Anna's feed shows Bruno's short; it is taken as the feed under test.
    bool annaWatches(JourneyApp &app)
    {
        if (!app.signUp(QStringLiteral("anna@example.com"), QStringLiteral("Anna")))
            return false;
        QQuickItem *window = app.window()->contentItem();
        if (!app.waitUntil(
                [&] {
                    const QList<QQuickItem *> pages = qmlscreen::visibleItems(window, [](QQuickItem *item) {
                        return item->property("itemId").toString() == layersShortId && item->property("page").value<QObject *>();
                    });
                    m_feed.page = pages.isEmpty() ? nullptr : pages.first();
                    return m_feed.page != nullptr;
                },
                QStringLiteral("Bruno's short plays in Anna's feed")))
            return false;
        m_feed.header = app.find(QStringLiteral("header"));
        for (QQuickItem *up = m_feed.header; up; up = up->parentItem()) {
            if (up->property("screen").value<QObject *>() && up->property("isActive").isValid())
                m_feed.feed = up;
        }
        // A tap that opened the feed has long been decided.
        app.advance(1'000);
        m_before = m_feed.read();
        return m_feed.feed && m_before.tab >= 0 && !m_before.paused && !m_before.liked;
    }

    // The feed beneath is as it was before anything covered it.
    void verifyFeedUntouched(const QString &after)
    {
        const FeedBeneath now = m_feed.read();
        QVERIFY2(now == m_before, qPrintable(QStringLiteral("after %1 the feed beneath changed: %2 (it was %3)")
                                                 .arg(after, now.describe(), m_before.describe())));
    }

    // Taps every place of a grid over the screen `layer` where the screen has nothing to press, each
    // tap on its own (the double-tap window passes between them), then two of them as a double tap;
    // after each, nothing beneath has changed since the layer opened. At least `minimum` places are
    // empty.
    void tapEmptyPlaces(JourneyApp &app, const QString &layer, int minimum = 6)
    {
        QQuickItem *root = app.waitFor(layer);
        QVERIFY2(root, qPrintable(app.failure()));
        // The screen has come to rest, and the tap that opened it is decided.
        app.advance(1'000);
        const FeedBeneath opened = m_feed.read();
        const QRectF area = root->mapRectToScene(QRectF(0, 0, root->width(), root->height()))
                                .intersected(QRectF(QPointF(0, 0), app.window()->size()));
        constexpr int columns = 6;
        constexpr int rows = 16;
        QList<QPoint> empty;
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                const QPointF point(area.left() + area.width() * (column + 0.5) / columns,
                                    area.top() + area.height() * (row + 0.5) / rows);
                if (layersJourneyControlAt(root, point))
                    continue;
                empty.append(point.toPoint());
                app.tapAt(point.toPoint());
                app.advance(1'000);
                const FeedBeneath now = m_feed.read();
                QVERIFY2(now == opened, qPrintable(QStringLiteral("a tap at %1, %2 on %3 reached the feed beneath: %4 (it was %5)")
                                                       .arg(point.x())
                                                       .arg(point.y())
                                                       .arg(layer, now.describe(), opened.describe())));
            }
        }
        QVERIFY2(empty.size() >= minimum, qPrintable(QStringLiteral("%1 has only %2 empty places").arg(layer).arg(empty.size())));
        app.tapAt(empty.first());
        app.tapAt(empty.first());
        app.advance(1'000);
        const FeedBeneath now = m_feed.read();
        QVERIFY2(now == opened, qPrintable(QStringLiteral("a double tap on %1 reached the feed beneath: %2 (it was %3)")
                                               .arg(layer, now.describe(), opened.describe())));
    }

    // Taps the tile of the profile's grid that shows an item of `kind`.
    static bool tapTile(JourneyApp &app, const QString &kind)
    {
        QQuickItem *tile = nullptr;
        app.waitUntil(
            [&] {
                const QList<QQuickItem *> tiles = qmlscreen::visibleItems(app.window()->contentItem(), QStringLiteral("tile"));
                for (QQuickItem *candidate : tiles) {
                    if (candidate->property("kind").toString() == kind)
                        tile = candidate;
                }
                return tile != nullptr;
            },
            QStringLiteral("the grid shows a %1").arg(kind));
        return tile && app.tap(tile, QStringLiteral("the %1 tile").arg(kind));
    }

    // The profile stack over the feed has `depth` screens and has stopped moving them.
    static bool profileAt(JourneyApp &app, int depth)
    {
        return app.waitUntil(
            [&app, depth] {
                QQuickItem *stack = app.find(QStringLiteral("profileStack"));
                return stack && stack->property("depth").toInt() == depth && !stack->property("busy").toBool();
            },
            QStringLiteral("the profile over the feed shows %1 screens").arg(depth));
    }

private Q_SLOTS:
    void nothingBeneathAScreenOverTheFeedActs()
    {
        JourneyApp &app = this->app();
        JOURNEY_STEP(app, app.start());
        JOURNEY_STEP(app, brunoPublishes(app));
        JOURNEY_STEP(app, annaWatches(app));

        // The search.
        JOURNEY_STEP(app, app.tap(QStringLiteral("searchButton")));
        tapEmptyPlaces(app, QStringLiteral("searchSheet"));
        if (QTest::currentTestFailed())
            return;
        JOURNEY_STEP(app, app.tap(QStringLiteral("searchSheet/closeButton")));
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("searchSheet/closeButton")));
        verifyFeedUntouched(QStringLiteral("the search"));

        // Bruno's profile, opened from his short.
        JOURNEY_STEP(app, app.tap(QStringLiteral("authorName")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("messageButton")));
        verifyFeedUntouched(QStringLiteral("opening the profile"));
        tapEmptyPlaces(app, QStringLiteral("profileStack"));
        if (QTest::currentTestFailed())
            return;

        // His post and his short, from the profile's grid.
        for (const QString &kind : {QStringLiteral("post"), QStringLiteral("video")}) {
            JOURNEY_STEP(app, tapTile(app, kind));
            JOURNEY_STEP(app, profileAt(app, 2));
            JOURNEY_STEP(app, app.waitUntil(
                                  [&app] {
                                      QQuickItem *item = app.find(QStringLiteral("profileStack/itemView"));
                                      return item && item->property("item").value<QQuickItem *>();
                                  },
                                  QStringLiteral("the %1 has loaded").arg(kind)));
            verifyFeedUntouched(QStringLiteral("opening the %1 of the grid").arg(kind));
            tapEmptyPlaces(app, QStringLiteral("profileStack"));
            if (QTest::currentTestFailed())
                return;
            if (kind == QLatin1String("video")) {
                // The author of the grid's short, over it, and back to the short.
                const QString authorProfile = QStringLiteral("profileStack/profileStack");
                JOURNEY_STEP(app, app.tap(QStringLiteral("profileStack/authorName")));
                JOURNEY_STEP(app, app.waitFor(authorProfile + QStringLiteral("/messageButton")));
                tapEmptyPlaces(app, authorProfile);
                if (QTest::currentTestFailed())
                    return;
                JOURNEY_STEP(app, app.tap(authorProfile + QStringLiteral("/backButton")));
                JOURNEY_STEP(app, app.waitGone(authorProfile));
            }
            JOURNEY_STEP(app, app.tap(QStringLiteral("backButton")));
            JOURNEY_STEP(app, profileAt(app, 1));
        }

        // The chat with him: empty, then with the request sent.
        JOURNEY_STEP(app, app.tap(QStringLiteral("messageButton")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("threadEmpty")));
        verifyFeedUntouched(QStringLiteral("opening the chat"));
        tapEmptyPlaces(app, QStringLiteral("profileStack"));
        if (QTest::currentTestFailed())
            return;
        JOURNEY_STEP(app, app.type(QStringLiteral("composerField"), QStringLiteral("Faehrst du morgen mit?")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("composer/sendButton")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("requestNotice")));
        tapEmptyPlaces(app, QStringLiteral("profileStack"));
        if (QTest::currentTestFailed())
            return;
        JOURNEY_STEP(app, app.tap(QStringLiteral("backButton")));
        JOURNEY_STEP(app, profileAt(app, 1));
        JOURNEY_STEP(app, app.tap(QStringLiteral("backButton")));
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("profileStack")));
        verifyFeedUntouched(QStringLiteral("the profile"));

        // The chats and the group screen.
        JOURNEY_STEP(app, app.tap(QStringLiteral("chatEntryButton")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("newGroupButton")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("nameField")));
        tapEmptyPlaces(app, QStringLiteral("chatStack"));
        if (QTest::currentTestFailed())
            return;
        JOURNEY_STEP(app, app.tap(QStringLiteral("backButton")));
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("nameField")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("backButton")));
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("chatStack")));
        verifyFeedUntouched(QStringLiteral("the chats"));

        // Bruno's short has no like.
        const DocumentSnapshot stored = awaitUnhindered(app.backend().database->getDocument(DocumentPath(QStringLiteral("shorts"), layersShortId)));
        QCOMPARE(stored.data.value(QStringLiteral("likeCount")).toLongLong(), qint64(0));
        QVERIFY(stored.data.value(QStringLiteral("likedUids")).toList().isEmpty());
    }
};

QUILLMERE_TEST_MAIN(LayersJourneyTest)
#include "LayersJourneyTest.moc"
