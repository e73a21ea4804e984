/*
 * Drives an OwnVideoDetailState step by step on an installed test platform and checks what it
 * reports after each one. Most tests seed the local database, the shared upload status or neither,
 * then call open(), which hands over the short, makes the detail appear and settles, so a first
 * read is already over when the assertions start. Whatever that read should find must therefore be
 * stored before open(). After that, time moves only when a test advances the clock, usually by one
 * interval through nextPass(), and serverReads() together with polling() shows whether the poll
 * went on.
 */
#include "TestRunner.h"

#include "ScreenFixtures.h"
#include "shorts/OwnVideoDetailState.h"

#include "data/records/VideoUploadStatus.h"

#include "Platform.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QTest>

#include <memory>

using namespace screenfixtures;

namespace {

// Shared by the short handed to the detail and the record on the server, so the expected player
// address is the same whichever of the two supplied it.
const QString videoUrl = QStringLiteral("https://video.example/s1/play.mp4");

ShortVideo ownShort(const QString &id, const QString &status, const QString &url = videoUrl)
{
    ShortVideo video;
    video.id = id;
    video.authorUid = QStringLiteral("lena");
    video.caption = QStringLiteral("Erste Runde");
    video.videoUrl = url;
    video.processingStatus = status;
    return video;
}

} // namespace

// The own-video detail on the test clock and the local backend: what it shows for each status, how
// its 10 s poll merges the server's record and the upload status store, and when the poll ends.
class OwnVideoDetailTest : public QObject
{
    Q_OBJECT

    TestPlatform p;
    // Replaced by each open() and released in cleanup(), so it does not outlive the platform it
    // was used with.
    std::unique_ptr<OwnVideoDetailState> detail;

    void open(const ShortVideo &video)
    {
        detail = std::make_unique<OwnVideoDetailState>();
        detail->setVideo(video);
        detail->appear();
        settle();
    }

    // Storing the same id again changes the status that the next read finds, which is how a test
    // moves the server on in the middle of a poll.
    void storeOnServer(const QString &id, const QString &status)
    {
        storeShort(p, id, 1'000, QStringLiteral("lena"),
                   {{QStringLiteral("processingStatus"), status}, {QStringLiteral("videoUrl"), videoUrl},
                    {QStringLiteral("caption"), QStringLiteral("Erste Runde")}});
    }

    // One wait of the poll, and the read that follows it.
    void nextPass()
    {
        // Advancing the clock makes the wait due; settle() then lets the resulting work finish,
        // without which the assertions could run before the read's result arrives.
        p.clock->advance(OwnVideoDetailState::pollMs);
        settle();
    }

private Q_SLOTS:
    void init()
    {
        // Qt Test calls this before every test function and every data row, so records and clock
        // time do not leak between them. The language is fixed because statusText() is compared
        // with English words.
        p = TestPlatform::install();
        p.setLanguage(QStringLiteral("en"));
    }

    void cleanup()
    {
        // The order matters: the detail goes while the platform is still installed, settle() runs
        // what is left pending, and only then is the platform removed.
        detail.reset();
        settle();
        Platform::uninstall();
    }

    void whatEachStatusShows_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("player");
        QTest::addColumn<bool>("spinner");
        QTest::addColumn<QString>("text");

        QTest::newRow("preparing") << "preparing" << videoUrl << false << true << "Preparing";
        QTest::newRow("uploading") << "uploading" << videoUrl << false << true << "Uploading";
        QTest::newRow("processing") << "processing" << videoUrl << false << true << "Processing";
        QTest::newRow("failed: no spinner") << "failed" << videoUrl << false << false << "Upload failed";
        // The spinner flag stays true beside a player; among these rows only "failed" turns it
        // off.
        QTest::newRow("ready: the player") << "ready" << videoUrl << true << true << "Ready";
        QTest::newRow("ready without a usable address keeps the column")
            << "ready" << "not an address" << false << true << "Ready";
        // The fallback text is "upload_state_" followed by the raw status, so "paused" gives
        // "upload_state_paused".
        QTest::newRow("an unknown status shows its key") << "paused" << videoUrl << false << true << "upload_state_paused";
    }

    void whatEachStatusShows()
    {
        QFETCH(QString, status);
        QFETCH(QString, url);
        QFETCH(bool, player);
        QFETCH(bool, spinner);
        QFETCH(QString, text);
        // This state never appears, so the answers come from setVideo() alone, with no poll
        // involved.
        OwnVideoDetailState state;
        state.setVideo(ownShort(QStringLiteral("s1"), status, url));
        QCOMPARE(!state.playerUrl().isEmpty(), player);
        QCOMPARE(state.showsSpinner(), spinner);
        QCOMPARE(state.statusText(), text);
    }

    void aSettledShortIsNeverRead_data()
    {
        QTest::addColumn<QString>("status");
        QTest::newRow("ready") << "ready";
        QTest::newRow("failed") << "failed";
    }

    void aSettledShortIsNeverRead()
    {
        QFETCH(QString, status);
        open(ownShort(QStringLiteral("s1"), status));
        // A full interval has to pass, as a zero count right after open() would not rule out a
        // read that was merely scheduled.
        nextPass();
        QCOMPARE(detail->serverReads(), 0);
        QVERIFY(!detail->polling());
    }

    void theServerReportingReadyShowsThePlayerOnThatPass()
    {
        storeOnServer(QStringLiteral("s1"), QStringLiteral("processing"));
        open(ownShort(QStringLiteral("s1"), QStringLiteral("uploading")));
        QCOMPARE(detail->serverReads(), 1);
        QCOMPARE(detail->processingStatus(), QStringLiteral("processing"));
        QVERIFY(detail->polling());

        storeOnServer(QStringLiteral("s1"), QStringLiteral("ready"));
        nextPass();
        QCOMPARE(detail->serverReads(), 2);
        QCOMPARE(detail->playerUrl(), QUrl(videoUrl));
        // The poll ends one wait later, without another read.
        nextPass();
        QVERIFY(!detail->polling());
        nextPass();
        QCOMPARE(detail->serverReads(), 2);
    }

    void aLocalFailureWinsOverAServerStillProcessing()
    {
        storeOnServer(QStringLiteral("s1"), QStringLiteral("processing"));
        // Three sources disagree here: the short says uploading, the server processing and the
        // upload status failed. The failure wins after the first read, and the next pass ends the
        // poll with the count still at 1.
        Platform::current().shared<VideoUploadStatus>().update(ownShort(QStringLiteral("s1"), QStringLiteral("failed")));
        open(ownShort(QStringLiteral("s1"), QStringLiteral("uploading")));
        QCOMPARE(detail->processingStatus(), QStringLiteral("failed"));
        QVERIFY(!detail->showsSpinner());
        nextPass();
        QVERIFY(!detail->polling());
        QCOMPARE(detail->serverReads(), 1);
    }

    void aServerReadyStaysDespiteALocalProcessingRecord()
    {
        storeOnServer(QStringLiteral("s1"), QStringLiteral("ready"));
        // The reverse of the local failure case: a stored "processing" must not pull a short back
        // once the server says it is ready.
        Platform::current().shared<VideoUploadStatus>().update(
            ownShort(QStringLiteral("s1"), QStringLiteral("processing")));
        open(ownShort(QStringLiteral("s1"), QStringLiteral("processing")));
        QCOMPARE(detail->processingStatus(), QStringLiteral("ready"));
        QCOMPARE(detail->playerUrl(), QUrl(videoUrl));
    }

    void aShortNobodyKnowsKeepsItsRecordAndIsReadEveryTenSeconds()
    {
        const ShortVideo video = ownShort(QStringLiteral("s1"), QStringLiteral("processing"));
        open(video);
        QCOMPARE(detail->serverReads(), 1);
        // Stopping one millisecond short of the interval pins its length: the count is still 1
        // there and becomes 2 with the last millisecond.
        p.clock->advance(OwnVideoDetailState::pollMs - 1);
        settle();
        QCOMPARE(detail->serverReads(), 1);
        p.clock->advance(1);
        settle();
        QCOMPARE(detail->serverReads(), 2);
        QCOMPARE(detail->video(), video);
    }

    void aFailedReadIsSilentAndRetried()
    {
        storeOnServer(QStringLiteral("s1"), QStringLiteral("ready"));
        // The final 1 limits the failure to a single read, so the one inside open() fails and
        // leaves "processing" in place, while the one in nextPass() gets through and finds
        // "ready".
        p.database->injectFailure(DatabaseOperation::Read, QStringLiteral("shorts"), BackendCode::Unavailable, 1);
        open(ownShort(QStringLiteral("s1"), QStringLiteral("processing")));
        QCOMPARE(detail->processingStatus(), QStringLiteral("processing"));
        nextPass();
        QCOMPARE(detail->processingStatus(), QStringLiteral("ready"));
    }

    void leavingEndsThePollAndComingBackStartsAnew()
    {
        open(ownShort(QStringLiteral("s1"), QStringLiteral("processing")));
        QCOMPARE(detail->serverReads(), 1);
        detail->disappear();
        QVERIFY(!detail->active());
        nextPass();
        nextPass();
        QCOMPARE(detail->serverReads(), 1);
        detail->appear();
        settle();
        // The counter carries on across disappear() and appear(): one read from opening plus one
        // from coming back, made at once without waiting for an interval.
        QCOMPARE(detail->serverReads(), 2);
        QVERIFY(detail->polling());
    }

    void thePollGivesUpAfterItsMaximum()
    {
        open(ownShort(QStringLiteral("s1"), QStringLiteral("processing")));
        // The loop makes maxPolls + 2 passes. As open() already did the first read, maxPolls - 1
        // passes reach the limit, and the other three show that the count stays there and polling
        // ends.
        for (int pass = 1; pass < OwnVideoDetailState::maxPolls + 3; ++pass)
            nextPass();
        QCOMPARE(detail->serverReads(), OwnVideoDetailState::maxPolls);
        QVERIFY(!detail->polling());
    }

    void anIdThatCannotNameADocumentIsNeverRead_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("empty") << "";
        QTest::newRow("a path") << "s1/comments";
        QTest::newRow("dot dot") << "..";
    }

    void anIdThatCannotNameADocumentIsNeverRead()
    {
        QFETCH(QString, id);
        // "processing" is a status that is otherwise polled, so the zero count can only come from
        // the id.
        open(ownShort(id, QStringLiteral("processing")));
        nextPass();
        QCOMPARE(detail->serverReads(), 0);
        QVERIFY(!detail->polling());
    }
};

// The class with Q_OBJECT is defined in this source file, so the generated .moc has to be included
// after it for its meta-object code to be compiled.
QUILLMERE_TEST_GUILESS_MAIN(OwnVideoDetailTest)
#include "OwnVideoDetailTest.moc"
