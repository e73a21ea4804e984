// The own profile tab against the local backend: the 10 s reload while shown, the uploads merged
// into the grid, the pins and their limit, the picture editors with the photo picker's double, and
// the server's own checks of pins and username changes.
#include "ProfilesFixtures.h"
#include "TestRunner.h"

#include "editors/ProfilePhotoFlow.h"
#include "grid/ProfileMediaGridModel.h"
#include "own/OwnProfileState.h"

#include "data/localserver/LocalFeedFunctions.h"
#include "data/records/VideoUploadStatus.h"
#include "localserver/LocalAccountFunctions.h"

#include "Platform.h"
#include "backend/BackendError.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFileStorage.h"
#include "backend/local/LocalFunctions.h"
#include "images/JpegDownscale.h"
#include "pickers/PickedPhoto.h"
#include "session/AuthViewModel.h"
#include "testing/HeldWorkers.h"
#include "testing/TestClock.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QImageReader>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>

using namespace profilesfixtures;

namespace {

constexpr qint64 ownTabDay = 24LL * 60 * 60 * 1000;

// Writes the document straight into the database, past the server functions and their checks, so a
// test can set up any pins it likes. Keys in extra replace the defaults. Each item has 2 likes and
// creation time 100 unless extra says otherwise, which the like totals below count on.
void storeOwnItem(TestPlatform &p, const QString &collection, const QString &id, const QString &author,
                  QVariantMap extra = {})
{
    QVariantMap data{{"authorUid", author}, {"authorUsername", "lena"}, {"caption", "Fahrt"},   {"type", "TEXT"},
                     {"text", "Hallo"},     {"likeCount", qint64(2)},     {"processingStatus", "ready"},
                     {"createdAtEpochMillis", qint64(100)}};
    data.insert(extra);
    awaitTask(p.database->set(DocumentPath(collection, id), data));
}

// Sorted by id, so comparisons cover which items the grid holds and not their order. The prefix in
// post:p1 or video:v1 tells the two kinds apart.
QStringList gridItems(const ProfileMediaGridModel &grid)
{
    QStringList items;
    for (int row = 0; row < grid.rowCount(); ++row)
        items.append(grid.data(grid.index(row), ProfileMediaGridModel::StableIdRole).toString());
    items.sort();
    return items;
}

QByteArray encodedPhoto(QSize size, const char *format = "PNG")
{
    QImage photo(size, QImage::Format_RGB32);
    photo.fill(QColor(40, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, format);
    return bytes;
}

// Takes the size from the JPEG's header without decoding the picture; bytes that are no JPEG give
// an invalid size and fail the comparison.
QSize jpegSize(const QByteArray &jpeg)
{
    QBuffer buffer;
    buffer.setData(jpeg);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    return reader.size();
}

} // namespace

class OwnProfileTabTest : public QObject
{
    Q_OBJECT

    TestPlatform p;
    // Lena's uid, set by signInLena() and not by init(), so storing items for her must come after
    // the sign-in.
    QString lena;

    // Fetched from the current platform at each call, because init() installs a new one for each
    // test and a kept reference would belong to the old one.
    AuthViewModel &session() { return Platform::current().shared<AuthViewModel>(); }

    // Lena signed in with her record published by the session.
    void signInLena(QVariantMap extra = {})
    {
        // The functions work on the same database and clock as the tests, so their answers can be
        // compared with p.clock and with stored documents. extra goes into Lena's record before
        // the session publishes it, and the wait at the end lets the session take it up before a
        // test builds on it.
        registerLocalFeedFunctions(*p.functions, *p.database, *p.clock);
        registerLocalAccountFunctions(*p.functions, *p.auth, *p.database, *p.clock);
        lena = addRider(p, "lena", extra);
        p.auth->markEmailVerified(lena);
        awaitTask(p.auth->reload());
        QTRY_VERIFY(session().hasCurrentUser());
    }

    // Calls a server function directly as the signed-in rider, past the limits the app checks
    // itself. A refusal gives an empty map and its code in failure; a success leaves failure
    // untouched, so a caller has to set it to 0 before reading it after several calls.
    QVariantMap callAsCaller(const QString &name, const QVariantMap &request, int *failure = nullptr)
    {
        try {
            return awaitTask(Platform::current().backend().functions->call(name, request)).toMap();
        } catch (const BackendError &error) {
            if (failure)
                *failure = error.code();
        }
        return {};
    }

private Q_SLOTS:
    void init()
    {
        p = TestPlatform::install();
        p.setLanguage("de");
    }

    // A stopped loader ends from the event loop (its sleep wakes there): let it, before the
    // platform goes.
    void cleanup()
    {
        QTest::qWait(10);
        Platform::uninstall();
    }

    void ownContentReloadsEveryTenSecondsWhileShown()
    {
        signInLena();
        storeOwnItem(p, "posts", "p1", lena);
        storeOwnItem(p, "posts", "elsewhere", "someoneElse");
        OwnProfileState state;
        QAbstractItemModelTester tester(state.media(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(gridItems(*state.media()).isEmpty());
        // The grid starts empty; activating the state starts the first read without waiting for
        // the interval.
        state.setActive(true);
        QTRY_COMPARE(gridItems(*state.media()), QStringList{"post:p1"});

        storeOwnItem(p, "shorts", "v1", lena);
        // 9,999 ms is one short of the interval. The short real wait lets the event loop run, so
        // that a reload that came too early would show up here.
        p.clock->advance(9'999);
        QTest::qWait(20);
        QCOMPARE(gridItems(*state.media()), QStringList{"post:p1"});
        p.clock->advance(1);
        QTRY_COMPARE(gridItems(*state.media()), (QStringList{"post:p1", "video:v1"}));
        QCOMPARE(state.likeTotal(), 4);

        // Hidden (another tab): no more reads; the lists keep what they hold.
        state.setActive(false);
        storeOwnItem(p, "posts", "p2", lena);
        // Three intervals go by, enough for a loader still running to fetch p2.
        p.clock->advance(30'000);
        QTest::qWait(20);
        QCOMPARE(gridItems(*state.media()), (QStringList{"post:p1", "video:v1"}));
        // Shown again: at once.
        state.setActive(true);
        QTRY_COMPARE(gridItems(*state.media()), (QStringList{"post:p1", "post:p2", "video:v1"}));
    }

    void aFailedReadKeepsTheListsUntilTheNextPass()
    {
        signInLena();
        storeOwnItem(p, "posts", "p1", lena);
        OwnProfileState state;
        state.setActive(true);
        QTRY_COMPARE(gridItems(*state.media()), QStringList{"post:p1"});
        // The last argument limits the failure to one read, the one that the next pass makes 10
        // seconds later.
        p.database->injectFailure(DatabaseOperation::Read, QStringLiteral("posts"), BackendCode::Unavailable, 1);
        p.clock->advance(10'000);
        QTest::qWait(20);
        QCOMPARE(gridItems(*state.media()), QStringList{"post:p1"});
    }

    void uploadsShowAtOnceAndOnlyTheRiders()
    {
        signInLena();
        OwnProfileState state;
        // The state is never activated here, so what the grid shows comes from the upload status
        // alone and not from a read.
        QSignalSpy content(&state, &OwnProfileState::contentChanged);
        ShortVideo upload;
        upload.id = "up1";
        upload.authorUid = lena;
        upload.processingStatus = "uploading";
        upload.likeCount = 5;
        ShortVideo theirs = upload;
        theirs.id = "up2";
        theirs.authorUid = "someoneElse";
        // Both uploads carry 5 likes and the other rider's arrives first; a total of 10 would mean
        // that it was counted.
        Platform::current().shared<VideoUploadStatus>().update(theirs);
        Platform::current().shared<VideoUploadStatus>().update(upload);
        QVERIFY(content.count() >= 1);
        QCOMPARE(gridItems(*state.media()), QStringList{"video:up1"});
        QCOMPARE(state.likeTotal(), 5);
        QCOMPARE(state.ownVideo("up1").value("processingStatus"), QVariant("uploading"));
    }

    void pinsStopAtThreeOverBothKinds()
    {
        signInLena();
        storeOwnItem(p, "shorts", "v1", lena, {{"isSpotlight", true}});
        storeOwnItem(p, "shorts", "v2", lena, {{"isSpotlight", true}});
        storeOwnItem(p, "shorts", "v3", lena);
        storeOwnItem(p, "posts", "p1", lena, {{"isSpotlight", true}});
        OwnProfileState state;
        state.setActive(true);
        QTRY_COMPARE(state.myPosts().size(), 1);

        // A fourth pin of either kind: the toast, and nothing sent.
        awaitTask(state.toggleSpotlight("video", "v3"));
        QCOMPARE(session().toastMessage(), QStringLiteral("Du kannst höchstens 3 Beiträge anpinnen."));
        // storeOwnItem() leaves isSpotlight out, so a missing field shows that the server wrote
        // nothing.
        QCOMPARE(stored(p, "shorts/v3").value("isSpotlight"), QVariant());

        // Unpinning always works, and then a new pin is taken.
        awaitTask(state.toggleSpotlight("post", "p1"));
        // Unpinning stores false and does not remove the field. The clock stands still here, so
        // the changed list does not come from the 10 second reload.
        QCOMPARE(stored(p, "posts/p1").value("isSpotlight"), QVariant(false));
        QVERIFY(!state.myPosts().first().isSpotlight);
        awaitTask(state.toggleSpotlight("video", "v3"));
        QCOMPARE(stored(p, "shorts/v3").value("isSpotlight"), QVariant(true));
        QVERIFY(state.myVideos().at(2).isSpotlight || state.myVideos().at(0).isSpotlight);
    }

    void aRefusedPinSaysWhyAndChangesNothing()
    {
        signInLena();
        storeOwnItem(p, "posts", "p1", lena);
        OwnProfileState state;
        state.setActive(true);
        QTRY_COMPARE(state.myPosts().size(), 1);
        // Replaces the handler registered in signInLena(), so it has to be set after the sign-in.
        // The state knows just one post and no pin, so its own limit lets the request through and
        // the refusal comes from the server.
        p.functions->setHandler("setProfileSpotlight",
                                LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) -> QVariant {
                                    throw BackendError(ErrorDomain::functions, BackendCode::PermissionDenied,
                                                       QStringLiteral("Nicht erlaubt."));
                                }));
        awaitTask(state.toggleSpotlight("post", "p1"));
        QVERIFY(!session().toastMessage().isEmpty());
        QVERIFY(!state.myPosts().first().isSpotlight);
    }

    void theServerRefusesAFourthPin()
    {
        signInLena();
        // Three pins stored directly; the call below goes past OwnProfileState, so the refusal is
        // the server's own.
        for (const char *id : {"v1", "v2", "v3"})
            storeOwnItem(p, "shorts", id, lena, {{"isSpotlight", true}});
        storeOwnItem(p, "posts", "p1", lena);
        int failure = 0;
        callAsCaller("setProfileSpotlight", {{"collection", "posts"}, {"id", "p1"}, {"spotlight", true}}, &failure);
        QCOMPARE(failure, int(BackendCode::FailedPrecondition));
        // Pinning again what is pinned, and unpinning, stay allowed.
        failure = 0;
        callAsCaller("setProfileSpotlight", {{"collection", "shorts"}, {"id", "v1"}, {"spotlight", true}}, &failure);
        callAsCaller("setProfileSpotlight", {{"collection", "shorts"}, {"id", "v2"}, {"spotlight", false}}, &failure);
        // Covers both calls, since callAsCaller() writes a code only when one is refused.
        QCOMPARE(failure, 0);
        callAsCaller("setProfileSpotlight", {{"collection", "posts"}, {"id", "p1"}, {"spotlight", true}}, &failure);
        QCOMPARE(failure, 0);
        QCOMPARE(stored(p, "posts/p1").value("isSpotlight"), QVariant(true));
    }

    void theServerKeepsTheFourteenDaysOfAUsername_data()
    {
        QTest::addColumn<qint64>("since");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("13 days 23 hours after the last change: refused") << (14 * ownTabDay - 3'600'000) << false;
        QTest::newRow("14 days after the last change: accepted") << 14 * ownTabDay << true;
    }

    void theServerKeepsTheFourteenDaysOfAUsername()
    {
        QFETCH(qint64, since);
        QFETCH(bool, accepted);
        // The last change is set to the test clock's present time, so advancing by since makes it
        // exactly that old.
        signInLena({{"usernameChangedAtEpochMillis", p.clock->nowMs()}});
        p.clock->advance(since);
        int failure = 0;
        const QVariantMap answer = callAsCaller("updateUsername", {{"username", "lena_neu"}}, &failure);
        QCOMPARE(failure, accepted ? 0 : int(BackendCode::FailedPrecondition));
        QCOMPARE(stored(p, "users/" + lena).value("username").toString(), accepted ? QStringLiteral("lena_neu") : QStringLiteral("lena"));
        // The new change time comes from the server's clock. After a refusal callAsCaller()
        // returns an empty map, so there is nothing to compare.
        if (accepted)
            QCOMPARE(answer.value("usernameChangedAtEpochMillis").toLongLong(), p.clock->nowMs());
    }

    void theUsernameChipFollowsTheChangeTime()
    {
        // Leaves exactly 60,000 ms of the 14 days, the step by which the clock moves below.
        signInLena({{"usernameChangedAtEpochMillis", p.clock->nowMs() - 14 * ownTabDay + 60'000}});
        OwnProfileState state;
        QVERIFY(!state.usernameChangeAllowed());
        QVERIFY(!state.usernameChangeDate().isEmpty());
        p.clock->advance(60'000);
        // Asks for the rule to be worked out against the clock again; the date goes away once a
        // change is allowed.
        state.refreshUsernameRule();
        QVERIFY(state.usernameChangeAllowed());
        QVERIFY(state.usernameChangeDate().isEmpty());
    }

    void aPickedAvatarIsCroppedAndSentAsAnEightHundredPixelJpeg()
    {
        signInLena();
        // The source answers with these bytes, so the URL passed to pickAvatar() need not name an
        // existing file.
        PhotoPicker::current().setSource(std::make_unique<FixturePhotoSource>(encodedPhoto(QSize(1200, 900), "JPEG")));
        ProfilePhotoFlow flow;
        // Picking only opens the crop on the full-size photo; finishCrop(true) is what uploads.
        awaitTask(flow.pickAvatar(QUrl("file:///photo.jpg")));
        QVERIFY(flow.crop());
        QCOMPARE(flow.crop()->photo().size(), QSize(1200, 900));
        awaitTask(flow.finishCrop(true));
        QVERIFY(!flow.crop());
        const std::optional<QByteArray> uploaded = p.storage->data("users/" + lena + "/avatar.jpg");
        QVERIFY(uploaded);
        QCOMPARE(jpegSize(*uploaded), QSize(800, 800));
        QVERIFY(!session().currentUser()->avatarUrl.value_or(QString()).isEmpty());
    }

    void aCancelledCropSendsNothing()
    {
        signInLena();
        PhotoPicker::current().setSource(std::make_unique<FixturePhotoSource>(encodedPhoto(QSize(300, 300))));
        ProfilePhotoFlow flow;
        awaitTask(flow.pickAvatar(QUrl("file:///photo.png")));
        QVERIFY(flow.crop());
        awaitTask(flow.finishCrop(false));
        QVERIFY(!flow.crop());
        QVERIFY(!p.storage->data("users/" + lena + "/avatar.jpg"));
        // The same photo again opens a new crop.
        awaitTask(flow.pickAvatar(QUrl("file:///photo.png")));
        QVERIFY(flow.crop());
    }

    // "Fertig" returns before the square is drawn and encoded: with every worker held, the crop stays
    // open and says it is working, takes no gesture and no second "Fertig", and nothing is sent;
    // once a worker runs, the crop closes and the avatar is sent once.
    void theSquareIsEncodedOffTheUiThreadAndSentOnce()
    {
        signInLena();
        PhotoPicker::current().setSource(std::make_unique<FixturePhotoSource>(encodedPhoto(QSize(1200, 900), "JPEG")));
        ProfilePhotoFlow flow;
        awaitTask(flow.pickAvatar(QUrl("file:///photo.jpg")));
        QVERIFY(flow.crop());
        // Rendered before the encoding starts, as the picture that the final upload must match.
        const QImage expected = flow.crop()->render();
        // Two uploads would store the second after the first failed: one fails and stores nothing.
        p.storage->failNext(BackendCode::Unavailable);

        // Held only now, so that picking and rendering above are done and only the encoding waits.
        HeldWorkers workers;
        // awaitTask() would wait here for a worker that is only released further down; the probe
        // lets the test look at the unfinished task.
        TaskProbe<void> done(flow.finishCrop(true));
        QVERIFY(!done.isDone());
        QVERIFY(flow.crop());
        QVERIFY(flow.crop()->isEncoding());
        // Ignored while encoding: the zoom stays at 1, so the square sent cannot differ from the
        // one confirmed.
        flow.crop()->zoomBy(2);
        QCOMPARE(flow.crop()->zoom(), 1.0);
        TaskProbe<void> again(flow.finishCrop(true));
        QVERIFY(again.isDone());
        QVERIFY(!p.storage->data("users/" + lena + "/avatar.jpg"));

        workers.release();
        QVERIFY(done.waitDone());
        QVERIFY(!done.failed());
        QVERIFY(!flow.crop());
        QVERIFY(!p.storage->data("users/" + lena + "/avatar.jpg"));
        QVERIFY(session().toastMessage().startsWith(QStringLiteral("Profilbild konnte nicht hochgeladen werden: ")));

        // Tapped again on a new crop, the square is sent as the crop showed it.
        awaitTask(flow.pickAvatar(QUrl("file:///photo.jpg")));
        awaitTask(flow.finishCrop(true));
        const std::optional<QByteArray> uploaded = p.storage->data("users/" + lena + "/avatar.jpg");
        QVERIFY(uploaded);
        // Byte equality checks the picture, the 800 pixel size and the quality 85 together. It
        // works because a new crop on the same photo starts without zoom or shift, as the one
        // behind expected did.
        QCOMPARE(*uploaded, *downscaledJPEG(expected, JpegDownscale{800, 85}));
    }

    // A crop cancelled, a screen gone or a rider signed out while the square is encoded sends nothing.
    void aSquareGivenUpWhileEncodedIsNotSent_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("the crop is cancelled") << "cancel";
        QTest::newRow("the screen is gone") << "destroy";
        QTest::newRow("the rider signed out") << "rider";
    }
    void aSquareGivenUpWhileEncodedIsNotSent()
    {
        QFETCH(QString, how);
        signInLena();
        PhotoPicker::current().setSource(std::make_unique<FixturePhotoSource>(encodedPhoto(QSize(600, 600))));
        // Owned by pointer so that the screen can go away in the middle of encoding.
        auto flow = std::make_unique<ProfilePhotoFlow>();
        awaitTask(flow->pickAvatar(QUrl("file:///photo.png")));
        QVERIFY(flow->crop());

        HeldWorkers workers;
        // From here the encoding waits for a worker. The square is given up in one of three ways,
        // and only then are the workers released, so the finished square comes back to a flow that
        // must no longer send it.
        TaskProbe<void> done(flow->finishCrop(true));
        if (how == QLatin1String("cancel")) {
            flow->cancelCrop();
            QVERIFY(!flow->crop());
        } else if (how == QLatin1String("destroy")) {
            flow.reset();
        } else {
            // Crop and flow are left alone here, so the sign-out itself has to stop the upload.
            session().logout();
            QTRY_VERIFY(!session().hasCurrentUser());
        }
        workers.release();
        QVERIFY(done.waitDone());
        QVERIFY(!done.failed());
        // Carries out pending deleteLater() calls now rather than after the test, so that the
        // checks below run with those objects gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!flow || !flow->crop());
        QVERIFY(!p.storage->data("users/" + lena + "/avatar.jpg"));
        // No file at all under users, so the square was not stored under another uid either, such
        // as an empty one after the sign-out.
        QVERIFY(p.storage->pathsUnder(QStringLiteral("users")).isEmpty());
    }

    void unusablePhotosAreRefusedWithTheToast_data()
    {
        QTest::addColumn<bool>("failingSource");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("the source fails") << true << QByteArray();
        QTest::newRow("the file is no picture") << false << QByteArray("plain text, not a picture");
        QTest::newRow("a vector picture") << false
                                          << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>");
        QTest::newRow("more bytes than the limit, refused unread")
            << false << QByteArray(ProfilePhotoFlow::photoLimits().maxBytes + 1, 'x');
    }

    void unusablePhotosAreRefusedWithTheToast()
    {
        QFETCH(bool, failingSource);
        QFETCH(QByteArray, bytes);
        signInLena();
        PhotoPicker::current().setSource(failingSource ? std::unique_ptr<PhotoSource>(FixturePhotoSource::failing())
                                                       : std::make_unique<FixturePhotoSource>(bytes));
        ProfilePhotoFlow flow;
        awaitTask(flow.pickAvatar(QUrl("file:///x")));
        QVERIFY(!flow.crop());
        QCOMPARE(session().toastMessage(), QStringLiteral("Das Bild konnte nicht geladen werden."));
        // Cleared so that the banner's toast cannot be mistaken for the avatar's, which has the
        // same words.
        session().setToastMessage(QString());
        awaitTask(flow.pickBanner(QUrl("file:///x")));
        QCOMPARE(session().toastMessage(), QStringLiteral("Das Bild konnte nicht geladen werden."));
        QVERIFY(!p.storage->data("users/" + lena + "/banner.jpg"));
    }

    void theFileSourceRefusesALargeFileBeforeReadingIt()
    {
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write(encodedPhoto(QSize(64, 64)));
        // The bytes must be on disk before the source looks at the size; write() alone may leave
        // them in Qt's buffer.
        file.flush();
        FilePhotoSource source;
        try {
            // A limit of 10 bytes is below any PNG, whose signature and header chunk alone take
            // 33.
            awaitTask(source.read(QUrl::fromLocalFile(file.fileName()), 10));
            QFAIL("read a file over the limit");
        } catch (const PickedPhotoError &error) {
            QCOMPARE(error.reason(), PickedPhotoError::Reason::TooLarge);
        }
        QCOMPARE(awaitTask(source.read(QUrl::fromLocalFile(file.fileName()), 1'000'000)).size(), file.size());
    }

    void aBannerIsScaledToSixteenHundredAtQualityEightyFive_data()
    {
        QTest::addColumn<QSize>("picked");
        QTest::addColumn<QSize>("sent");
        QTest::newRow("a wide photo is scaled down") << QSize(3200, 1000) << QSize(1600, 500);
        QTest::newRow("a small photo is never enlarged") << QSize(900, 300) << QSize(900, 300);
    }

    void aBannerIsScaledToSixteenHundredAtQualityEightyFive()
    {
        QFETCH(QSize, picked);
        QFETCH(QSize, sent);
        signInLena();
        const QByteArray bytes = encodedPhoto(picked);
        PhotoPicker::current().setSource(std::make_unique<FixturePhotoSource>(bytes));
        ProfilePhotoFlow flow;
        // Unlike the avatar, a banner has no crop step: picking it uploads it.
        awaitTask(flow.pickBanner(QUrl("file:///banner.png")));
        const std::optional<QByteArray> uploaded = p.storage->data("users/" + lena + "/banner.jpg");
        QVERIFY(uploaded);
        QCOMPARE(jpegSize(*uploaded), sent);
        // The same decoding and scaling done here must give the same bytes, which covers the
        // quality that the size cannot show.
        QCOMPARE(*uploaded, *downscaledJPEG(decodePickedPhoto(bytes, 256), JpegDownscale{1600, 85}));
        QVERIFY(session().currentUser()->bannerUrl.has_value());
    }

    void aFailedUploadKeepsThePreviousPictureAndSaysSo()
    {
        signInLena({{"avatarUrl", "https://pictures.example/old-avatar.jpg"},
                    {"bannerUrl", "https://pictures.example/old-banner.jpg"}});
        PhotoPicker::current().setSource(std::make_unique<FixturePhotoSource>(encodedPhoto(QSize(500, 400))));
        ProfilePhotoFlow flow;
        awaitTask(flow.pickAvatar(QUrl("file:///a.png")));
        // Set after the pick and before the crop is finished; picking an avatar uploads nothing
        // that could use the failure up.
        p.storage->failNext(BackendCode::Unavailable);
        awaitTask(flow.finishCrop(true));
        QVERIFY(session().toastMessage().startsWith(QStringLiteral("Profilbild konnte nicht hochgeladen werden: ")));
        QCOMPARE(session().currentUser()->avatarUrl, std::optional<QString>("https://pictures.example/old-avatar.jpg"));

        // The first failure is used up by the avatar, so the banner needs one of its own, set
        // before the pick that uploads it.
        p.storage->failNext(BackendCode::Unavailable);
        awaitTask(flow.pickBanner(QUrl("file:///b.png")));
        QVERIFY(session().toastMessage().startsWith(QStringLiteral("Banner konnte nicht hochgeladen werden: ")));
        QCOMPARE(session().currentUser()->bannerUrl, std::optional<QString>("https://pictures.example/old-banner.jpg"));
    }

    void aPhotoThatArrivesAfterTheScreenClosedChangesNothing_data()
    {
        QTest::addColumn<bool>("banner");
        QTest::addColumn<bool>("readable");
        QTest::newRow("a banner is not uploaded") << true << true;
        QTest::newRow("an unreadable banner is not reported") << true << false;
        QTest::newRow("an avatar opens no crop") << false << true;
    }

    void aPhotoThatArrivesAfterTheScreenClosedChangesNothing()
    {
        QFETCH(bool, banner);
        QFETCH(bool, readable);
        signInLena({{"bannerUrl", "https://pictures.example/old-banner.jpg"}});
        auto source = std::make_unique<FixturePhotoSource>(QByteArray());
        const QUrl picked("file:///slow.png");
        // The photo is delivered only after 5,000 ms on the test clock, so the flow can be
        // destroyed while the read is under way.
        source->setPhoto(picked, readable ? encodedPhoto(QSize(900, 300)) : QByteArray("no picture"), 5'000);
        PhotoPicker::current().setSource(std::move(source));
        auto flow = std::make_unique<ProfilePhotoFlow>();
        // Starts the pick without waiting and outlives the flow, so that its end can still be
        // checked.
        TaskProbe<void> pick(banner ? flow->pickBanner(picked) : flow->pickAvatar(picked));
        QVERIFY(!pick.isDone());
        flow.reset();
        p.clock->advance(5'000);
        QVERIFY(pick.waitDone());
        // The orphaned pick ends quietly: no exception, no upload, and no toast even for the bytes
        // that are no picture.
        QVERIFY(!pick.failed());
        QVERIFY(!p.storage->data("users/" + lena + "/banner.jpg"));
        QCOMPARE(session().currentUser()->bannerUrl, std::optional<QString>("https://pictures.example/old-banner.jpg"));
        QVERIFY(session().toastMessage().isEmpty());
    }
};

QUILLMERE_TEST_MAIN(OwnProfileTabTest)
#include "OwnProfileTabTest.moc"
