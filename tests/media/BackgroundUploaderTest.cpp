/*
 * Drives BunnyBackgroundUploader from the call of upload() to the removal of its file copy, with a
 * fake transfer session, a test clock and recorded backend calls in place of the real ones. A test
 * starts an upload or plants a task of an earlier run, then ends that task by hand through the
 * session. It checks what follows: the finalizeShortUpload call, the entry in the shared
 * VideoUploadStatus list, the outcome for a waiting caller and the files left in the uploads
 * folder. Copying and deleting run on workers, so checks that depend on them wait or poll. The
 * platform, the folder and the uploader are rebuilt around each test, because the status list and
 * the session factory live in the platform.
 */
#include "TestRunner.h"
#include "UnhinderedWait.h"
#include "UploadFailures.h"

#include "data/records/VideoUploadStatus.h"
#include "data/repository/FeedRepositoryError.h"

#include "upload/BunnyBackgroundUploader.h"
#include "upload/UploadCopies.h"

#include "backend/BackendError.h"
#include "backend/local/LocalFunctions.h"
#include "core/Clock.h"
#include "testing/FakeTransferSession.h"
#include "testing/HeldWorkers.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"
#include "transfers/BackgroundTransfers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Serves both as the input of an upload and as the expected finalisation data, so a test can
// compare whole maps. Without shortData the payload still names the short but has nothing to build
// a list entry from.
QVariantMap payloadFor(const QString &shortId, bool withShortData = true)
{
    // The value types matter for the comparison after a trip through JSON: 12 is a qint64 because
    // Qt gives JSON integers back as that, and the null avatar is a nullptr variant because JSON
    // null comes back in that form.
    QVariantMap data{{QStringLiteral("id"), shortId},
                     {QStringLiteral("authorUid"), QStringLiteral("me")},
                     {QStringLiteral("caption"), QStringLiteral("Tour")},
                     {QStringLiteral("durationSeconds"), qint64(12)},
                     {QStringLiteral("authorAvatarUrl"), QVariant::fromValue(nullptr)}};
    QVariantMap payload{{QStringLiteral("shortId"), shortId}, {QStringLiteral("succeeded"), true}};
    if (withShortData)
        payload.insert(QStringLiteral("shortData"), data);
    return payload;
}


} // namespace

// Qt Test uses one instance for all test functions, so init() has to replace each member; anything
// left over would leak into the next test.
class BackgroundUploaderTest : public QObject
{
    Q_OBJECT

    TestPlatform p;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<BunnyBackgroundUploader> uploader;

    // The cast holds because the factory installed in init() makes nothing but FakeTransferSession
    // objects.
    FakeTransferSession &session() { return static_cast<FakeTransferSession &>(uploader->session()); }
    // The first part has to match the support folder that init() hands to BackgroundTransfers.
    QString uploads() const { return QDir(dir->path()).filePath(QStringLiteral("support/VideoUploads")); }
    // Folders are left out, so a directory that carries a copy's name does not count as a copy.
    QStringList copies() const { return QDir(uploads()).entryList(QDir::Files); }
    const QList<ShortVideo> &status() { return Platform::current().shared<VideoUploadStatus>().videos(); }
    QList<RecordedCall> finalisations() const { return p.functions->callsTo(QStringLiteral("finalizeShortUpload")); }

    // Opening for writing truncates, so repeated calls with the same name give the same 100-byte
    // file again. The file is closed when the function returns, which puts the bytes on disk
    // before a caller copies them.
    QString movie(const QString &name = QStringLiteral("movie.mp4"))
    {
        QFile file(dir->filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(100, 'm'));
        return file.fileName();
    }

    // What an earlier run of the app left: a copy and a saved task that refers to it.
    qint64 leaveTaskOfEarlierRun(const QVariantMap &payload)
    {
        const QString name = UploadCopies::newName();
        QDir().mkpath(uploads());
        QFile::copy(movie(), QDir(uploads()).filePath(name));
        // A second session with the uploader's identifier and the same transfers folder stands for
        // the earlier process. It is destroyed on return, and only what it saved there remains.
        // The tests call this before they touch the uploader's own session.
        FakeTransferSession earlier(BunnyBackgroundUploader::sessionIdentifier(), dir->filePath(QStringLiteral("transfers")),
                                    *p.clock);
        // This is the shape the uploader reads back from a task's description: the payload, and
        // the bare file name of the copy without its folder.
        const QJsonObject information{{QStringLiteral("payload"), QJsonObject::fromVariantMap(payload)},
                                      {QStringLiteral("fileName"), name}};
        return earlier.startUpload(request(), QDir(uploads()).filePath(name),
                                   QString::fromUtf8(QJsonDocument(information).toJson(QJsonDocument::Compact)));
    }

    static TransferRequest request()
    {
        TransferRequest request;
        request.url = QUrl(QStringLiteral("http://127.0.0.1:1/tusupload/abc"));
        request.method = "PATCH";
        return request;
    }

    // Starts an upload and waits until its task has started.
    std::unique_ptr<TaskProbe<void>> start(const QVariantMap &payload, std::function<void(double)> progress = {})
    {
        // Comparing with the earlier count, not with a fixed number, lets a second upload start
        // while the first is open: the wait then ends when the list goes from 1 to 2.
        const qsizetype before = session().allTasks().size();
        auto probe = std::make_unique<TaskProbe<void>>(uploader->upload(request(), movie(), payload, std::move(progress)));
        // The copy is made off the main thread; the task starts once it is there.
        TestRunner::waitUnhindered([&] { return session().allTasks().size() != before; }, 5000);
        return probe;
    }

    // Replaces the immediate answer set in init(). The handler sleeps on the test clock, so a
    // finalisation stays open until the test has advanced that clock by delayMs.
    void answerFinalisationsAfter(qint64 delayMs)
    {
        p.functions->setHandler(QStringLiteral("finalizeShortUpload"),
                                LocalFunctions::Handler([this, delayMs](QVariantMap, CallContext) -> QCoro::Task<QVariant> {
                                    co_await p.clock->sleep(delayMs);
                                    co_return QVariant(QVariantMap{{QStringLiteral("ok"), true}});
                                }));
    }

private Q_SLOTS:
    // Runs before each test function and again for each data row. The order counts: the platform
    // must exist before its shared objects are used, and the session factory is in place before
    // the uploader is made.
    void init()
    {
        p = TestPlatform::install();
        dir = std::make_unique<QTemporaryDir>();
        const QString tables = dir->filePath(QStringLiteral("transfers"));
        Clock *clock = p.clock;
        // The factory keeps its own copies of the folder path and the clock pointer. Its transfers
        // folder is the one leaveTaskOfEarlierRun() writes to, which is how a planted task reaches
        // the uploader's session.
        Platform::current().shared<BackgroundTransfers>().install(
            dir->filePath(QStringLiteral("support")),
            [tables, clock](const QString &identifier) -> std::unique_ptr<BackgroundTransferSession> {
                return std::make_unique<FakeTransferSession>(identifier, tables, *clock);
            });
        p.functions->setHandler(QStringLiteral("finalizeShortUpload"),
                                LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) {
                                    return QVariantMap{{QStringLiteral("ok"), true}};
                                }));
        uploader = std::make_unique<BunnyBackgroundUploader>();
    }

    // Takes things down in reverse: the uploader goes before the folder it works in, and the
    // platform with the clock and backend goes last.
    void cleanup()
    {
        uploader.reset();
        dir.reset();
        Platform::uninstall();
    }

    void aSuccessfulTransferIsFinalisedWithItsStoredPayload()
    {
        QList<double> fractions;
        auto probe = start(payloadFor(QStringLiteral("S1")), [&fractions](double fraction) { fractions.append(fraction); });
        const qint64 id = session().allTasks().first().id;
        QCOMPARE(copies().size(), 1);
        // With a total of 0 no fraction can be formed, so this report must not reach the callback.
        // The next one gives 25 / 100 = 0.25, the only entry expected.
        session().reportProgress(id, 10, 0);
        session().reportProgress(id, 25, 100);
        QCOMPARE(fractions, QList<double>{0.25});

        session().complete(id, 204);
        QVERIFY(probe->waitDone());
        QVERIFY(!probe->failed());
        QCOMPARE(finalisations().size(), 1);
        // Comparing the whole map shows that nothing was added, dropped or changed in type on the
        // way to the backend.
        QCOMPARE(finalisations().first().data, payloadFor(QStringLiteral("S1")));
        QCOMPARE(status().size(), 1);
        QCOMPARE(status().first().id, QStringLiteral("S1"));
        QCOMPARE(status().first().processingStatus, ProcessingStatus::processing);
        QVERIFY(copies().isEmpty());
    }

    // The copy goes on a worker, a movie's removal can hold a busy disk for seconds; the handling
    // ends, and the caller resumes, only once it is gone.
    void theCopyGoesOffTheMainThreadBeforeTheCallerResumes()
    {
        auto probe = start(payloadFor(QStringLiteral("S1")));
        // The workers are held only after start() has returned, because making the copy needs a
        // worker too.
        HeldWorkers held;
        session().complete(session().allTasks().first().id, 204);
        // Polling runs the event loop until the finalisation has been answered. From here only the
        // removal of the copy is outstanding, so the file, the open handling and the waiting
        // caller must all still be there.
        QTRY_VERIFY(!status().isEmpty() && status().first().processingStatus == ProcessingStatus::processing);
        QCoreApplication::processEvents();
        QCOMPARE(copies().size(), 1);
        QCOMPARE(uploader->finalizing(), 1);
        QVERIFY(!probe->isDone());

        held.release();
        QVERIFY(probe->waitDone());
        QVERIFY(!probe->failed());
        QVERIFY(copies().isEmpty());
        QCOMPARE(uploader->finalizing(), 0);
    }

    // Only 204 counts as success, so 200 fails with the same code 4 as 403. An empty error text
    // means that the session completes with the status; otherwise it fails with that text and the
    // status is not used.
    void aTransferWithoutHttp204FailsTheWaitingCaller_data()
    {
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("code");
        QTest::newRow("200 is no success") << 200 << QString() << 4;
        QTest::newRow("a refusal") << 403 << QString() << 4;
        QTest::newRow("a transport error passes through") << 0 << QStringLiteral("Connection refused") << -1;
    }

    void aTransferWithoutHttp204FailsTheWaitingCaller()
    {
        QFETCH(int, httpStatus);
        QFETCH(QString, error);
        QFETCH(int, code);
        auto probe = start(payloadFor(QStringLiteral("S1")));
        const qint64 id = session().allTasks().first().id;
        if (error.isEmpty())
            session().complete(id, httpStatus);
        else
            session().fail(id, error);
        QVERIFY(probe->waitDone());
        QCOMPARE(bunnyCode(probe->error()), code);
        // The caller reports the failure itself; the uploader neither finalises nor changes the list.
        QVERIFY(finalisations().isEmpty());
        QVERIFY(status().isEmpty());
        QVERIFY(copies().isEmpty());
    }

    // The transfer itself succeeds with 204 and the backend call after it fails. The waiting
    // caller must get that BackendError, the list stays empty as with a failed transfer, and the
    // copy is removed all the same.
    void aFailedFinalisationReachesTheCaller()
    {
        p.functions->failNext(BackendCode::Unavailable);
        auto probe = start(payloadFor(QStringLiteral("S1")));
        session().complete(session().allTasks().first().id, 204);
        QVERIFY(probe->waitDone());
        QVERIFY_THROWS_EXCEPTION(BackendError, std::rethrow_exception(probe->error()));
        QVERIFY(status().isEmpty());
        QVERIFY(copies().isEmpty());
    }

    void twoUploadsAtOnceWaitForTheirOwnTransfer()
    {
        auto first = start(payloadFor(QStringLiteral("S1")));
        auto second = start(payloadFor(QStringLiteral("S2")));
        // The list is held by value, so both ids stay usable after one task has ended.
        const QList<TransferTask> tasks = session().allTasks();
        QCOMPARE(tasks.size(), 2);
        QVERIFY(tasks.at(0).id != tasks.at(1).id);
        QVERIFY(tasks.at(0).filePath != tasks.at(1).filePath);
        QCOMPARE(copies().size(), 2);
        // Ending the later task first shows that callers are matched by task and not by order:
        // only the second resumes, and only its copy disappears.
        session().complete(tasks.at(1).id, 204);
        QVERIFY(second->waitDone());
        QVERIFY(!first->isDone());
        QCOMPARE(copies().size(), 1);
        session().complete(tasks.at(0).id, 204);
        QVERIFY(first->waitDone());
        QVERIFY(copies().isEmpty());
    }

    void aPayloadThatCannotBeStoredLeavesNoCopy()
    {
        QVariantMap payload = payloadFor(QStringLiteral("S1"));
        // JSON has no date type, so a QDateTime would not come back from the task's description as
        // it went in. The upload has to fail instead of storing it.
        payload.insert(QStringLiteral("when"), QDateTime::fromMSecsSinceEpoch(0));
        // The probe is made directly because start() waits for a task to appear, and none does
        // here.
        TaskProbe<void> probe(uploader->upload(request(), movie(), payload, {}));
        QVERIFY(probe.waitDone());
        QVERIFY(probe.failed());
        QVERIFY(session().allTasks().isEmpty());
        QVERIFY(copies().isEmpty());
    }

    void aMissingMovieFailsWithoutATransfer()
    {
        TaskProbe<void> probe(uploader->upload(request(), dir->filePath(QStringLiteral("gone.mp4")), payloadFor("S1"), {}));
        QVERIFY(probe.waitDone());
        QVERIFY_THROWS_EXCEPTION(BackendError, std::rethrow_exception(probe.error()));
        QVERIFY(session().allTasks().isEmpty());
        QVERIFY(copies().isEmpty());
    }

    void aTransferOfAnEarlierRunIsRestoredAndFinalised()
    {
        const qint64 id = leaveTaskOfEarlierRun(payloadFor(QStringLiteral("S1")));
        // The entry is there as soon as the call returns, built from the stored shortData. No
        // caller waits for this transfer, so the uploader itself has to finalise it and move the
        // entry on.
        uploader->restorePendingStatuses();
        QCOMPARE(status().size(), 1);
        QCOMPARE(status().first().processingStatus, ProcessingStatus::uploading);
        QCOMPARE(status().first().caption, QStringLiteral("Tour"));
        QCOMPARE(copies().size(), 1);
        // The session takes the saved task up again.
        QTRY_COMPARE_WITH_TIMEOUT(session().sent().size(), 1, 5000);

        session().complete(id, 204);
        QTRY_COMPARE_WITH_TIMEOUT(finalisations().size(), 1, 5000);
        // Numbers come back as the integers they were, through the stored JSON.
        QCOMPARE(finalisations().first().data, payloadFor(QStringLiteral("S1")));
        QTRY_COMPARE_WITH_TIMEOUT(status().first().processingStatus, ProcessingStatus::processing, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(copies().isEmpty(), 5000);
        // The handling ends once this thread hears that the worker removed the copy, a moment later.
        QTRY_COMPARE_WITH_TIMEOUT(uploader->finalizing(), 0, 5000);
    }

    // A status of 0 selects fail() in the test. The last row transfers well with 204 and lets the
    // finalisation fail instead.
    void aTransferOfAnEarlierRunThatFailsIsReportedFailed_data()
    {
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<bool>("finalisationFails");
        QTest::newRow("the host refused the file") << 403 << false;
        QTest::newRow("a transport error") << 0 << false;
        QTest::newRow("the finalisation failed") << 204 << true;
    }

    // Unlike an upload with a waiting caller, a restored one has nobody to report the error, so
    // the uploader marks the entry failed and sends the backend a short payload with succeeded set
    // to false.
    void aTransferOfAnEarlierRunThatFailsIsReportedFailed()
    {
        QFETCH(int, httpStatus);
        QFETCH(bool, finalisationFails);
        const qint64 id = leaveTaskOfEarlierRun(payloadFor(QStringLiteral("S1")));
        uploader->restorePendingStatuses();
        // Only one call is made to fail. In the 204 row that is the finalisation with succeeded
        // true, and the report of the failure after it goes through, which is why the checks look
        // at the last call.
        if (finalisationFails)
            p.functions->failNext(BackendCode::Unavailable);
        if (httpStatus == 0)
            session().fail(id, QStringLiteral("Connection refused"));
        else
            session().complete(id, httpStatus);

        QTRY_COMPARE_WITH_TIMEOUT(status().first().processingStatus, ProcessingStatus::failed, 5000);
        // The emptiness check comes first because last() must not be called on an empty list while
        // polling.
        QTRY_VERIFY_WITH_TIMEOUT(!finalisations().isEmpty() && finalisations().last().data.value("succeeded") == false, 5000);
        const QVariantMap failed{{QStringLiteral("shortId"), QStringLiteral("S1")}, {QStringLiteral("succeeded"), false}};
        QCOMPARE(finalisations().last().data, failed);
        QTRY_VERIFY_WITH_TIMEOUT(copies().isEmpty(), 5000);
    }

    void theRestoreSkipsTasksWithoutAShortAndTidiesTheFolder()
    {
        // Without shortData the task gives no list entry, yet it still refers to its copy, so that
        // copy has to survive the tidying.
        leaveTaskOfEarlierRun(payloadFor(QStringLiteral("S1"), false));
        const QString kept = copies().first();
        // Of the three things added here only this one may go: it has a generated name and no task
        // refers to it. The text file lacks such a name, and the last is a folder.
        const QString orphan = UploadCopies::newName();
        QFile::copy(movie(), QDir(uploads()).filePath(orphan));
        QFile::copy(movie(), QDir(uploads()).filePath(QStringLiteral("notes.txt")));
        QDir(uploads()).mkdir(UploadCopies::newName());

        uploader->restorePendingStatuses();
        QVERIFY(status().isEmpty());
        // The folder is tidied on a worker.
        QTRY_COMPARE(QDir(uploads()).entryList(QDir::Files), (QStringList{kept, QStringLiteral("notes.txt")}));
        QCOMPARE(QDir(uploads()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
    }

    // Each row gives a name and whether UploadCopies::remove() may delete it. The whole name has
    // to fit the generated form, in either letter case: a path in front or an extra ending rules
    // it out.
    void onlyACopysOwnNameIsEverDeleted_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("a generated name") << UploadCopies::newName() << true;
        QTest::newRow("lower case") << UploadCopies::newName().toLower().replace(".MP4", ".mp4") << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("dot") << QStringLiteral(".") << false;
        QTest::newRow("dot dot") << QStringLiteral("..") << false;
        QTest::newRow("a path out of the folder") << QStringLiteral("../") + UploadCopies::newName() << false;
        QTest::newRow("another file") << QStringLiteral("notes.txt") << false;
        QTest::newRow("a name with more after it") << UploadCopies::newName() + QStringLiteral(".txt") << false;
    }

    void onlyACopysOwnNameIsEverDeleted()
    {
        QFETCH(QString, name);
        QFETCH(bool, deleted);
        QDir().mkpath(uploads());
        // True for names that can be a file directly in the folder. The empty name, "." and ".."
        // point at the folder itself or its parent, so no file can be made for them.
        const bool plain = !name.isEmpty() && !name.contains(u'/') && name != u'.' && name != QStringLiteral("..");
        if (plain)
            QVERIFY(QFile::copy(movie(), QDir(uploads()).filePath(name)));
        // For a plain name this path lies inside the uploads folder. For "../" plus a generated
        // name it lies one level up, in support, where a real file is placed to show that it
        // survives.
        const QString outside = QFileInfo(QDir(uploads()).filePath(name)).absoluteFilePath();
        if (name.startsWith(QStringLiteral("../")))
            QVERIFY(QFile::copy(movie(), outside));
        QCOMPARE(UploadCopies::remove(uploads(), name), deleted);
        if (plain || name.startsWith(QStringLiteral("../")))
            QCOMPARE(QFile::exists(outside), !deleted);
        // Matters most for the empty name and ".", which resolve to the uploads folder itself.
        QVERIFY(QDir(uploads()).exists());
    }

    void aFolderNamedLikeACopyIsNeverDeleted()
    {
        const QString name = UploadCopies::newName();
        QVERIFY(QDir().mkpath(QDir(uploads()).filePath(name)));
        QVERIFY(!UploadCopies::remove(uploads(), name));
        QVERIFY(QDir(QDir(uploads()).filePath(name)).exists());
    }

    // The tasks are started on the session directly, which allows descriptions that upload() would
    // not write. Neither may lead to a deletion, be it of the movie or of a copy that no
    // description names.
    void aTaskWhoseDescriptionIsNoObjectDeletesNothing()
    {
        QDir().mkpath(uploads());
        const QString name = UploadCopies::newName();
        const QString original = movie();
        QFile::copy(original, QDir(uploads()).filePath(name));
        // "../../movie.mp4" from the uploads folder is the movie itself.
        const qint64 unreadable = session().startUpload(request(), original, QStringLiteral("not json"));
        const qint64 escaping = session().startUpload(
            request(), original, QStringLiteral("{\"payload\":{\"shortId\":\"S1\"},\"fileName\":\"../../movie.mp4\"}"));
        session().complete(unreadable, 204);
        session().complete(escaping, 500);
        QTRY_COMPARE_WITH_TIMEOUT(uploader->finalizing(), 0, 5000);
        QCOMPARE(copies(), QStringList{name});
        QVERIFY(QFile::exists(original));
    }

    // Each finalisation takes 1000 ms of test time. The first starts at 0 and is due at 1000, the
    // second starts at 500 and is due at 1500. The session reports its events finished at 0, while
    // the first is still open, so the handler has to wait for both.
    void theEventsHandlerRunsOnceAfterTheLastHandling()
    {
        answerFinalisationsAfter(1000);
        int called = 0;
        uploader->setCompletionHandler([&called] { ++called; });
        auto first = start(payloadFor(QStringLiteral("S1")));
        auto second = start(payloadFor(QStringLiteral("S2")));
        const QList<TransferTask> tasks = session().allTasks();

        session().complete(tasks.at(0).id, 204);
        session().finishEvents();
        p.clock->advance(500);
        session().complete(tasks.at(1).id, 204);
        QCOMPARE(uploader->finalizing(), 2);
        // The clock is now at 1100: the first finalisation has been answered, the second has 400
        // ms to go, and the handler must still be silent.
        p.clock->advance(600);
        // The handling ends once its copy is gone, which a worker removes.
        QTRY_COMPARE(uploader->finalizing(), 1);
        QCOMPARE(called, 0);
        // At 1600 the second has been answered as well, and the handler runs when the last
        // handling ends.
        p.clock->advance(500);
        QTRY_COMPARE(uploader->finalizing(), 0);
        QCOMPARE(called, 1);
        QVERIFY(first->waitDone() && second->waitDone());
        // The handler was used up by its one call, so a further end of events must not run it
        // again.
        session().finishEvents();
        QCOMPARE(called, 1);
    }

    // An end of events without a handler is not remembered: setting one afterwards does not call
    // it. The next end of events does, and at once, since no handling is open.
    void eventsWithNothingToHandleAndNoHandlerChangeNothing()
    {
        session().finishEvents();
        int called = 0;
        uploader->setCompletionHandler([&called] { ++called; });
        QCOMPARE(called, 0);
        session().finishEvents();
        QCOMPARE(called, 1);
    }
};

// The class has Q_OBJECT and is defined in a .cpp, so its moc output must be included here, after
// the class definition.
QUILLMERE_TEST_MAIN(BackgroundUploaderTest)
#include "BackgroundUploaderTest.moc"
