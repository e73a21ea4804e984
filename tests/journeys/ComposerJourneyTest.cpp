#include "ComposerSteps.h"
#include "JourneyApp.h"
#include "JourneyTask.h"
#include "TestRunner.h"

#include "sheet/CreatePostSheet.h"
#include "drafts/ComposerDraft.h"
#include "drafts/DraftDisk.h"
#include "drafts/DraftFileWriter.h"
#include "video/VideoPreparation.h"
#include "session/AuthViewModel.h"
#include "state/ComposerServices.h"
#include "state/FeedViewModel.h"

#include "Platform.h"
#include "backend/DocumentDatabase.h"
#include "testing/TestClock.h"

#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QProcess>
#include <QQuickItem>
#include <QScopeGuard>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>

#include <qcorosignal.h>

#include <cmath>

namespace {

// Writes a movie of `seconds` from the lavfi picture `picture`, stored as `pixelFormat`, silent or
// with a tone; false (with ffmpeg's words in `error`) when the command failed.
bool makeComposerJourneyMovie(const QString &path, const QString &picture, double seconds, const QString &pixelFormat,
                              QString *error, bool withSound = false)
{
    QStringList arguments{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                          QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), picture};
    if (withSound)
        arguments += {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("sine=frequency=440:sample_rate=48000"), QStringLiteral("-c:a"), QStringLiteral("aac")};
    arguments += {QStringLiteral("-t"), QString::number(seconds), QStringLiteral("-c:v"), QStringLiteral("libx264"),
                  QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"), pixelFormat,
                  QStringLiteral("-y"), path};
    QProcess make;
    make.start(QStandardPaths::findExecutable(QStringLiteral("ffmpeg")), arguments);
    if (!make.waitForFinished(60'000) || make.exitCode() != 0) {
        *error = QString::fromLocal8Bit(make.readAllStandardError());
        return false;
    }
    return true;
}

// The composer's preview player, once the rider has started it.
QObject *composerPreviewPlayer(JourneyApp &app)
{
    QQuickItem *preview = app.find(QStringLiteral("pickedVideo"));
    return preview ? preview->property("player").value<QObject *>() : nullptr;
}

// The picture the video output inside `item` shows; null while it shows none.
QVideoFrame composerJourneyFrame(QQuickItem *item)
{
    if (!item)
        return {};
    if (item->inherits("QQuickVideoOutput")) {
        auto *sink = item->property("videoSink").value<QVideoSink *>();
        return sink ? sink->videoFrame() : QVideoFrame();
    }
    for (QQuickItem *child : item->childItems()) {
        if (QVideoFrame frame = composerJourneyFrame(child); frame.isValid())
            return frame;
    }
    return {};
}

// Whether the colour at `fraction` of the picture's width, half-way down, is mostly `channel`
// (0 red, 2 blue).
bool composerJourneyColourAt(const QImage &picture, double fraction, int channel)
{
    const QColor colour = picture.pixelColor(int(picture.width() * fraction), picture.height() / 2);
    const int values[3] = {colour.red(), colour.green(), colour.blue()};
    const int other = channel == 0 ? 2 : 0;
    return values[channel] > 150 && values[other] < 90 && values[1] < 90;
}

} // namespace

// The feed's composer services, with a movie's compression held until the gate opens: the upload
// runs on for as long as the rider needs, as a long movie's does.
class HeldCompression : public QObject, public ComposerServices
{
    Q_OBJECT

public:
    // A movie waits to be compressed.
    bool isHolding() const { return m_holding; }
    void open()
    {
        m_open = true;
        Q_EMIT opened();
    }

    QCoro::Task<qint64> durationSeconds(QString filePath) override
    {
        return VideoPreparation::durationSeconds(std::move(filePath));
    }
    QCoro::Task<QString> compressToMP4(QString filePath) override
    {
        return compressWhenOpen(QPointer<HeldCompression>(this), std::move(filePath));
    }
    void clearPublishedDraft(const QString &uid, quint64 version) override
    {
        ComposerDraft::clearPublished(uid, version);
    }

Q_SIGNALS:
    void opened();

private:
    static QCoro::Task<QString> compressWhenOpen(QPointer<HeldCompression> self, QString filePath)
    {
        if (self && !self->m_open) {
            self->m_holding = true;
            co_await qCoro(self.data(), &HeldCompression::opened);
        }
        co_return co_await VideoPreparation::compressToMP4(std::move(filePath));
    }

    bool m_open = false;
    bool m_holding = false;
};

// Counts, each time the composer starts loading a picked file, whether its edit button could still
// be tapped then.
class EditWhileLoading : public QObject
{
    Q_OBJECT

public:
    EditWhileLoading(QObject *composer, QQuickItem *edit) : m_composer(composer), m_edit(edit)
    {
        connect(composer, SIGNAL(loadingChanged()), this, SLOT(loadingChanged()));
    }

    int loadsSeen = 0;
    int editableWhileLoading = 0;

private Q_SLOTS:
    void loadingChanged()
    {
        if (!m_composer || !m_composer->property("isLoadingMedia").toBool() || !m_edit || !m_edit->isVisible())
            return;
        ++loadsSeen;
        if (m_edit->isEnabled())
            ++editableWhileLoading;
    }

private:
    QPointer<QObject> m_composer;
    QPointer<QQuickItem> m_edit;
};

// The composer with the real media backend: its preview plays the movie the rider picked last or
// exported, though the draft keeps one file name; a movie whose pictures Qt's player would draw
// wrongly (odd sides, 4:4:4 colour) is previewed, in the composer and in the editor, as it will be
// rendered; and a file that is no movie is refused right under the picker, in view.
class ComposerJourneyTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_movies;
    QString m_long;
    QString m_short;
    QString m_odd;
    QString m_phone;

    static JourneyApp::Options realMedia()
    {
        JourneyApp::Options options;
        options.realVideoPlayers = true;
        return options;
    }

    // Starts the composer's preview and waits until it has read a movie of about `seconds`.
    static bool previewPlaysFor(JourneyApp &app, double seconds)
    {
        if (!composerPreviewPlayer(app) && !app.tap(QStringLiteral("pickedVideo/playButton")))
            return false;
        app.setClockStep(10);
        const bool read = app.waitUntil(
            [&app, seconds] {
                QObject *player = composerPreviewPlayer(app);
                return player && std::abs(player->property("duration").toDouble() - seconds) < 0.3;
            },
            QStringLiteral("the preview plays a movie of %1 s (it has one of %2 s)")
                .arg(seconds)
                .arg(composerPreviewPlayer(app) ? composerPreviewPlayer(app)->property("duration").toDouble() : -1),
            60'000);
        app.setClockStep(100);
        return read;
    }

    // The video output inside `path` shows a picture of even sides, red on the left and blue on
    // the right, as the odd movie's rendering does.
    static bool showsTheOddMovieRight(JourneyApp &app, const QString &path)
    {
        app.setClockStep(10);
        QString seen;
        const bool right = app.waitUntil(
            [&app, &path, &seen] {
                const QVideoFrame frame = composerJourneyFrame(app.find(path));
                if (!frame.isValid()) {
                    seen = QStringLiteral("no picture");
                    return false;
                }
                const QImage picture = frame.toImage();
                seen = QStringLiteral("%1×%2, left %3, right %4")
                           .arg(frame.width())
                           .arg(frame.height())
                           .arg(picture.pixelColor(picture.width() / 4, picture.height() / 2).name(),
                                picture.pixelColor(picture.width() * 3 / 4, picture.height() / 2).name());
                return frame.width() % 2 == 0 && frame.height() % 2 == 0 && composerJourneyColourAt(picture, 0.25, 0)
                    && composerJourneyColourAt(picture, 0.75, 2);
            },
            QStringLiteral("%1 shows the odd movie in its colours with even sides").arg(path), 60'000);
        app.setClockStep(100);
        if (!right)
            qWarning("the preview showed %s", qPrintable(seen));
        return right;
    }

    // Jana signs up and publishes the short "Erste Runde", whose upload `gate` holds once it is under
    // way; `outcomes` gets how each upload ended, as the feed reports it.
    void publishHeldFirstShort(JourneyApp &app, HeldCompression *&gate, QStringList &outcomes)
    {
        JOURNEY_STEP(app, app.start());
        JOURNEY_STEP(app, app.signUp(QStringLiteral("jana@example.com"), QStringLiteral("Jana")));
        auto held = std::make_unique<HeldCompression>();
        gate = held.get();
        Platform::current().shared<ComposerServiceSlot>().install(std::move(held));

        JOURNEY_STEP(app, app.tap(QStringLiteral("createButton")));
        JOURNEY_STEP(app, app.type(QStringLiteral("captionField"), QStringLiteral("Erste Runde")));
        JOURNEY_STEP(app, composersteps::pick(app, m_long));
        QObject *composer = composersteps::sheet(app);
        QVERIFY(composer);
        auto *feed = qobject_cast<FeedViewModel *>(composer->property("feed").value<QObject *>());
        QVERIFY(feed);
        // Each upload's own end, not a change of what the screen shows: a second success reads as the
        // first, and a banner still showing it changes nothing. An upload at work ends idle (the
        // screen takes its outcome at once) or with the screen's error toast.
        auto working = std::make_shared<bool>(false);
        QObject::connect(feed, &FeedViewModel::uploadStateChanged, feed, [feed, working, &outcomes] {
            const UploadState::Kind kind = feed->uploadState().kind;
            if (kind == UploadState::Kind::working) {
                *working = true;
            } else if (*working && kind != UploadState::Kind::failure) {
                *working = false;
                outcomes.append(QStringLiteral("success"));
            }
        });
        QObject::connect(feed, &FeedViewModel::errorToastChanged, feed, [feed, working, &outcomes] {
            if (!feed->errorToast().isEmpty() && *working) {
                *working = false;
                outcomes.append(QStringLiteral("failure: ") + feed->errorToast());
            }
        });
        JOURNEY_STEP(app, app.tap(QStringLiteral("publishButton")));
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("composerPanel"), 30'000));
        JOURNEY_STEP(app, app.waitUntil([gate] { return gate->isHolding(); },
                                        QStringLiteral("the first short's upload is under way")));
    }

    // With the first short's upload held, the rider opens the composer again: it shows the draft
    // that is going out, movie and title.
    void reopenOnTheHeldDraft(JourneyApp &app, QObject *&composer)
    {
        JOURNEY_STEP(app, app.tap(QStringLiteral("createButton")));
        composer = composersteps::sheet(app);
        QVERIFY(composer);
        JOURNEY_STEP(app, app.waitUntil([composer] { return composer->property("caption") == QStringLiteral("Erste Runde"); },
                                        QStringLiteral("the composer opens on the draft")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("pickedVideo")));
    }

    // The app's data folder in `data`, which outlives the app, as a phone's does.
    static JourneyApp::Options keptIn(const QTemporaryDir &data)
    {
        JourneyApp::Options options = realMedia();
        options.dataDir = data.path();
        return options;
    }

    // In a new app on `options`, the rider signs up with `email`, picks `movie` (about `seconds`
    // long) and opens the editor on it.
    static void editAfterSignUp(std::unique_ptr<JourneyApp> &app, const JourneyApp::Options &options,
                                const QString &email, const QString &movie, double seconds)
    {
        app = std::make_unique<JourneyApp>(options);
        JOURNEY_STEP(*app, app->start());
        JOURNEY_STEP(*app, app->signUp(email, email.section(u'@', 0, 0)));
        JOURNEY_STEP(*app, composersteps::pick(*app, movie));
        JOURNEY_STEP(*app, composersteps::openEditor(*app, seconds));
    }

    // The app ends and starts again on its data folder a few seconds later, as a phone starts it.
    static void restartLater(std::unique_ptr<JourneyApp> &app, const JourneyApp::Options &options)
    {
        JourneyApp::Options again = options;
        again.startWallMs = app->devices().clock->nowMs() + 5'000;
        restartJourneyApp(app, again);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
            QSKIP("the ffmpeg command is not installed, so no movie can be made (scripts/packages.txt lists it)");
        QString error;
        m_long = m_movies.filePath(QStringLiteral("long.mp4"));
        QVERIFY2(makeComposerJourneyMovie(m_long, QStringLiteral("testsrc=size=180x320:rate=15"), 4, QStringLiteral("yuv420p"), &error),
                 qPrintable(error));
        m_short = m_movies.filePath(QStringLiteral("short.mp4"));
        QVERIFY2(makeComposerJourneyMovie(m_short, QStringLiteral("testsrc=size=320x180:rate=15"), 2, QStringLiteral("yuv420p"), &error),
                 qPrintable(error));
        // Red on the left, blue on the right, at odd sides in 4:4:4, as an encoder makes it.
        m_odd = m_movies.filePath(QStringLiteral("odd.mp4"));
        QVERIFY2(makeComposerJourneyMovie(m_odd,
                                          QStringLiteral("color=c=red:size=641x361:rate=15,"
                                                         "drawbox=x=321:y=0:w=320:h=361:color=blue:t=fill"),
                                          2, QStringLiteral("yuv444p"), &error),
                 qPrintable(error));
        // As a phone films a ride: upright full HD with sound, long enough that its edit takes a while.
        m_phone = m_movies.filePath(QStringLiteral("phone.mp4"));
        QVERIFY2(makeComposerJourneyMovie(m_phone, QStringLiteral("testsrc2=size=1080x1920:rate=30"), 30,
                                          QStringLiteral("yuv420p"), &error, true),
                 qPrintable(error));
    }

    void thePreviewShowsTheLastPickOrExport()
    {
        JourneyApp app(realMedia());
        JOURNEY_STEP(app, app.start());
        JOURNEY_STEP(app, app.signUp(QStringLiteral("greta@example.com"), QStringLiteral("Greta")));
        JOURNEY_STEP(app, composersteps::pick(app, m_long));
        JOURNEY_STEP(app, previewPlaysFor(app, 4));
        // While the next pick loads, the movie it replaces cannot be opened in the editor: an edit
        // begun then would be of the movie that is going.
        QObject *composer = composersteps::sheet(app);
        QVERIFY(composer);
        EditWhileLoading watch(composer, app.find(QStringLiteral("editVideoButton")));
        JOURNEY_STEP(app, composersteps::pick(app, m_short));
        QCOMPARE(watch.loadsSeen, 1);
        QCOMPARE(watch.editableWhileLoading, 0);
        JOURNEY_STEP(app, previewPlaysFor(app, 2));

        // Twice the speed: the rendering lasts half as long.
        JOURNEY_STEP(app, composersteps::openEditor(app, 2));
        JOURNEY_STEP(app, app.tapText(QStringLiteral("2×")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("editorDone")));
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("editorControls"), 120'000));
        // The rendering is copied into the draft while the sheet says it loads.
        JOURNEY_STEP(app, app.waitUntil([composer] { return !composer->property("isLoadingMedia").toBool(); },
                                        QStringLiteral("the rendering is the draft")));
        JOURNEY_STEP(app, previewPlaysFor(app, 1));
        const QStringList warnings = app.qmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void anOddMovieIsPreviewedAsItWillBeRendered()
    {
        JourneyApp app(realMedia());
        JOURNEY_STEP(app, app.start());
        JOURNEY_STEP(app, app.signUp(QStringLiteral("hanna@example.com"), QStringLiteral("Hanna")));
        JOURNEY_STEP(app, composersteps::pick(app, m_odd));
        JOURNEY_STEP(app, app.tap(QStringLiteral("pickedVideo/playButton")));
        JOURNEY_STEP(app, showsTheOddMovieRight(app, QStringLiteral("pickedVideo")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("editVideoButton")));
        JOURNEY_STEP(app, showsTheOddMovieRight(app, QStringLiteral("editorPreview")));
        const QStringList warnings = app.qmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    // The rider publishes a short and, while its upload runs, starts the next one with an edited
    // movie and a new title. The first upload's success clears nothing of the second draft, which
    // then goes out whole, and only its own success clears it.
    void theNextDraftOutlastsTheUploadBeforeIt()
    {
        // How each upload ended, as the feed reported it.
        QStringList outcomes;
        JourneyApp app(realMedia());
        HeldCompression *gate = nullptr;
        publishHeldFirstShort(app, gate, outcomes);
        if (QTest::currentTestFailed())
            return;
        const QString uid = Platform::current().shared<AuthViewModel>().currentUser()->uid;
        QObject *composer = nullptr;

        // The next short: the draft still holds the first, whose upload runs. The rider gives it a
        // title of its own and another movie, edited to twice the speed.
        reopenOnTheHeldDraft(app, composer);
        if (QTest::currentTestFailed())
            return;
        JOURNEY_STEP(app, app.type(QStringLiteral("captionField"), QString()));
        QTest::keyClick(app.window(), Qt::Key_A, Qt::ControlModifier);
        for (const QChar character : QStringLiteral("Zweite Runde"))
            QTest::keyClick(app.window(), character.toLatin1());
        JOURNEY_STEP(app, app.waitUntil([composer] { return composer->property("caption") == QStringLiteral("Zweite Runde"); },
                                        QStringLiteral("the second title replaces the first")));
        JOURNEY_STEP(app, composersteps::pick(app, m_long));
        JOURNEY_STEP(app, composersteps::openEditor(app, 4));
        JOURNEY_STEP(app, app.tapText(QStringLiteral("2×")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("editorDone")));
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("editorControls"), 120'000));
        JOURNEY_STEP(app, app.waitUntil([composer] { return !composer->property("isLoadingMedia").toBool(); },
                                        QStringLiteral("the rendering is the draft")));

        // The first upload gets through.
        gate->open();
        JOURNEY_STEP(app, app.waitUntil([&outcomes] { return !outcomes.isEmpty(); },
                                        QStringLiteral("the first short is published"), 120'000));
        QCOMPARE(outcomes, QStringList{QStringLiteral("success")});
        JOURNEY_STEP(app, app.waitUntil([] { return DraftDisk::idle(); }, QStringLiteral("the drafts' disk work ends")));
        QVERIFY2(ComposerDraft::video(uid), "the second draft keeps its movie");
        QCOMPARE(ComposerDraft::caption(uid), QStringLiteral("Zweite Runde"));
        const qint64 draftSeconds = awaitUnhindered(VideoPreparation::durationSeconds(*ComposerDraft::video(uid)), 30'000);
        // Twice the speed: about 2 s of the 4 s movie (a length counts its started seconds).
        QVERIFY2(draftSeconds <= 3, qPrintable(QString::number(draftSeconds)));

        // The second goes out whole.
        JOURNEY_STEP(app, app.tap(QStringLiteral("publishButton")));
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("composerPanel"), 30'000));
        JOURNEY_STEP(app, app.waitUntil([&outcomes] { return outcomes.size() == 2; },
                                        QStringLiteral("the second short is published"), 120'000));
        QCOMPARE(outcomes.last(), QStringLiteral("success"));
        const QuerySnapshot shorts = awaitUnhindered(app.backend().database->getDocuments(
            Query(CollectionPath(QStringLiteral("shorts"))).orderBy(QStringLiteral("createdAtEpochMillis"))));
        QCOMPARE(shorts.documents.size(), 2);
        QCOMPARE(shorts.documents.at(0).data.value(QStringLiteral("caption")).toString(), QStringLiteral("Erste Runde"));
        QCOMPARE(shorts.documents.at(0).data.value(QStringLiteral("durationSeconds")).toLongLong(), 4);
        QCOMPARE(shorts.documents.at(1).data.value(QStringLiteral("caption")).toString(), QStringLiteral("Zweite Runde"));
        QVERIFY(shorts.documents.at(1).data.value(QStringLiteral("durationSeconds")).toLongLong() <= 3);
        // Published, the second draft is gone too.
        JOURNEY_STEP(app, app.waitUntil([&uid] { return DraftDisk::idle() && !ComposerDraft::video(uid); },
                                        QStringLiteral("the published draft is cleared")));
        QCOMPARE(ComposerDraft::caption(uid), QString());
        const QStringList warnings = app.qmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    // The rider opens the composer while the short's upload runs and changes nothing. Once the
    // short is out the composer is empty: the movie and title that went out are no longer offered
    // for a second publish, and what the rider types next is the next draft.
    void theComposerOpenOnAShortThatWentOutEmpties()
    {
        QStringList outcomes;
        JourneyApp app(realMedia());
        HeldCompression *gate = nullptr;
        publishHeldFirstShort(app, gate, outcomes);
        if (QTest::currentTestFailed())
            return;
        const QString uid = Platform::current().shared<AuthViewModel>().currentUser()->uid;

        QObject *composer = nullptr;
        reopenOnTheHeldDraft(app, composer);
        if (QTest::currentTestFailed())
            return;

        gate->open();
        JOURNEY_STEP(app, app.waitUntil([&outcomes] { return !outcomes.isEmpty(); },
                                        QStringLiteral("the short is published"), 120'000));
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("pickedVideo")));
        QCOMPARE(app.find(QStringLiteral("captionField"))->property("text").toString(), QString());
        QVERIFY(!app.find(QStringLiteral("publishButton"))->property("isEnabled").toBool());
        const QString folder = ComposerDraft::folderPath(uid);
        JOURNEY_STEP(app, app.waitUntil([&folder] { return DraftDisk::idle() && !QFileInfo::exists(folder); },
                                        QStringLiteral("the published draft is cleared")));

        JOURNEY_STEP(app, app.type(QStringLiteral("captionField"), QStringLiteral("Zweite Runde")));
        JOURNEY_STEP(app, app.waitUntil(
                              [&uid] {
                                  return DraftFileWriter::idle() && DraftDisk::idle() &&
                                         ComposerDraft::caption(uid) == QStringLiteral("Zweite Runde");
                              },
                              QStringLiteral("the next title is the next draft")));
        QCOMPARE(outcomes, QStringList{QStringLiteral("success")});
        const QStringList warnings = app.qmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    // The app ends while the editor's rendering is copied into the draft: started again, the
    // composer opens on the edit.
    void anEditCopiedAsTheAppEndsIsThereAtTheNextStart()
    {
        QTemporaryDir data;
        const JourneyApp::Options options = keptIn(data);
        std::unique_ptr<JourneyApp> app;
        editAfterSignUp(app, options, QStringLiteral("kim@example.com"), m_short, 2);
        if (QTest::currentTestFailed())
            return;
        JOURNEY_STEP(*app, app->tapText(QStringLiteral("2×")));
        // The drafts' disk work waits from the moment the rendering is handed over until the composer
        // is gone with the app, so the app ends while the edit is on its way into the draft. Only
        // the drafts' turn is held: the renderer draws with the other workers meanwhile.
        auto *composer = qobject_cast<CreatePostSheet *>(composersteps::sheet(*app));
        QVERIFY(composer);
        const auto gate = std::make_shared<QSemaphore>();
        const auto opened = qScopeGuard([gate] { gate->release(); });
        bool held = false;
        QObject::connect(composer, &CreatePostSheet::loadingChanged, [composer, gate, &held] {
            if (held || !composer->isLoadingMedia())
                return;
            held = true;
            std::function<bool()> wait = [gate] {
                gate->acquire();
                return true;
            };
            DraftDisk::run(std::move(wait));
        });
        QObject::connect(composer, &QObject::destroyed, [gate, &held] {
            if (held)
                gate->release();
        });
        JOURNEY_STEP(*app, app->tap(QStringLiteral("editorDone")));
        JOURNEY_STEP(*app, app->waitUntil([&held] { return held; }, QStringLiteral("the rendering is handed to the draft"),
                                          120'000));
        restartLater(app, options);
        if (QTest::currentTestFailed())
            return;
        JOURNEY_STEP(*app, app->tap(QStringLiteral("createButton")));
        JOURNEY_STEP(*app, app->waitFor(QStringLiteral("pickedVideo")));
        JOURNEY_STEP(*app, previewPlaysFor(*app, 1));
        const QStringList warnings = app->qmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    // The rider trims a movie, speeds it up, colours it and is done; the app ends while the edit
    // renders. Started again, the composer says the edit is being prepared, and then holds it.
    void anEditCutOffByTheAppsEndIsMadeAtTheNextStart()
    {
        QTemporaryDir data;
        const JourneyApp::Options options = keptIn(data);
        std::unique_ptr<JourneyApp> app;
        editAfterSignUp(app, options, QStringLiteral("mara@example.com"), m_phone, 30);
        if (QTest::currentTestFailed())
            return;
        JOURNEY_STEP(*app, composersteps::tapSliderAt(*app, QStringLiteral("startSlider"), 0.1));
        JOURNEY_STEP(*app, composersteps::tapSliderAt(*app, QStringLiteral("endSlider"), 0.9));
        JOURNEY_STEP(*app, app->tapText(QStringLiteral("1,5×")));
        JOURNEY_STEP(*app, app->tapText(QStringLiteral("Schwarz-Weiß")));
        QQuickItem *controls = app->find(QStringLiteral("editorControls"));
        QVERIFY(controls);
        QObject *editor = nullptr;
        for (QQuickItem *item = controls; item && !editor; item = item->parentItem())
            editor = item->property("model").value<QObject *>();
        QVERIFY(editor);
        // Both taps moved their end of the range in from the movie's (how far depends on the sliders'
        // handles).
        const double start = editor->property("start").toDouble();
        const double end = editor->property("end").toDouble();
        QVERIFY2(start > 1 && end < 29, qPrintable(QStringLiteral("kept %1 s to %2 s").arg(start).arg(end)));
        const double kept = end - start;
        JOURNEY_STEP(*app, app->tap(QStringLiteral("editorDone")));
        JOURNEY_STEP(*app, app->waitUntil([editor] { return editor->property("progress").toDouble() > 0; },
                                          QStringLiteral("the edit renders"), 60'000));
        QVERIFY2(editor->property("exporting").toBool(), "the edit is still rendering as the app ends");
        restartLater(app, options);
        if (QTest::currentTestFailed())
            return;
        JOURNEY_STEP(*app, app->tap(QStringLiteral("createButton")));
        JOURNEY_STEP(*app, app->waitFor(QStringLiteral("preparingEdit")));
        QVERIFY(!app->find(QStringLiteral("publishButton"))->property("isEnabled").toBool());
        JOURNEY_STEP(*app, app->waitGone(QStringLiteral("preparingEdit"), 300'000));
        JOURNEY_STEP(*app, app->waitFor(QStringLiteral("pickedVideo")));
        // The kept range at one and a half times the speed.
        JOURNEY_STEP(*app, previewPlaysFor(*app, kept / 1.5));
        const QStringList warnings = app->qmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    // With a movie already picked, the form is long: the refusal of a file that is no movie shows
    // under the picker, in view, and the movie stays.
    void aRefusedFileIsToldInView()
    {
        JourneyApp app(realMedia());
        JOURNEY_STEP(app, app.start());
        JOURNEY_STEP(app, app.signUp(QStringLiteral("ida@example.com"), QStringLiteral("Ida")));
        JOURNEY_STEP(app, composersteps::pick(app, m_long));
        const QString notes = m_movies.filePath(QStringLiteral("notes.mov"));
        QFile file(notes);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("a route along the dyke");
        file.close();
        JOURNEY_STEP(app, composersteps::pick(app, notes));
        QQuickItem *refusal = app.findText(QStringLiteral("Das Video konnte nicht geladen werden."));
        QVERIFY2(refusal, "the composer refuses the file");
        QQuickItem *panel = app.find(QStringLiteral("composerPanel"));
        QQuickItem *publish = app.find(QStringLiteral("publishButton"));
        QVERIFY(panel && publish);
        JOURNEY_STEP(app, app.waitUntil(
                              [&] {
                                  const QRectF shown = refusal->mapRectToScene(QRectF(0, 0, refusal->width(), refusal->height()));
                                  return shown.top() >= panel->mapToScene(QPointF(0, 0)).y()
                                      && shown.bottom() <= publish->mapToScene(QPointF(0, 0)).y();
                              },
                              QStringLiteral("the refusal lies in view, above the publish bar")));
        QVERIFY(app.find(QStringLiteral("pickedVideo")));
        const QStringList warnings = app.qmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }
};

QUILLMERE_TEST_MAIN(ComposerJourneyTest)
#include "ComposerJourneyTest.moc"
