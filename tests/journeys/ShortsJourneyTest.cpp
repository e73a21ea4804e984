#include "ComposerSteps.h"
#include "JourneyApp.h"
#include "PublishedShorts.h"
#include "TestRunner.h"

#include <QElapsedTimer>
#include <QQuickItem>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QVideoFrame>

#include <algorithm>

namespace {

// The pictures of the active short change while it plays: it is not standing still.
bool shortsJourneyKeepsPlaying(JourneyApp &app)
{
    if (!app.waitUntil([&app] { return publishedshorts::Pager::of(app).activeShortShows(); },
                       QStringLiteral("the short shows a picture"), 60'000))
        return false;
    const QVideoFrame first = publishedshorts::Pager::of(app).shownFrame();
    return app.waitUntil([&app, &first] { return publishedshorts::Pager::of(app).shownFrame() != first; },
                         QStringLiteral("the short plays on (its picture changes)"), 30'000);
}

} // namespace

// A feed of many shorts, published through the app to its embedded video host and played through
// Qt Multimedia: only the short on screen holds a player however far the rider swipes, and the
// feed's short plays on after a short opened from the own profile's grid is left.
class ShortsJourneyTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_work;
    QString m_movie;
    // Long enough for the editor to trim, as a rider's film is.
    QString m_filmed;
    // A data folder with thirty published shorts, shared by the journeys that swipe through them.
    QTemporaryDir m_thirty;
    bool m_thirtyPublished = false;

    static JourneyApp::Options realMedia(const QString &dataDir)
    {
        JourneyApp::Options options;
        options.dataDir = dataDir;
        options.realVideoPlayers = true;
        return options;
    }

    // Starts the app on a data folder of published shorts and shows the feed's shorts; the test
    // clock keeps the pace of real decoding.
    static bool startOnTheShorts(JourneyApp &app)
    {
        app.setClockStep(10);
        return app.start() && app.tap(QStringLiteral("forYouTab"));
    }

    // The folder on which a rider published thirty shorts (once, for every journey that needs it).
    bool thirtyShorts(QString *failure)
    {
        if (!m_thirtyPublished)
            m_thirtyPublished = publishOn(m_thirty.path(), 30, failure);
        return m_thirtyPublished;
    }

    // A data folder on which a rider published `count` shorts, the app closed afterwards.
    bool publishOn(const QString &dataDir, int count, QString *failure)
    {
        JourneyApp app(realMedia(dataDir));
        // Real decoding and uploads take real time: the test clock keeps their pace.
        app.setClockStep(10);
        const bool published = app.start() && app.signUp(QStringLiteral("fabi@example.com"), QStringLiteral("Fabi"))
            && publishedshorts::publish(app, m_movie, count);
        *failure = app.failure();
        return published;
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        if (ffmpeg.isEmpty())
            QSKIP("the ffmpeg command is not installed, so no movie can be made (scripts/packages.txt lists it)");
        QString error;
        m_movie = publishedshorts::makeMovie(ffmpeg, m_work.filePath(QStringLiteral("lap.mp4")), &error);
        QVERIFY2(!m_movie.isEmpty(), qPrintable(error));
        m_filmed = publishedshorts::makeMovie(ffmpeg, m_work.filePath(QStringLiteral("filmed.mp4")), &error,
                                              QSize(180, 320), 15, 3);
        QVERIFY2(!m_filmed.isEmpty(), qPrintable(error));
    }

    // A rider's session on 35 shorts of a phone's movies with sound (720 × 1280, H.264 with AAC) on
    // the real media backend: the third short watched across visits to the garage and to the own
    // profile, every short reached one swipe at a time with the short on screen playing, the last
    // one (of a later page) kept across the profile, and a pause kept across the garage until a
    // tap plays the short again.
    void aLongSessionOnThirtyFiveShortsWithSound()
    {
        constexpr int shorts = 35;
        const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        QString failure;
        const QString movie = publishedshorts::makeMovieWithSound(ffmpeg, m_work.filePath(QStringLiteral("sound.mp4")),
                                                                  &failure, QSize(720, 1280), 2);
        QVERIFY2(!movie.isEmpty(), qPrintable(failure));
        QTemporaryDir data;
        {
            JourneyApp publisher(realMedia(data.path()));
            publisher.setClockStep(10);
            JOURNEY_STEP(publisher, publisher.start());
            JOURNEY_STEP(publisher, publisher.signUp(QStringLiteral("jonna@example.com"), QStringLiteral("Jonna")));
            JOURNEY_STEP(publisher, publishedshorts::publish(publisher, movie, 1));
            QVERIFY(publishedshorts::storeCopiesOfPublished(publisher, shorts - 1));
        }
        JourneyApp app(realMedia(data.path()));
        JOURNEY_STEP(app, startOnTheShorts(app));
        JOURNEY_STEP(app, shortsJourneyKeepsPlaying(app));
        const auto back = [&app](const QString &tab) {
            return app.tap(tab) && app.waitGone(QStringLiteral("pagerList")) && app.tap(QStringLiteral("tabButton0"))
                && app.waitUntil([&app] { return publishedshorts::Pager::of(app).atRest(); },
                                 QStringLiteral("the pager rests"));
        };
        const auto onScreen = [&app] {
            const publishedshorts::Pager pager = publishedshorts::Pager::of(app);
            return pager.activeId() == pager.shortInTheMiddle() ? pager.activeId() : QString();
        };

        JOURNEY_STEP(app, publishedshorts::swipeUp(app));
        JOURNEY_STEP(app, publishedshorts::swipeUp(app));
        const QString third = onScreen();
        QVERIFY(!third.isEmpty());
        JOURNEY_STEP(app, back(QStringLiteral("tabButton1")));
        JOURNEY_STEP(app, back(QStringLiteral("tabButton5")));
        JOURNEY_STEP(app, app.waitUntil([&] { return onScreen() == third; }, QStringLiteral("the third short stays")));
        // It leads the reloaded order: every other short lies ahead.
        QCOMPARE(publishedshorts::Pager::of(app).activeIndex(), 0);
        JOURNEY_STEP(app, shortsJourneyKeepsPlaying(app));

        // On to the end, every swipe one short on; then back to the start.
        QSet<QString> reached{third};
        const auto rows = [&app] {
            return publishedshorts::Pager::of(app).list->property("count").toInt();
        };
        while (!(publishedshorts::Pager::of(app).activeIndex() == rows() - 1 && rows() == shorts)) {
            QVERIFY2(reached.size() <= 2 * shorts, "the swipes go on without end");
            JOURNEY_STEP(app, publishedshorts::swipeUp(app));
            QVERIFY(!onScreen().isEmpty());
            reached.insert(onScreen());
        }
        JOURNEY_STEP(app, shortsJourneyKeepsPlaying(app));
        const QString last = onScreen();
        while (publishedshorts::Pager::of(app).activeIndex() > 0) {
            JOURNEY_STEP(app, publishedshorts::swipeDown(app));
            reached.insert(onScreen());
        }
        QCOMPARE(reached.size(), shorts);

        // The last short again, of a later page than the first: the profile keeps it.
        while (onScreen() != last)
            JOURNEY_STEP(app, publishedshorts::swipeUp(app));
        JOURNEY_STEP(app, back(QStringLiteral("tabButton5")));
        JOURNEY_STEP(app, app.waitUntil([&] { return onScreen() == last; }, QStringLiteral("the last short stays")));
        JOURNEY_STEP(app, shortsJourneyKeepsPlaying(app));

        // Paused, the garage and back: paused still, its picture standing; a tap plays it on.
        publishedshorts::Pager pager = publishedshorts::Pager::of(app);
        app.tapAt(pager.list->mapToScene(QPointF(pager.list->width() / 2, pager.list->height() / 2)).toPoint());
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("pausedIndicator")));
        JOURNEY_STEP(app, back(QStringLiteral("tabButton1")));
        JOURNEY_STEP(app, app.waitUntil([&] { return onScreen() == last; }, QStringLiteral("the paused short stays")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("pausedIndicator")));
        pager = publishedshorts::Pager::of(app);
        app.tapAt(pager.list->mapToScene(QPointF(pager.list->width() / 2, pager.list->height() / 2)).toPoint());
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("pausedIndicator")));
        JOURNEY_STEP(app, shortsJourneyKeepsPlaying(app));
        const QStringList warnings = app.qmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    // Thirty shorts: at no moment of the swipe through all of them do more than two players exist
    // (the page on screen, and while a swipe passes its middle the page it leaves, whose player is
    // on its way out), and the short on screen plays.
    void thirtyShortsKeepTwoPlayers()
    {
        constexpr int shorts = 30;
        constexpr int mostPlayers = 2;
        QString failure;
        QVERIFY2(thirtyShorts(&failure), qPrintable(failure));
        QElapsedTimer watching;
        watching.start();

        // Publishing made players of its own.
        publishedshorts::resetMostLivePlayers();
        JourneyApp app(realMedia(m_thirty.path()));
        app.setClockStep(10);
        int most = 0;
        const auto countPlayers = [&most] { most = std::max(most, publishedshorts::mostLivePlayers()); };
        JOURNEY_STEP(app, app.start());
        countPlayers();
        JOURNEY_STEP(app, app.tap(QStringLiteral("forYouTab")));
        JOURNEY_STEP(app, app.waitUntil([&] {
            countPlayers();
            return publishedshorts::Pager::of(app).activeShortShows();
        }, QStringLiteral("the first short plays"), 60'000));
        QVERIFY2(most <= mostPlayers, qPrintable(QStringLiteral("%1 players while the feed opened").arg(most)));

        int threadsOnSecondPage = 0;
        for (int page = 1; page < shorts; ++page) {
            JOURNEY_STEP(app, publishedshorts::swipeUp(app));
            countPlayers();
            JOURNEY_STEP(app, app.waitUntil([&] {
                countPlayers();
                return publishedshorts::Pager::of(app).activeShortShows();
            }, QStringLiteral("short %1 plays").arg(page + 1), 60'000));
            QVERIFY2(most <= mostPlayers, qPrintable(QStringLiteral("%1 players on page %2").arg(most).arg(page + 1)));
            if (page == 1)
                threadsOnSecondPage = publishedshorts::threads();
        }
        QCOMPARE(publishedshorts::Pager::of(app).activeIndex(), shorts - 1);
        // The threads of the players that went have ended: the app holds no more threads than it
        // did on its second page, when the first page's player was on its way out.
        JOURNEY_STEP(app, app.waitUntil([threadsOnSecondPage] { return publishedshorts::threads() <= threadsOnSecondPage; },
                                        QStringLiteral("the threads are back to %1 (%2 now, %3 of players)")
                                            .arg(threadsOnSecondPage)
                                            .arg(publishedshorts::threads())
                                            .arg(publishedshorts::playerThreads()),
                                        30'000));
        qInfo("thirty shorts watched in %lld ms", qint64(watching.elapsed()));
        const QStringList warnings = app.qmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    // On the last of thirty shorts the rider swipes on as if there were more: the short stays,
    // and its movie plays on.
    void theLastShortPlaysOnAfterASwipePastTheEnd()
    {
        constexpr int shorts = 30;
        QString failure;
        QVERIFY2(thirtyShorts(&failure), qPrintable(failure));
        JourneyApp app(realMedia(m_thirty.path()));
        JOURNEY_STEP(app, startOnTheShorts(app));
        JOURNEY_STEP(app, shortsJourneyKeepsPlaying(app));
        for (int page = 1; page < shorts; ++page)
            JOURNEY_STEP(app, publishedshorts::swipeUp(app));
        QCOMPARE(publishedshorts::Pager::of(app).activeIndex(), shorts - 1);
        JOURNEY_STEP(app, publishedshorts::keepsPlaying(app, 2));
        for (int swipe = 0; swipe < 3; ++swipe)
            JOURNEY_STEP(app, publishedshorts::swipePastTheEnd(app));
        QCOMPARE(publishedshorts::Pager::of(app).activeIndex(), shorts - 1);
        JOURNEY_STEP(app, publishedshorts::keepsPlaying(app, 3));
        const QStringList warnings = app.qmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    // A long session in the composer over the feed: a film picked, the editor opened and left
    // three times, the last time with a rendering. Once the composer is closed, the feed's short
    // plays again.
    void theFeedsShortPlaysAfterAComposerSession()
    {
        QTemporaryDir data;
        QString failure;
        QVERIFY2(publishOn(data.path(), 1, &failure), qPrintable(failure));
        JourneyApp app(realMedia(data.path()));
        JOURNEY_STEP(app, startOnTheShorts(app));
        JOURNEY_STEP(app, publishedshorts::keepsPlaying(app, 2));

        JOURNEY_STEP(app, composersteps::pick(app, m_filmed));
        for (int opening = 1; opening <= 3; ++opening) {
            JOURNEY_STEP(app, composersteps::openEditor(app, 3));
            if (opening < 3) {
                JOURNEY_STEP(app, app.tap(QStringLiteral("editorCancel")));
            } else {
                JOURNEY_STEP(app, app.tapText(QStringLiteral("2×")));
                JOURNEY_STEP(app, app.tap(QStringLiteral("editorDone")));
            }
            JOURNEY_STEP(app, app.waitGone(QStringLiteral("editorControls"), 120'000));
        }
        JOURNEY_STEP(app, app.tap(QStringLiteral("cancelButton")));
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("composerPanel")));
        JOURNEY_STEP(app, publishedshorts::keepsPlaying(app, 3));
        const QStringList warnings = app.qmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    // A short of the own profile's grid plays on a screen of its own; back on the feed, whether
    // that screen was left first or is still open in its tab, the feed's short plays again.
    void theFeedsShortPlaysAfterAGridsShort()
    {
        QTemporaryDir data;
        QString failure;
        QVERIFY2(publishOn(data.path(), 2, &failure), qPrintable(failure));
        JourneyApp app(realMedia(data.path()));
        JOURNEY_STEP(app, startOnTheShorts(app));
        JOURNEY_STEP(app, shortsJourneyKeepsPlaying(app));

        // Opened, watched and left with the back button, then the feed tab.
        JOURNEY_STEP(app, app.tap(QStringLiteral("tabButton5")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("tile")));
        JOURNEY_STEP(app, shortsJourneyKeepsPlaying(app));
        JOURNEY_STEP(app, app.tap(QStringLiteral("backButton")));
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("pagerList")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("tabButton0")));
        JOURNEY_STEP(app, shortsJourneyKeepsPlaying(app));

        // Opened and left open in the profile tab while the rider goes back to the feed tab.
        JOURNEY_STEP(app, app.tap(QStringLiteral("tabButton5")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("tile")));
        JOURNEY_STEP(app, shortsJourneyKeepsPlaying(app));
        JOURNEY_STEP(app, app.tap(QStringLiteral("tabButton0")));
        JOURNEY_STEP(app, shortsJourneyKeepsPlaying(app));
        const QStringList warnings = app.qmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }
};

QUILLMERE_TEST_MAIN(ShortsJourneyTest)
#include "ShortsJourneyTest.moc"
