/*
 * Feeds the embedded video host with shorts made from ffmpeg test pictures, then swipes through
 * the pager and reads its state back. A movie from makeMovie() or makeMovieWithSound() goes to
 * publish(), which needs a signed-in user; storeCopiesOfPublished() needs at least one short
 * stored before it. Pager finds its items by object name and reads their QML properties, so these
 * strings must match the screens. Swipes and playback checks look the Pager up afresh at each
 * poll. The counts at the end come from QtVideoPlayback and from /proc, whichever screen is shown.
 */
#include "PublishedShorts.h"

#include "JourneyApp.h"

#include "localserver/LocalVideoHost.h"
#include "session/AuthViewModel.h"
#include "state/FeedViewModel.h"
#include "vehicles/VehicleCategory.h"

#include "imagecache/CachedAsyncImage.h"

#include "Platform.h"
#include "core/WorkerPool.h"
#include "backend/DocumentDatabase.h"
#include "media/QtVideoPlayback.h"
#include "JourneyTask.h"

#include "QmlScreen.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QQuickItem>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QVideoSink>

#include <atomic>
#include <cmath>
#include <memory>

namespace publishedshorts {

QString makeMovie(const QString &ffmpeg, const QString &path, QString *error, QSize size, int picturesPerSecond,
                  int seconds)
{
    QProcess make;
    // The picture is generated by ffmpeg itself, so no input file is needed: 180 × 320 at 15
    // pictures gives "testsrc=size=180x320:rate=15".
    const QString source =
        QStringLiteral("testsrc=size=%1x%2:rate=%3").arg(size.width()).arg(size.height()).arg(picturesPerSecond);
    // The source has no end of its own, so `-t` sets the length. `-y` overwrites a file already at
    // `path`, where ffmpeg would otherwise ask or give up. The arguments go as a list without a
    // shell, so paths with spaces need no quoting.
    make.start(ffmpeg, {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                        QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), source,
                        QStringLiteral("-t"), QString::number(seconds),
                        QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-y"), path});
    // waitForFinished() is also false when ffmpeg cannot be started, and the exit code is then not
    // looked at. Callers tell failure by the empty path; `error` holds just what ffmpeg wrote.
    if (!make.waitForFinished(60'000) || make.exitCode() != 0) {
        *error = QString::fromLocal8Bit(make.readAllStandardError());
        return {};
    }
    return path;
}

QString makeMovieWithSound(const QString &ffmpeg, const QString &path, QString *error, QSize size, int seconds)
{
    QProcess make;
    // Two generated inputs, picture and tone, are joined in one file. `-t` stands after both `-i`,
    // so it limits the output and with it both endless tracks.
    make.start(ffmpeg, {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                        QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                        QStringLiteral("testsrc=size=%1x%2:rate=30").arg(size.width()).arg(size.height()),
                        QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                        QStringLiteral("sine=frequency=440:sample_rate=44100"), QStringLiteral("-t"),
                        QString::number(seconds), QStringLiteral("-c:v"), QStringLiteral("libx264"),
                        QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:a"),
                        QStringLiteral("aac"), QStringLiteral("-shortest"), QStringLiteral("-y"), path});
    if (!make.waitForFinished(60'000) || make.exitCode() != 0) {
        *error = QString::fromLocal8Bit(make.readAllStandardError());
        return {};
    }
    return path;
}

bool storeCopiesOfPublished(JourneyApp &app, int count)
{
    // Descending order with a limit of one yields the newest short alone.
    const Query newest = Query(CollectionPath(QStringLiteral("shorts")))
                             .orderBy(QStringLiteral("createdAtEpochMillis"), Query::Direction::Descending)
                             .limit(1);
    const QuerySnapshot found = awaitUnhindered(app.backend().database->getDocuments(newest));
    if (found.isEmpty())
        return false;
    const DocumentSnapshot &original = found.documents.constFirst();
    const qint64 createdAt = original.data.value(QStringLiteral("createdAtEpochMillis")).toLongLong();
    for (int n = 1; n <= count; ++n) {
        // Fields not replaced below stay those of the original. For an original "abc" the second
        // copy is "abcc2", captioned "Runde 3" and dated 120,000 ms earlier. The copies are older,
        // so the original stays the newest, and a second call writes the same ids again.
        QVariantMap copy = original.data;
        const QString id = QStringLiteral("%1c%2").arg(original.id).arg(n);
        copy.insert(QStringLiteral("id"), id);
        copy.insert(QStringLiteral("caption"), QStringLiteral("Runde %1").arg(n + 1));
        copy.insert(QStringLiteral("createdAtEpochMillis"), createdAt - n * 60'000);
        awaitUnhindered(app.backend().database->set(DocumentPath(QStringLiteral("shorts"), id), copy));
    }
    return true;
}

bool publish(JourneyApp &app, const QString &movie, int count)
{
    AuthViewModel &session = Platform::current().shared<AuthViewModel>();
    // The user is an optional and is dereferenced right after this, so the wait must come first.
    if (!app.waitUntil([&session] { return session.currentUser().has_value(); },
                       QStringLiteral("a rider is signed in to publish")))
        return false;
    const User user = *session.currentUser();
    int ready = 0;
    // Connected before the first upload, because the host may finish an early short while later
    // ones are still uploading. An unplayable result adds nothing, so the last wait then runs out.
    const QMetaObject::Connection processed =
        QObject::connect(app.backend().videoHost.get(), &LocalVideoHost::videoProcessed,
                         [&ready](const QString &, bool playable) { ready += playable ? 1 : 0; });
    // The upload deletes the movie it was given: each takes a copy.
    QTemporaryDir copies;
    FeedViewModel feed;
    bool published = true;
    for (int i = 0; i < count && published; ++i) {
        const QString copy = copies.filePath(QStringLiteral("short-%1.mp4").arg(i));
        // On a worker: a large movie's copy would hold the main thread, whose stalls are measured.
        auto copied = std::make_shared<std::atomic<bool>>(false);
        // The flag is shared by value with the worker, so it stays valid even if the wait below
        // gives up and this function returns first.
        workerPool().start([movie, copy, copied] {
            QFile::copy(movie, copy);
            *copied = true;
        });
        if (!app.waitUntil([copied] { return copied->load(); }, QStringLiteral("short %1's movie is copied").arg(i + 1),
                           120'000))
            return false;
        TaskProbe<void> upload(
            feed.uploadVideo(copy, VehicleCategory(VehicleCategory::eScooter), QStringLiteral("Runde %1").arg(i + 1), user));
        // A finished task may also have failed, so the feed's state must read "success" as well. A
        // failed short ends the loop and skips the wait for the host.
        published = app.waitUntil([&upload] { return upload.isDone(); },
                                  QStringLiteral("short %1 of %2 is uploaded").arg(i + 1).arg(count), 120'000)
            && app.waitUntil([&feed] { return feed.uploadStateKind() == QLatin1String("success"); },
                             QStringLiteral("short %1 of %2 is published: %3").arg(i + 1).arg(count).arg(feed.uploadStateText()),
                             0);
    }
    published = published
        && app.waitUntil([&ready, count] { return ready == count; },
                         QStringLiteral("the host has made all %1 shorts ready").arg(count), 120'000);
    QObject::disconnect(processed);
    return published;
}

Pager Pager::of(JourneyApp &app)
{
    // Without a list both pointers stay null, and the methods answer with -1, empty or null
    // instead of failing.
    Pager pager;
    pager.list = app.find(QStringLiteral("pagerList"));
    if (pager.list && pager.list->parentItem())
        pager.state = pager.list->parentItem()->property("pager").value<QObject *>();
    return pager;
}

int Pager::activeIndex() const
{
    return state ? state->property("activeIndex").toInt() : -1;
}

QString Pager::activeId() const
{
    return state ? state->property("activeId").toString() : QString();
}

QQuickItem *Pager::page(const QString &id) const
{
    if (!list)
        return nullptr;
    auto *content = list->property("contentItem").value<QQuickItem *>();
    for (QQuickItem *page : content->childItems()) {
        // Invisible children of the list are passed over even when their id matches.
        if (page->isVisible() && page->property("itemId").toString() == id)
            return page;
    }
    return nullptr;
}

QString Pager::shortInTheMiddle() const
{
    QQuickItem *page = list ? qmlscreen::delegateInTheMiddle(list) : nullptr;
    return page ? page->property("itemId").toString() : QString();
}

QQuickItem *Pager::activePlayer() const
{
    QQuickItem *active = page(activeId());
    if (!active)
        return nullptr;
    const QList<QQuickItem *> loaders = qmlscreen::visibleItems(active, QStringLiteral("player"));
    // The item named "player" holds the real player in its `item` property, which is null until it
    // has been loaded.
    return loaders.isEmpty() ? nullptr : loaders.first()->property("item").value<QQuickItem *>();
}

bool Pager::activeShortShows() const
{
    // A loaded player without an error may still have no picture, so a valid frame is required
    // too.
    QQuickItem *player = activePlayer();
    return player && !player->property("loading").toBool() && player->property("errorText").toString().isEmpty()
        && shownFrame().isValid();
}

bool Pager::activePageShowsPicture() const
{
    // The video counts first; the still is looked at just when the video shows nothing, and it
    // must have loaded successfully.
    if (activeShortShows())
        return true;
    QQuickItem *active = page(activeId());
    const QList<QQuickItem *> stills = active ? qmlscreen::visibleItems(active, QStringLiteral("still")) : QList<QQuickItem *>();
    return !stills.isEmpty() && stills.first()->property("phase").toInt() == int(CachedAsyncImage::Phase::Success);
}

QVideoFrame Pager::shownFrame() const
{
    QQuickItem *player = activePlayer();
    if (!player)
        return {};
    for (QQuickItem *child : player->childItems()) {
        // Matched by class name, since the type's header is private to Qt. The first video output
        // found decides.
        if (!child->inherits("QQuickVideoOutput"))
            continue;
        auto *sink = child->property("videoSink").value<QVideoSink *>();
        return sink ? sink->videoFrame() : QVideoFrame();
    }
    return {};
}

bool Pager::atRest() const
{
    if (!list || list->property("moving").toBool() || list->height() <= 0)
        return false;
    // A list view's origin can move as it builds delegates, so the offset is taken from originY.
    // With pages 800 high, an offset of 1600.3 is 0.3 from page 2 and rests; 1612 is 12 away and
    // does not. The height check above keeps the division from zero.
    const double offset = list->property("contentY").toDouble() - list->property("originY").toDouble();
    return std::abs(offset - std::round(offset / list->height()) * list->height()) < 0.5;
}

namespace {

// Drags the page on screen by more than half a page, up (`pages` 1) or down (-1), and waits until
// the pager rests on the page `pages` from it, or on the same page when `lands` is false (a drag
// past either end).
bool swipePages(JourneyApp &app, int pages, bool lands = true, const std::function<void()> &lifted = {})
{
    // Waiting here ensures that the list exists before its height is read below.
    if (!app.waitFor(QStringLiteral("pagerList")))
        return false;
    const Pager pager = Pager::of(app);
    const int before = pager.activeIndex();
    const double height = pager.list->height();
    // From the middle of the page, clear of the caption and the action rail.
    const QPoint start =
        pager.list->mapToScene(QPointF(pager.list->width() / 2, height * (pages > 0 ? 0.7 : 0.3))).toPoint();
    // On a page 800 high, a swipe up starts at 560 and ends at 80, a swipe down runs from 240 to
    // 720: both stay inside the page.
    const QPoint travel(0, int(height * 0.6) * pages);
    // At a finger's pace, so that the app may prepare the page the drag heads to meanwhile.
    app.drag(start, -travel);
    // Runs once the drag is over and before the wait, while the pager may still be settling.
    if (lifted)
        lifted();
    const int after = lands ? before + pages : before;
    return app.waitUntil(
        [&app, after] {
            // From index 2 a swipe up waits for index 3. The index alone is not enough, as it may
            // change while the list still moves.
            const Pager now = Pager::of(app);
            return now.atRest() && now.activeIndex() == after;
        },
        QStringLiteral("the pager rests on page %1").arg(after + 1), 20'000);
}

} // namespace

bool swipeUp(JourneyApp &app, const std::function<void()> &lifted)
{
    return swipePages(app, 1, true, lifted);
}

bool swipeDown(JourneyApp &app)
{
    return swipePages(app, -1);
}

bool swipePastTheEnd(JourneyApp &app)
{
    // Must start on the last page: the same index is expected afterwards, and on an earlier page
    // the pager would move on and the wait fail.
    return swipePages(app, 1, false);
}

bool keepsPlaying(JourneyApp &app, int loops)
{
    qint64 last = -1;
    int advances = 0;
    int starts = 0;
    const bool played = app.waitUntil(
        [&] {
            const QVideoFrame frame = Pager::of(app).shownFrame();
            if (frame.isValid() && frame.startTime() != last) {
                // The first frame just sets `last`. After that a later start time is an advance
                // and an earlier one a new start: 0, 66, 133, 0 gives two advances and one start,
                // enough for one loop. Repeated polls of one frame count as nothing.
                if (last >= 0)
                    ++(frame.startTime() > last ? advances : starts);
                last = frame.startTime();
            }
            // Both counts are needed, so a picture that merely jumps back does not pass as
            // playing.
            return starts >= loops && advances >= loops;
        },
        QStringLiteral("the active short plays on through %1 loops").arg(loops), 60'000);
    if (!played)
        qWarning("the active short's picture went on %d times and started over %d times", advances, starts);
    return played;
}

int livePlayers()
{
    return QtVideoPlayback::held();
}

int mostLivePlayers()
{
    return QtVideoPlayback::mostHeld();
}

int mostPlayersWithThoseEnding()
{
    return QtVideoPlayback::mostAlive();
}

void resetMostLivePlayers()
{
    QtVideoPlayback::resetMost();
}

int threads()
{
    // Linux lists one directory per thread here; where /proc is absent the result is 0.
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

int playerThreads()
{
    int players = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks.filePath(task + QStringLiteral("/comm")));
        // The kernel ends the name with a newline, hence the trim. A thread that ends after the
        // listing has no file left to open and is not counted.
        if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "video player")
            ++players;
    }
    return players;
}

} // namespace publishedshorts
