/*
 * Runs comment and sticker features against a local backend, with no graphical interface. Before
 * each test, init installs a fresh platform, starts a GIF service, registers the functions and
 * rules that depend on both, and signs in one rider. Tests then act through the ruled client
 * database, the callable functions, the sticker library or the picker, while p.database seeds and
 * changes records behind those rules. Sticker tests follow an image from photo to function call to
 * stored file and back over HTTP.
 */
#include "../feed/FeedFixtures.h"
#include "TestRunner.h"

#include "localserver/LocalCommentFunctions.h"
#include "localserver/LocalCommentRules.h"
#include "localserver/LocalGifService.h"
#include "testing/BlockingHttpGet.h"
#include "picker/CommentStickerPicker.h"
#include "stickers/StickerHTTPClient.h"
#include "stickers/StickerHosts.h"
#include "stickers/StickerImage.h"
#include "stickers/StickerLibraryRepository.h"

#include "Platform.h"
#include "pickers/PickedPhoto.h"
#include "backend/DocumentDatabase.h"
#include "backend/FieldValue.h"
#include "backend/Functions.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFileStorage.h"
#include "backend/local/LocalFunctions.h"
#include "backend/local/RuledDocumentDatabase.h"
#include "device/Settings.h"
#include "testing/InMemorySettings.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include "data/records/CommentSticker.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace feedfixtures;

namespace {

// The same size gives the same bytes, which lets the sticker test compare a download with a second
// call of this function. The fill is half transparent (alpha 128).
QByteArray pngOf(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 30, 128));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray jpegOf(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(200, 60, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 30);
    return bytes;
}

} // namespace

class LocalCommentFunctionsTest : public QObject
{
    Q_OBJECT

    TestPlatform p;
    // Handed to the registered functions as a raw pointer, so it has to live as long as they may
    // be called.
    std::unique_ptr<LocalGifService> gifs;
    // Keeps the uid from init even after signOut, so a test can still build a record naming this
    // rider while nobody is signed in.
    QString me;

    // This is the database init puts the comment rules on. Seeding goes through p.database
    // instead, which is how a test can set a role directly.
    DocumentDatabase &client() { return *Platform::current().backend().database; }
    QVariant call(const QString &name, const QVariantMap &request = {})
    {
        return awaitTask(Platform::current().backend().functions->call(name, request));
    }
    // Turns a task's outcome into a code, with Ok meaning that nothing was thrown, so accepted and
    // refused writes can share one comparison. Exceptions other than BackendError pass through and
    // fail the test.
    BackendCode refusal(QCoro::Task<> task)
    {
        try {
            awaitTask(std::move(task));
        } catch (const BackendError &error) {
            return static_cast<BackendCode>(error.code());
        }
        return BackendCode::Ok;
    }
    // Builds a record the rules accept for posts/p1/comments/c9: the name matches the profile
    // stored in init, and the time comes from the test clock rather than the real one.
    QVariantMap ownComment(const QString &author = {}) const
    {
        const QString uid = author.isEmpty() ? me : author;
        return Comment::make("c9", "p1", uid, "ria", std::nullopt, false, "Hallo", p.clock->nowMs()).asFirestoreData();
    }

private Q_SLOTS:
    // The order matters: the service starts before its origin goes into the settings and its
    // pointer into the functions, and signing in yields the uid under which the profile is stored.
    void init()
    {
        p = TestPlatform::install();
        gifs = std::make_unique<LocalGifService>(p.storage);
        QVERIFY(gifs->start());
        p.settings->setValue(StickerHosts::localOriginKey, gifs->origin().toString());
        registerLocalCommentFunctions(*p.functions, *p.database, *p.clock, *p.storage, gifs.get());
        // Casting to a reference throws std::bad_cast if the installed database is not the ruled
        // one, so the tests cannot run by accident without rules.
        registerLocalCommentRules(dynamic_cast<RuledDocumentDatabase &>(*Platform::current().backend().database),
                                  *p.database, *p.clock);
        me = signIn(p);
        // Permission tests start from MEMBER and overwrite this same document with ADMIN to lift
        // the refusal.
        awaitTask(p.database->set(DocumentPath("users", me), {{"username", "ria"}, {"role", "MEMBER"}}));
        store(p, post("p1", 1, "author"));
        storeComment(p, FeedItem::post(post("p1", 1, "author")), "theirs", 2);
    }
    // The service goes first because it was built on the platform's storage.
    void cleanup()
    {
        gifs.reset();
        Platform::uninstall();
    }

    void aRiderDeletesOnlyTheirOwnComments()
    {
        const DocumentPath theirs = DocumentPath::parse("posts/p1/comments/theirs");
        QCOMPARE(refusal(client().deleteDocument(theirs)), BackendCode::PermissionDenied);
        QVERIFY(exists(p, theirs.toString()));
        // A client may bundle the deletion with the counter update. The refused delete must stop
        // the whole commit, so the comment is still there afterwards.
        WriteBatch batch;
        batch.deleteDocument(theirs);
        batch.update(DocumentPath("posts", "p1"), {{"commentCount", FieldValue::increment(qint64(-1))}});
        QCOMPARE(refusal(client().commit(batch)), BackendCode::PermissionDenied);
        QVERIFY(exists(p, theirs.toString()));
        // deleteExisting is a separate batch operation from deleteDocument and needs its own check
        // that the rule covers it.
        WriteBatch onlyIfThere;
        onlyIfThere.deleteExisting(theirs);
        QCOMPARE(refusal(client().commit(onlyIfThere)), BackendCode::PermissionDenied);
        QVERIFY(exists(p, theirs.toString()));

        // Only the stored role changes here, not the sign-in, so the next delete shows that the
        // rule goes by the current user record.
        awaitTask(p.database->set(DocumentPath("users", me), {{"username", "ria"}, {"role", "ADMIN"}}));
        awaitTask(client().deleteDocument(theirs));
        QVERIFY(!exists(p, theirs.toString()));
    }

    // Each row after the first replaces or adds a single field in an otherwise acceptable record,
    // so a refusal can be traced to that field. An empty key leaves the record untouched.
    void aNewCommentCarriesTheCallersOwnRecord_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("as the client built it") << QString() << QVariant() << true;
        QTest::newRow("another author") << "authorUid" << QVariant("author") << false;
        QTest::newRow("another name") << "authorUsername" << QVariant("admin") << false;
        QTest::newRow("a verified tick the rider lacks") << "authorIsVerified" << QVariant(true) << false;
        QTest::newRow("an avatar the rider lacks") << "authorAvatarUrl" << QVariant("https://x/y.jpg") << false;
        QTest::newRow("a sticker only the server sets") << "stickerId" << QVariant("crew") << false;
        // Even false is refused: a rider may not send this field at all, whichever way it points.
        QTest::newRow("a moderator's hiding") << "isHiddenByModerator" << QVariant(false) << false;
        QTest::newRow("another item") << "parentId" << QVariant("p2") << false;
        // 4,102,444,800,000 ms is midnight UTC on 1 January 2100. With the next row, 5 ms after
        // the epoch, it tests the accepted time from both sides.
        QTest::newRow("a time in the year 2100") << "createdAtEpochMillis" << QVariant(qint64(4'102'444'800'000)) << false;
        QTest::newRow("a time in 1970") << "createdAtEpochMillis" << QVariant(qint64(5)) << false;
    }
    void aNewCommentCarriesTheCallersOwnRecord()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(bool, accepted);
        QVariantMap data = ownComment();
        if (!key.isEmpty())
            data.insert(key, value);
        const BackendCode outcome = refusal(client().set(DocumentPath::parse("posts/p1/comments/c9"), data));
        QCOMPARE(outcome, accepted ? BackendCode::Ok : BackendCode::PermissionDenied);
        // Looks in the store as well as at the code, so a write that reports a refusal but still
        // lands would fail.
        QCOMPARE(exists(p, "posts/p1/comments/c9"), accepted);
    }

    // Covers replacing the whole document and changing one field, since set and update are
    // separate ways to reach an existing comment.
    void anotherRidersCommentIsNeverOverwritten()
    {
        QCOMPARE(refusal(client().set(DocumentPath::parse("posts/p1/comments/theirs"), ownComment())),
                 BackendCode::PermissionDenied);
        QCOMPARE(refusal(client().update(DocumentPath::parse("posts/p1/comments/theirs"), {{"text", "x"}})),
                 BackendCode::PermissionDenied);
        // The write that follows is the one accepted for a signed-in rider; only the missing
        // sign-in makes it fail.
        p.auth->signOut();
        QCOMPARE(refusal(client().set(DocumentPath::parse("posts/p1/comments/c9"), ownComment())),
                 BackendCode::PermissionDenied);
    }

    // Deletes through the callable function instead of the database, so the function has to make
    // the ownership and role check itself.
    void theDeleteFunctionChecksTheCaller()
    {
        const QVariantMap request{{"collection", "posts"}, {"parentId", "p1"}, {"commentId", "theirs"}};
        QVERIFY_THROWS_EXCEPTION(BackendError, call("deleteComment", request));
        QVERIFY(exists(p, "posts/p1/comments/theirs"));
        awaitTask(p.database->set(DocumentPath("users", me), {{"username", "ria"}, {"role", "ADMIN"}}));
        call("deleteComment", request);
        QVERIFY(!exists(p, "posts/p1/comments/theirs"));
    }

    void theConfigHandsTheKeyToSignedInRidersOnly()
    {
        QCOMPARE(call("getCommentStickerConfig").toMap().value("giphyKey").toString(), gifs->apiKey());
        p.auth->signOut();
        QVERIFY_THROWS_EXCEPTION(BackendError, call("getCommentStickerConfig"));
    }

    // Follows one sticker from search to id, from id to URL and from URL to decoded frames, using
    // the running service throughout.
    void theLocalServiceServesItsStickersEndToEnd()
    {
        StickerLibraryRepository &library = StickerLibraryRepository::shared();
        const QList<LibrarySticker> trending = awaitTask(library.search("", 0));
        QCOMPARE(trending.size(), gifs->stickers().size());
        QVERIFY(trending.first().id.startsWith("giphy_"));
        QCOMPARE(awaitTask(library.search("helmet", 0)).size(), 1);
        // The second argument is an offset: skipping 6 leaves the total minus 6, so the service
        // must offer at least that many stickers.
        QCOMPARE(awaitTask(library.search("", 6)).size(), gifs->stickers().size() - 6);
        const QString url = awaitTask(library.media(trending.first().id));
        QCOMPARE(url, trending.first().imageUrl);

        StickerHTTPClient client(StickerHTTPClient::imageLimit);
        const std::optional<DecodedSticker> picture = StickerImage::decode(awaitTask(client.load(QUrl(url))));
        QVERIFY(picture);
        QVERIFY(picture->isAnimated());

        // A reader that waits on the main thread is answered too: the service does not need it.
        const BlockingHttpAnswer waited = blockingHttpGet(QUrl(url));
        QCOMPARE(waited.status, 200);
        QVERIFY(waited.body.startsWith("GIF89a"));
    }

    // A sticker must come back byte for byte as uploaded, so storing may not re-encode it. The two
    // readers, one asynchronous and one blocking, must get the same bytes.
    void ownStickersAreCheckedStoredAndListed()
    {
        StickerLibraryRepository &library = StickerLibraryRepository::shared();
        QVERIFY(awaitTask(library.own()).isEmpty());
        const LibrarySticker made = awaitTask(library.create(pngOf({512, 384})));
        QVERIFY(CommentSticker::fromId(made.id));
        QVERIFY(made.id.startsWith("own_"));
        QCOMPARE(awaitTask(library.own()), QList<LibrarySticker>{made});
        QCOMPARE(awaitTask(library.media(made.id)), made.imageUrl);
        StickerHTTPClient client(StickerHTTPClient::imageLimit);
        QCOMPARE(awaitTask(client.load(QUrl(made.imageUrl))), pngOf({512, 384}));
        const BlockingHttpAnswer waited = blockingHttpGet(QUrl(made.imageUrl));
        QCOMPARE(waited.status, 200);
        QCOMPARE(waited.body, pngOf({512, 384}));

        // One pixel over the accepted width of 512, with a harmless height, so the width alone
        // causes the refusal.
        QVERIFY_THROWS_EXCEPTION(BackendError, awaitTask(library.create(pngOf({513, 100}))));
        QVERIFY_THROWS_EXCEPTION(BackendError, awaitTask(library.create(QByteArray("no picture"))));
        // Calls the function directly because library.create takes raw image bytes and could not
        // pass on text that is invalid base64.
        QVERIFY_THROWS_EXCEPTION(BackendError, call("createCommentSticker", {{"imageBase64", "%%%"}}));
        // Another rider sees none of them.
        p.auth->signOut();
        signIn(p, "other@example.com");
        QVERIFY(awaitTask(library.own()).isEmpty());
    }

    // Decodes the image in the latest recorded createCommentSticker call; one must have been made,
    // as last() needs a non-empty list. Qt Test runs only slots returning void, so this helper is
    // not taken for a test.
    QByteArray lastStickerSent() const
    {
        return QByteArray::fromBase64(
            p.functions->callsTo("createCommentSticker").last().data.value("imageBase64").toString().toLatin1());
    }

    // Large photos shrink in proportion: 4000x3000 times 512/4000 gives 512x384. The 300x200 image
    // already fits and must not be enlarged.
    void thePickerMakesASmallPngFromALargePhoto()
    {
        auto photos = std::make_unique<FixturePhotoSource>(QByteArray());
        photos->setPhoto(QUrl("file:///large.jpg"), jpegOf({4000, 3000}));
        photos->setPhoto(QUrl("file:///small.png"), pngOf({300, 200}));
        PhotoPicker::current().setSource(std::move(photos));
        CommentStickerPicker picker;
        QSignalSpy picked(&picker, &CommentStickerPicker::picked);
        awaitTask(picker.create(QUrl("file:///large.jpg")), 30'000);
        QCOMPARE(picked.count(), 1);
        QCOMPARE(picked.first().at(1).toString(), QStringLiteral("Sticker"));
        QCOMPARE(QImage::fromData(lastStickerSent(), "PNG").size(), QSize(512, 384));

        awaitTask(picker.create(QUrl("file:///small.png")), 30'000);
        QCOMPARE(QImage::fromData(lastStickerSent(), "PNG").size(), QSize(300, 200));
    }

    void thePickerReadsAPickedFile()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("photo.png");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pngOf({40, 30}));
        file.close();
        CommentStickerPicker picker;
        QSignalSpy picked(&picker, &CommentStickerPicker::picked);
        // Nothing is returned to await here, so the test checks busy at once and then lets the
        // event loop run until the signal arrives.
        picker.createFromFile(QUrl::fromLocalFile(path));
        QVERIFY(picker.busy());
        QTRY_COMPARE_WITH_TIMEOUT(picked.count(), 1, 30'000);
        QCOMPARE(QImage::fromData(lastStickerSent(), "PNG").size(), QSize(40, 30));
        QVERIFY(!picker.busy());
    }

    void thePickerRefusesAnOversizedPhotoWithoutACall()
    {
        p.setLanguage("de");
        CommentStickerPicker picker;
        QByteArray photo = jpegOf({64, 64});
        // Pads the JPEG with zeros to 20,000,001 bytes, one more than the limit, while the picture
        // itself stays tiny and decodable.
        photo.append(QByteArray(20'000'001 - photo.size(), '\0'));
        PhotoPicker::current().setSource(std::make_unique<FixturePhotoSource>(photo));
        awaitTask(picker.create(QUrl("file:///photo.jpg")), 30'000);
        QVERIFY(p.functions->callsTo("createCommentSticker").isEmpty());
        QCOMPARE(picker.error(),
                 QStringLiteral("Senden fehlgeschlagen. Deine Auswahl bleibt erhalten. Bitte erneut versuchen."));
        QVERIFY(!picker.busy());

        // Exactly the limit is still read (a JPEG ignores what follows its end).
        photo.chop(1);
        PhotoPicker::current().setSource(std::make_unique<FixturePhotoSource>(photo));
        awaitTask(picker.create(QUrl("file:///photo.jpg")), 30'000);
        QCOMPARE(p.functions->callsTo("createCommentSticker").size(), 1);
        // The successful second attempt must also clear the error left by the first.
        QCOMPARE(picker.error(), QString());
    }

    void aSecondPhotoPickedWhileOneLoadsIsDropped()
    {
        auto photos = std::make_unique<FixturePhotoSource>(QByteArray());
        // The 500 ms delay runs on the test clock, so the first photo stays loading until the test
        // advances it, and the overlap does not depend on machine speed.
        photos->setPhoto(QUrl("file:///first.png"), pngOf({64, 48}), 500);
        photos->setPhoto(QUrl("file:///second.png"), pngOf({32, 32}));
        PhotoPicker::current().setSource(std::move(photos));
        CommentStickerPicker picker;
        QSignalSpy picked(&picker, &CommentStickerPicker::picked);
        TaskProbe<void> first(picker.create(QUrl("file:///first.png")));
        QVERIFY(picker.busy());
        TaskProbe<void> second(picker.create(QUrl("file:///second.png")));
        // A dropped request finishes immediately, without waiting for the first. The later checks
        // show that it also sent no call and emitted no signal.
        QVERIFY(second.isDone());
        p.clock->advance(500);
        QVERIFY(first.waitDone(30'000));
        QCOMPARE(picked.count(), 1);
        QCOMPARE(p.functions->callsTo("createCommentSticker").size(), 1);
        QCOMPARE(QImage::fromData(lastStickerSent(), "PNG").size(), QSize(64, 48));
    }

    void thePickerPagesAndDropsRequestsWhileBusy()
    {
        CommentStickerPicker picker;
        // Watches the model's signals and row changes during paging and reports any inconsistency
        // as a test failure.
        QAbstractItemModelTester tester(picker.rows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        picker.start();
        // A second request while the first runs is dropped, not queued.
        picker.load(false);
        QTRY_VERIFY(!picker.busy());
        QCOMPARE(picker.rows()->rowCount(), gifs->stickers().size());
        QVERIFY(!picker.canShowMore());
        picker.setOwn(true);
        // Switching lists empties the rows at once, before the reply arrives, so stickers of the
        // previous list never appear under the new one.
        QCOMPARE(picker.rows()->rowCount(), 0);
        QTRY_VERIFY(!picker.busy());
        QCOMPARE(picker.rows()->rowCount(), 0);
        // This rider has made no stickers; an empty list is a valid result and must not show an
        // error.
        QCOMPARE(picker.error(), QString());
    }
};

// The Q_OBJECT class is defined in a .cpp, so its generated moc code has to be included below for
// the program to link.
QUILLMERE_TEST_GUILESS_MAIN(LocalCommentFunctionsTest)
#include "LocalCommentFunctionsTest.moc"
