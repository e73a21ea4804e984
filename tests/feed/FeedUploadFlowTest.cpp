/*
 * Runs a FeedViewModel through whole video uploads and post creation, with fakes for the media
 * work and the video host and a test platform as backend. A test awaits uploadVideo() or
 * createPost(), then compares the model's upload state with the shared VideoUploadStatus list, the
 * files on disk and the drafts asked to be cleared. What follows an upload is steered by hand:
 * statusAnswer holds the server's reply, and advancing the test clock by processingPollMs brings
 * the next check. init() builds a fresh platform, fakes and model for each test, and cleanup()
 * takes the model down before the platform.
 */
#include "FakeShortVideoUploader.h"
#include "FeedFixtures.h"
#include "TestRunner.h"

#include "data/records/VideoUploadStatus.h"
#include "state/ComposerServices.h"
#include "state/FeedViewModel.h"

#include "FeedRepositoryError.h"

#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalFunctions.h"
#include "backend/local/LocalRemoteConfig.h"
#include "testing/HeldWorkers.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "text/FeatureText.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace feedfixtures;

namespace {

// Stands in for the media work and draft handling around an upload. The fields set what the next
// upload meets; clearedDrafts records what the model asked for, so a test can also prove that
// nothing was cleared.
class FakeComposer final : public ComposerServices
{
public:
    qint64 seconds = 30;
    bool unreadable = false;
    QString compressedPath; // empty: compression keeps the file
    QStringList clearedDrafts;

    QCoro::Task<qint64> durationSeconds(QString) override
    {
        // The function is a coroutine because of the co_return below, so this exception is kept in
        // the task and comes out where the task is awaited, not at the call.
        if (unreadable)
            throw FeedRepositoryError::unreadableMedia();
        co_return seconds;
    }
    QCoro::Task<QString> compressToMP4(QString filePath) override
    {
        // Returning the same path means source and upload file are one, so the clean-up afterwards
        // has a single file to delete instead of two.
        if (compressedPath.isEmpty())
            co_return filePath;
        // Creates an empty file at the target path. Without a real file there, the later checks
        // that the compressed copy was deleted would pass without proving anything.
        QFile(compressedPath).open(QIODevice::WriteOnly);
        co_return QString(compressedPath);
    }
    // "uid@version" of each draft a success asked to clear.
    void clearPublishedDraft(const QString &uid, quint64 version) override
    {
        clearedDrafts.append(uid + u'@' + QString::number(version));
    }
};

// Turns the event loop a few times, because one delivered event may queue the next. Five rounds is
// a fixed bound, not a wait for a condition, so work that needs a timer or a worker still needs
// QTRY_VERIFY.
void settleUploadFlow()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Answers with an empty map, which is enough for the reserve and finalize calls as far as these
// tests go.
QVariant emptyAnswer(const QVariantMap &, const CallContext &)
{
    return QVariantMap{};
}

} // namespace

class FeedUploadFlowTest : public QObject
{
    Q_OBJECT

    TestPlatform p;
    QString me;
    std::unique_ptr<FeedViewModel> model;
    // Both raw pointers look into objects that the platform's slots own. init() sets them anew for
    // each test, and they must not be used after cleanup() has uninstalled the platform.
    FakeComposer *composer = nullptr;
    FakeShortVideoUploader *uploader = nullptr;
    QTemporaryDir dir;
    QVariantMap statusAnswer; // what "checkBunnyShortStatus" answers
    int statusChecks = 0;

    // Writes a real file and returns its path. The upload flow deletes its source, so each upload
    // needs a new call; the name is fixed, so two movies cannot exist side by side.
    QString movie()
    {
        const QString path = dir.filePath("movie.mov");
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("movie");
        return path;
    }

    VideoUploadStatus &status() { return Platform::current().shared<VideoUploadStatus>(); }

private Q_SLOTS:
    void init()
    {
        p = TestPlatform::install();
        me = signIn(p);
        auto fakeComposer = std::make_unique<FakeComposer>();
        // The pointer has to be taken before the move, since fakeComposer is null once the slot
        // has taken ownership.
        composer = fakeComposer.get();
        Platform::current().shared<ComposerServiceSlot>().install(std::move(fakeComposer));
        auto fakeUploader = std::make_unique<FakeShortVideoUploader>();
        uploader = fakeUploader.get();
        Platform::current().shared<ShortVideoUploaders>().install(std::move(fakeUploader));
        for (const char *name : {"reserveShortUpload", "finalizeShortUpload"})
            p.functions->setHandler(name, LocalFunctions::PlainHandler(emptyAnswer));
        p.functions->setHandler("prepareBunnyShortUpload", LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) {
                                    return QVariant(QVariantMap{{"libraryId", "lib"}, {"videoId", "vid"},
                                                                {"expirationTime", 1}, {"signature", "s"},
                                                                {"videoUrl", "https://v/1"}, {"thumbnailUrl", "https://v/1.jpg"}});
                                }));
        // QtTest runs every slot on the same object, so members keep their values from the test
        // before. A leftover {"ready", true} would end the next test's watch at its first check,
        // and a leftover count would break the comparisons with statusChecks.
        statusAnswer = {};
        statusChecks = 0;
        p.functions->setHandler("checkBunnyShortStatus", LocalFunctions::PlainHandler([this](const QVariantMap &, const CallContext &) {
                                    ++statusChecks;
                                    return QVariant(statusAnswer);
                                }));
        model = std::make_unique<FeedViewModel>();
        awaitTask(model->load(rider(me)));
    }

    void cleanup()
    {
        // The model goes first, while the platform it worked with is still installed; the event
        // loop then gets a chance to finish what was queued before the platform goes too.
        model.reset();
        settleUploadFlow();
        Platform::uninstall();
    }

    void aTooLongMovieFailsBeforeAnyCall()
    {
        // No remote value is set here, so the default limit of 120 applies and 121 is the smallest
        // length that fails. The refused movie is deleted all the same, yet nothing is reserved
        // and the draft stays.
        composer->seconds = 121;
        const QString path = movie();
        awaitTask(model->uploadVideo(path, VehicleCategory::moped, "Tour", rider(me)));
        QCOMPARE(model->uploadState(), UploadState::failure("Video ist zu lang: 121s (Limit 120s)."));
        QVERIFY(model->lastUploadWasVideo());
        QTRY_VERIFY(!QFile::exists(path));
        QVERIFY(p.functions->callsTo("reserveShortUpload").isEmpty());
        QVERIFY(composer->clearedDrafts.isEmpty());

        QCOMPARE(status().videos().size(), 1);
        const ShortVideo entry = status().videos().first();
        QCOMPARE(entry.processingStatus, ProcessingStatus::failed);
        QCOMPARE(entry.caption, QStringLiteral("Tour"));
        QCOMPARE(entry.authorUid, me);
        QVERIFY(entry.authorUsername.isEmpty());
        // The upload was given a moped, but the entry of an upload refused this early carries
        // eScooter and an empty username. Caption and author uid are what it takes from the
        // attempt.
        QCOMPARE(entry.vehicleCategory, VehicleCategory::eScooter);
    }

    void theLimitComesFromRemoteConfiguration_data()
    {
        // A limit must be a positive number to count: no value, "0" and "lang" all fall back to
        // 120. Fractions are cut, not rounded, so "90.7" gives 90.
        QTest::addColumn<QString>("published");
        QTest::addColumn<qint64>("limit");
        QTest::newRow("missing") << QString() << qint64(120);
        QTest::newRow("zero") << "0" << qint64(120);
        QTest::newRow("not a number") << "lang" << qint64(120);
        QTest::newRow("five minutes") << "300" << qint64(300);
        QTest::newRow("fraction") << "90.7" << qint64(90);
    }

    void theLimitComesFromRemoteConfiguration()
    {
        QFETCH(QString, published);
        QFETCH(qint64, limit);
        // The "missing" row holds a null QString, which leaves the key unset. An empty but
        // non-null string would be published as a value.
        if (!published.isNull())
            p.remoteConfig->setRemoteValue(FeedViewModel::maxVideoSecondsKey, published);
        awaitTask(p.remoteConfig->fetchAndActivate());
        QCOMPARE(model->maxVideoSeconds(rider(me)), limit);
    }

    void anUnreadableMovieFails()
    {
        composer->unreadable = true;
        awaitTask(model->uploadVideo(movie(), VehicleCategory::moped, "Tour", rider(me)));
        QCOMPARE(model->uploadState(), UploadState::failure("Die ausgewählte Datei konnte nicht gelesen werden."));
    }

    void aSuccessfulUploadPassesItsStagesAndIsWatched()
    {
        composer->compressedPath = dir.filePath("small.mp4");
        QStringList stages;
        connect(model.get(), &FeedViewModel::uploadStateChanged, this,
                [&] {
                    const QString stage = model->uploadStateKind() + ":" + model->uploadStateText();
                    // The signal can arrive more than once for the same stage, so a repeat of the
                    // last entry is dropped, and idle is left out. What remains is the bare order
                    // of stages to compare below.
                    if (stage != QLatin1String("idle:") && (stages.isEmpty() || stages.last() != stage))
                        stages.append(stage);
                });
        QStringList statuses;
        connect(&status(), &VideoUploadStatus::videosChanged, this, [&] {
            if (!status().videos().isEmpty())
                statuses.append(status().videos().first().processingStatus);
        });
        const QString path = movie();
        awaitTask(model->uploadVideo(path, VehicleCategory::moped, "Tour #Moped", rider(me), 7));

        const QStringList expected{QStringLiteral("working:Video wird vorbereitet …"),
                                   QStringLiteral("working:Video wird hochgeladen …"),
                                   "working:" + localizedString(QStringLiteral("feed_status_video_uploading")),
                                   "working:" + localizedString(QStringLiteral("feed_status_video_processing")),
                                   QStringLiteral("success:")};
        QCOMPARE(stages, expected);
        // The list passes through preparing and uploading but must end at processing: the transfer
        // is over, while the server has not yet called the short ready.
        QCOMPARE(statuses.last(), ProcessingStatus::processing);
        QVERIFY(statuses.contains(ProcessingStatus::preparing) && statuses.contains(ProcessingStatus::uploading));
        const ShortVideo entry = status().videos().first();
        QCOMPARE(entry.authorUsername, QStringLiteral("ria"));
        QCOMPARE(entry.hashtags, QStringList{"#moped"});
        // The compressed copy is what gets sent, not the picked movie. Both files are gone
        // afterwards.
        QCOMPARE(uploader->uploads.first().filePath, composer->compressedPath);
        QTRY_VERIFY(!QFile::exists(path) && !QFile::exists(composer->compressedPath));
        // Only the draft of the version the upload was made from.
        QCOMPARE(composer->clearedDrafts, QStringList{me + QStringLiteral("@7")});
        // The first check runs right after the upload. Its empty answer is neither ready nor
        // failed, so the short stays watched, and one check has been counted before the clock
        // moves.
        QCOMPARE(model->processingWatches(), QSet<QString>{entry.id});
        QCOMPARE(statusChecks, 1);
    }

    void aFailedUploadLeavesTheDraft()
    {
        uploader->failWith = BackendError(ErrorDomain::functions, BackendCode::Unavailable, "host gone");
        const QString path = movie();
        awaitTask(model->uploadVideo(path, VehicleCategory::moped, "Tour", rider(me), 7));
        QCOMPARE(model->uploadState(), UploadState::failure("host gone"));
        QCOMPARE(status().videos().first().processingStatus, ProcessingStatus::failed);
        QVERIFY(composer->clearedDrafts.isEmpty());
        QTRY_VERIFY(!QFile::exists(path)); // compression kept the file: deleted once, without error
    }

    // The movie and its compressed copy go on a worker: the upload's end never waits for the disk,
    // and the files go once a worker is free.
    void theMoviesGoOffTheMainThreadAfterTheUpload()
    {
        composer->compressedPath = dir.filePath("small.mp4");
        const QString path = movie();
        // While this object holds the workers, no deletion can run, so the two files must still
        // exist although the upload has already reported success. After release() they disappear.
        HeldWorkers held;
        awaitTask(model->uploadVideo(path, VehicleCategory::moped, "Tour", rider(me)));
        QCOMPARE(model->uploadState(), UploadState::success());
        QVERIFY(QFile::exists(path));
        QVERIFY(QFile::exists(composer->compressedPath));
        held.release();
        QTRY_VERIFY(!QFile::exists(path) && !QFile::exists(composer->compressedPath));
    }

    void aReadyShortJoinsTheFeedAndLeavesTheStatusList()
    {
        awaitTask(model->uploadVideo(movie(), VehicleCategory::moped, "Tour", rider(me)));
        const QString id = status().videos().first().id;
        // The stored copy has the same id as the uploaded entry. Once the server says ready, the
        // short leaves the status list and turns up among the feed items under that id.
        ShortVideo published = video(id, 5, me);
        published.caption = QStringLiteral("published");
        store(p, published);

        statusAnswer = {{"ready", true}};
        p.clock->advance(FeedViewModel::processingPollMs);
        // One check came with the upload and one with the clock step, which makes two.
        QCOMPARE(statusChecks, 2);
        QVERIFY(status().videos().isEmpty());
        QCOMPARE(model->items().last().id(), id);
        QVERIFY(model->processingWatches().isEmpty());
    }

    void aReadyShortAlreadyLoadedIsReplacedInPlace()
    {
        ShortVideo processing = video("mine", 50, me);
        processing.processingStatus = ProcessingStatus::processing;
        store(p, processing);
        store(p, post("p1", 10));
        // Nothing is uploaded in this test, so the watch comes from loading: the rider's own short
        // is found still processing and is then polled like a fresh upload.
        awaitTask(model->load(rider(me)));
        QCOMPARE(idsOf(model->items()), (QStringList{"mine", "p1"}));
        ShortVideo ready = processing;
        ready.processingStatus = ProcessingStatus::ready;
        store(p, ready);
        statusAnswer = {{"ready", true}};
        p.clock->advance(FeedViewModel::processingPollMs);
        // The order is the same as before, which shows that the ready short took the place of the
        // old entry and was neither added twice nor moved.
        QCOMPARE(idsOf(model->items()), (QStringList{"mine", "p1"}));
        QCOMPARE(model->items().first().asVideo()->processingStatus, ProcessingStatus::ready);
    }

    void aShortTheServerFailedShowsAsFailed()
    {
        awaitTask(model->uploadVideo(movie(), VehicleCategory::moped, "Tour", rider(me)));
        QCOMPARE(status().videos().first().processingStatus, ProcessingStatus::processing);
        statusAnswer = {{"failed", true}};
        p.clock->advance(FeedViewModel::processingPollMs);
        QCOMPARE(status().videos().size(), 1);
        QCOMPARE(status().videos().first().processingStatus, ProcessingStatus::failed);
        QVERIFY(model->processingWatches().isEmpty());
        // Ten more intervals bring no further check: a failed answer ends the watch, and the count
        // stays at the upload's check plus one poll. The entry itself remains, so the rider can
        // see the failure.
        p.clock->advance(10 * FeedViewModel::processingPollMs);
        QCOMPARE(statusChecks, 2);
    }

    void aSilentServerIsPolledFortyEightTimes()
    {
        awaitTask(model->uploadVideo(movie(), VehicleCategory::moped, "Tour", rider(me)));
        // Counts the recorded calls instead of the handler's runs, so that the poll made to fail
        // below is included.
        const auto polls = [&] { return p.functions->callsTo("checkBunnyShortStatus").size(); };
        QCOMPARE(polls(), 1);
        p.functions->failNext(BackendCode::Unavailable); // an error is "not yet" as well
        // The first check happens at time zero, so 46 intervals give 47 checks, and the 48th falls
        // due after the 47th interval. The step of one millisecond less proves that it does not
        // come early.
        p.clock->advance(46 * FeedViewModel::processingPollMs);
        QCOMPARE(polls(), 47);
        p.clock->advance(FeedViewModel::processingPollMs - 1);
        QCOMPARE(polls(), 47);
        p.clock->advance(1); // 11 min 45 s after the first
        QCOMPARE(polls(), 48);
        QCOMPARE(model->processingWatches().size(), 1);
        // The watch outlives its last check by one interval and then ends without a 49th call.
        // Giving up is not a failure: the entry stays at processing.
        p.clock->advance(FeedViewModel::processingPollMs);
        QVERIFY(model->processingWatches().isEmpty());
        QCOMPARE(polls(), 48);
        QCOMPARE(status().videos().first().processingStatus, ProcessingStatus::processing);
    }

    void aPublishedPostComesFirst()
    {
        store(p, post("old", 1));
        awaitTask(model->load(rider(me)));
        awaitTask(model->createPost(VehicleCategory::eBike, PostType::text, "Hallo", std::nullopt, rider(me), 3));
        QCOMPARE(model->uploadState(), UploadState::success());
        QVERIFY(!model->lastUploadWasVideo());
        QCOMPARE(model->items().first().asPost()->text, QStringLiteral("Hallo"));
        QCOMPARE(composer->clearedDrafts, QStringList{me + QStringLiteral("@3")});
        // A post made from no draft clears none.
        awaitTask(model->createPost(VehicleCategory::eBike, PostType::text, "Ohne Entwurf", std::nullopt, rider(me)));
        QCOMPARE(composer->clearedDrafts.size(), 1);

        p.database->injectFailure(DatabaseOperation::Write, "posts/*", BackendCode::Unavailable);
        awaitTask(model->createPost(VehicleCategory::eBike, PostType::text, "Nein", std::nullopt, rider(me)));
        QCOMPARE(model->uploadStateKind(), QStringLiteral("failure"));
        // The old post, "Hallo" and "Ohne Entwurf" make three. The post whose write failed is not
        // added to the list.
        QCOMPARE(model->items().size(), 3);
        model->resetUploadState("idle");
        QCOMPARE(model->uploadState(), UploadState::idle());
    }
};

// The class uses Q_OBJECT inside a .cpp file, so its moc output has to be included below, after
// the class is complete.
QUILLMERE_TEST_GUILESS_MAIN(FeedUploadFlowTest)
#include "FeedUploadFlowTest.moc"
