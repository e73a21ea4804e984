/*
 * Checks FeedRepository directly: uploading a short and creating a post, with what reaches the
 * server functions, the uploader, the database and the file store. An upload goes through caption
 * and length checks, then reserve, prepare and transfer. The uploader receives the finalize
 * payload of a success, while after a failure that follows the reservation the repository itself
 * reports succeeded = false. The tests read this path from the recorded calls, whose order and
 * content are the contract. Post tests look at the stored document and picture, and at what
 * remains of them after a failure.
 */
#include "FakeShortVideoUploader.h"
#include "FeedFixtures.h"
#include "StorageSeamPlatform.h"
#include "TestRunner.h"

#include "data/repository/FeedRepository.h"
#include "data/repository/FeedRepositoryError.h"
#include "data/upload/CaptionRules.h"

#include "backend/FileStorage.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalFileStorage.h"
#include "backend/local/LocalFunctions.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"

#include <QTest>

using namespace feedfixtures;

namespace {

// A complete set that the repository accepts; the bad cases are made by changing one entry of it.
// The expiry is a double, as numbers from JSON usually are, and reaches the uploader as the
// integer 1234.
QVariantMap goodCredentials()
{
    return {{"libraryId", "lib"},       {"videoId", "vid"},
            {"expirationTime", 1234.0}, {"signature", "sig"},
            {"videoUrl", "https://v/1"}, {"thumbnailUrl", "https://v/1.jpg"}};
}

// A file store whose download addresses cannot be fetched: the picture is stored, then the step
// after it fails.
class NoAddressStorage final : public FileStorage
{
public:
    // Takes over the real store and passes puts and deletions on to it, so a stored picture really
    // exists and can really be removed. The list belongs to the caller and must outlive the
    // uploads that write to it.
    NoAddressStorage(std::unique_ptr<FileStorage> inner, QStringList *stored)
        : m_inner(std::move(inner)), m_stored(stored)
    {
    }

    QCoro::Task<StorageMetadata> putData(QString path, QByteArray data, QString contentType) override
    {
        // Noted before the path is moved into the inner call, after which it may be empty.
        m_stored->append(path);
        return m_inner->putData(std::move(path), std::move(data), std::move(contentType));
    }
    QCoro::Task<QUrl> downloadUrl(QString) override
    {
        throw BackendError(ErrorDomain::storage, BackendCode::Unavailable, QStringLiteral("no address"));
        // Not reached, but the co_return makes this function a coroutine. Without it the exception
        // would leave the call itself instead of being delivered through the task when it is
        // awaited.
        co_return QUrl();
    }
    QCoro::Task<> deleteObject(QString path) override { return m_inner->deleteObject(std::move(path)); }

private:
    std::unique_ptr<FileStorage> m_inner;
    QStringList *m_stored;
};

// The domain and code of a FeedDomainError thrown by `task`, or ("", 0) for any other outcome.
template<typename T>
std::pair<QString, int> domainFailure(QCoro::Task<T> task)
{
    // The catch-all turns success and foreign exceptions into the same pair. Callers compare with
    // a non-zero code, so either outcome fails their check instead of ending the test with an
    // uncaught exception.
    try {
        awaitTask(std::move(task));
    } catch (const FeedDomainError &error) {
        return {error.domain(), error.code()};
    } catch (...) {
    }
    return {QString(), 0};
}

} // namespace

class FeedUploadTest : public QObject
{
    Q_OBJECT

    TestPlatform p;
    // Built with the test object, before init() installs a platform, and used by all tests. It
    // therefore has to work with the platform that is current when a method is called, including
    // the one that a test swaps in.
    FeedRepository repo;
    FakeShortVideoUploader *uploader = nullptr;
    QString me;

    // Sets all three upload functions, with `answer` as the reply of the preparation. A test may
    // call it again after init() to replace the good credentials; the reply is captured by value,
    // so the caller's variable may go.
    void answerCredentials(const QVariant &answer)
    {
        p.functions->setHandler("reserveShortUpload",
                                LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) { return QVariant(); }));
        p.functions->setHandler("finalizeShortUpload",
                                LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) { return QVariant(); }));
        p.functions->setHandler("prepareBunnyShortUpload",
                                LocalFunctions::PlainHandler([answer](const QVariantMap &, const CallContext &) { return answer; }));
    }

    QCoro::Task<ShortVideo> upload(const QString &caption, qint64 seconds = 30, qint64 limit = 120)
    {
        return repo.uploadShort("S1", rider(me), VehicleCategory::moped, caption, "/tmp/movie.mp4", seconds, limit);
    }

    // The names in the order the calls were made, with failed calls included, so a test can check
    // which step came last.
    QStringList callNames() const
    {
        QStringList names;
        for (const RecordedCall &call : p.functions->calls())
            names.append(call.name);
        return names;
    }

private Q_SLOTS:
    void init()
    {
        p = TestPlatform::install();
        // A fixed wall time makes createdAtEpochMillis of a new short predictable.
        p.clock->setWallTime(1'700'000'000'000);
        auto fake = std::make_unique<FakeShortVideoUploader>();
        uploader = fake.get();
        Platform::current().shared<ShortVideoUploaders>().install(std::move(fake));
        me = signIn(p);
        answerCredentials(goodCredentials());
    }
    void cleanup() { Platform::uninstall(); }

    void captionsAreCheckedBeforeAnyCall_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("code"); // 0: accepted
        QTest::addColumn<QStringList>("tags");

        // The letter e followed by a combining accent: two UTF-16 units that a reader sees as one
        // character. Repeated 80 times it has 160 units and is still accepted, so the limit counts
        // visible characters.
        const QString accent = QStringLiteral("e\u0301");
        QTest::newRow("blank") << " \n\t " << 1 << QStringList();
        QTest::newRow("80") << QString(80, 'x') << 0 << QStringList();
        // 83 units with the padding, but 80 once trimmed: surrounding blanks do not count towards
        // the limit.
        QTest::newRow("80 padded") << "  " + QString(80, 'x') + "\n" << 0 << QStringList();
        QTest::newRow("81") << QString(81, 'x') << 2 << QStringList();
        QTest::newRow("80 combined accents") << accent.repeated(80) << 0 << QStringList();
        QTest::newRow("one tag three ways") << "Tour #Moped #moped #MOPED" << 0 << QStringList{"#moped"};
        // The number of tags is checked before duplicates are merged, so four times #a is refused
        // with code 3, while the three spellings of #moped above pass and become one tag.
        QTest::newRow("four of one tag") << "#a #a #a #a" << 3 << QStringList();
        QTest::newRow("other scripts") << "Fahrt #straße_2 #Ölwechsel" << 0 << QStringList{"#straße_2", "#ölwechsel"};
        QTest::newRow("no tags") << "# space #-hyphen" << 0 << QStringList();
        QTest::newRow("sorted") << "#zeta #alpha" << 0 << QStringList{"#alpha", "#zeta"};
    }

    void captionsAreCheckedBeforeAnyCall()
    {
        QFETCH(QString, caption);
        QFETCH(int, code);
        QFETCH(QStringList, tags);
        // Codes 1 to 3 stand for a blank caption, one that is too long and one with too many tags.
        // A refused caption must cost no server call, not even the reservation.
        if (code != 0) {
            QCOMPARE(domainFailure(upload(caption)), std::make_pair(QStringLiteral("QuillMereUpload"), code));
            QVERIFY(p.functions->calls().isEmpty());
            return;
        }
        // The rule is asked directly first and then through an upload, so the tags on the short
        // have to be the ones the rule returns.
        QCOMPARE(CaptionRules::checkedHashtags(caption), tags);
        const ShortVideo video = awaitTask(upload(caption));
        QCOMPARE(video.hashtags, tags);
        QCOMPARE(video.caption, caption); // stored as written, untrimmed
    }

    void theLengthLimitIsInclusive()
    {
        QVERIFY_THROWS_EXCEPTION(FeedRepositoryError, awaitTask(upload("Fahrt", 121, 120)));
        QVERIFY(p.functions->calls().isEmpty());
        // Runs the refused upload again because the macro above does not hand out the exception,
        // and the message with both numbers is to be compared as well.
        try {
            awaitTask(upload("Fahrt", 121, 120));
        } catch (const FeedRepositoryError &error) {
            QCOMPARE(error.description(), QStringLiteral("Video ist zu lang: 121s (Limit 120s)."));
        }
        awaitTask(upload("Fahrt", 120, 120));
    }

    void aSuccessfulUploadFinalisesTheReadyRecord()
    {
        User author = rider(me);
        author.isVerified = true;
        TaskProbe<ShortVideo> probe(repo.uploadShort("S1", author, VehicleCategory::moped, " Tour #Moped ",
                                                     "/tmp/movie.mp4", 42, 120));
        QVERIFY(probe.waitDone());
        const ShortVideo returned = probe.value();
        QCOMPARE(returned.processingStatus, ProcessingStatus::processing);
        // No finalize call appears after a success. The repository hands the payload to the
        // uploader, and this fake just records it.
        QCOMPARE(callNames(), (QStringList{"reserveShortUpload", "prepareBunnyShortUpload"}));
        QCOMPARE(p.functions->calls().at(0).data, (QVariantMap{{"shortId", "S1"}, {"platform", "ios"}}));
        QCOMPARE(p.functions->calls().at(1).data, (QVariantMap{{"shortId", "S1"}, {"caption", " Tour #Moped "}}));

        QCOMPARE(uploader->uploads.size(), 1);
        const auto &sent = uploader->uploads.first();
        QCOMPARE(sent.filePath, QStringLiteral("/tmp/movie.mp4"));
        QCOMPARE(sent.title, QStringLiteral(" Tour #Moped "));
        QCOMPARE(sent.credentials, (BunnyUploadCredentials{"lib", "vid", 1234, "sig", "https://v/1", "https://v/1.jpg"}));
        QCOMPARE(sent.finalizePayload.value("shortId"), QVariant("S1"));
        QCOMPARE(sent.finalizePayload.value("succeeded"), QVariant(true));
        // Reads the payload back as a document. It already says ready, because it describes the
        // short as it is to be published, whereas the caller is given the same short marked as
        // processing.
        const ShortVideo finished = ShortVideo::fromDocument("S1", sent.finalizePayload.value("shortData").toMap());
        QCOMPARE(finished.processingStatus, ProcessingStatus::ready);
        QCOMPARE(finished.bunnyLibraryId, std::optional<QString>("lib"));
        QCOMPARE(finished.authorIsVerified, true);
        QCOMPARE(finished.durationSeconds, qint64(42));
        QCOMPARE(finished.createdAtEpochMillis, qint64(1'700'000'000'000));
        // With the status set back, both must be equal in every compared field, so the two
        // versions cannot drift apart unnoticed.
        ShortVideo expected = finished;
        expected.processingStatus = ProcessingStatus::processing;
        QCOMPARE(returned, expected);
    }

    void badCredentialsAreReportedAsFailed_data()
    {
        QTest::addColumn<QVariant>("answer");
        QVariantMap noThumbnail = goodCredentials();
        noThumbnail.remove("thumbnailUrl");
        // Types are checked strictly: "1234" could be converted to a number and 5 to a string, but
        // both are refused like a missing entry.
        QVariantMap textExpiry = goodCredentials();
        textExpiry.insert("expirationTime", "1234");
        QVariantMap numericId = goodCredentials();
        numericId.insert("videoId", 5);
        QTest::newRow("no thumbnail") << QVariant(noThumbnail);
        QTest::newRow("expiry as text") << QVariant(textExpiry);
        QTest::newRow("numeric video id") << QVariant(numericId);
        QTest::newRow("no map") << QVariant(QStringLiteral("ok"));
    }

    void badCredentialsAreReportedAsFailed()
    {
        QFETCH(QVariant, answer);
        answerCredentials(answer);
        QCOMPARE(domainFailure(upload("Fahrt")), std::make_pair(QStringLiteral("BunnyUpload"), 5));
        QCOMPARE(callNames().last(), QStringLiteral("finalizeShortUpload"));
        // The reservation already exists when the credentials turn out bad, so it is closed with
        // succeeded = false. The transfer is not started.
        QCOMPARE(p.functions->calls().last().data, (QVariantMap{{"shortId", "S1"}, {"succeeded", false}}));
        QVERIFY(uploader->uploads.isEmpty());
    }

    void theFirstFailureIsThrownEvenWhenTheReportFails()
    {
        p.functions->setHandler("prepareBunnyShortUpload",
                                LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) -> QVariant {
                                    throw BackendError(ErrorDomain::functions, BackendCode::Internal, "prepare broke");
                                }));
        // The report of the failure fails too. Its error must not replace the first one, which
        // tells the caller what really went wrong.
        p.functions->setHandler("finalizeShortUpload",
                                LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) -> QVariant {
                                    throw BackendError(ErrorDomain::functions, BackendCode::Unavailable, "report broke");
                                }));
        try {
            awaitTask(upload("Fahrt"));
            QFAIL("the upload succeeded");
        } catch (const BackendError &error) {
            QCOMPARE(error.message(), QStringLiteral("prepare broke"));
        }
        QCOMPARE(callNames().last(), QStringLiteral("finalizeShortUpload"));
    }

    void aFailedReservationReportsNothing()
    {
        // Hits the first call, the reservation. Nothing has been reserved then, so there is
        // nothing to report as failed, and the call list ends there.
        p.functions->failNext(BackendCode::AlreadyExists);
        QVERIFY_THROWS_EXCEPTION(BackendError, awaitTask(upload("Fahrt")));
        QCOMPARE(callNames(), QStringList{"reserveShortUpload"});
    }

    void aFailedTransferIsReportedAndThrown()
    {
        uploader->failWith = BackendError(ErrorDomain::functions, BackendCode::Unavailable, "host gone");
        QVERIFY_THROWS_EXCEPTION(BackendError, awaitTask(upload("Fahrt")));
        QCOMPARE(p.functions->calls().last().data, (QVariantMap{{"shortId", "S1"}, {"succeeded", false}}));
    }

    void withoutAnUploaderTheHostRefuses()
    {
        // An empty slot is a valid state in which uploads are refused with code 2. The refusal
        // comes after the reservation, so it is reported like other failures.
        Platform::current().shared<ShortVideoUploaders>().install(nullptr);
        QCOMPARE(domainFailure(upload("Fahrt")), std::make_pair(QStringLiteral("BunnyUpload"), 2));
        QCOMPARE(callNames().last(), QStringLiteral("finalizeShortUpload"));
    }

    void aTextPostWritesOneDocument()
    {
        const Post post = awaitTask(repo.createPost(rider(me), VehicleCategory::eBike, PostType::text, "Hallo"));
        QVERIFY(!post.id.isEmpty());
        QCOMPARE(post.id, post.id.toUpper());
        // Reads the stored document back and compares it with the returned post, so neither may
        // hold a field value the other lacks.
        QCOMPARE(Post::fromDocument(post.id, stored(p, "posts/" + post.id)), post);
        QVERIFY(!post.imageUrl);
        QVERIFY(!p.storage->data("posts/" + post.id + "/image.jpg"));

        // An image post without bytes is written like a text post.
        const Post bare = awaitTask(repo.createPost(rider(me), VehicleCategory::eBike, PostType::image, "", {}));
        QVERIFY(!bare.imageUrl);
    }

    void anImagePostStoresItsPicture()
    {
        const Post post = awaitTask(
            repo.createPost(rider(me), VehicleCategory::eBike, PostType::image, "Blick", QByteArray("jpegbytes")));
        QVERIFY(post.imageUrl);
        QCOMPARE(stored(p, "posts/" + post.id).value("imageUrl"), QVariant(*post.imageUrl));
        QCOMPARE(p.storage->metadata("posts/" + post.id + "/image.jpg")->contentType, QStringLiteral("image/jpeg"));
        QCOMPARE(p.storage->dataForAddress(QUrl(*post.imageUrl)), std::optional<QByteArray>("jpegbytes"));
    }

    void aFailedPictureLeavesNoPost()
    {
        // The first storage call fails, before a picture exists. The document must not be written
        // either, or readers would see a post that lacks its image.
        p.storage->failNext(BackendCode::Unavailable);
        QVERIFY_THROWS_EXCEPTION(BackendError, awaitTask(repo.createPost(rider(me), VehicleCategory::eBike,
                                                                         PostType::image, "x", QByteArray("jpeg"))));
        QVERIFY(awaitTask(p.database->getDocuments(Query(CollectionPath("posts")))).isEmpty());
    }

    void aPictureStoredBeforeTheFailureGoesWithThePost()
    {
        // The store can be wrapped just while a platform is being installed, so the one from
        // init() is taken down and replaced. cleanup() later uninstalls the new one.
        Platform::uninstall();
        QStringList stored;
        p = installWithWrappedStorage([&](std::unique_ptr<FileStorage> inner) {
            return std::make_unique<NoAddressStorage>(std::move(inner), &stored);
        });
        // This local hides the fixture function of the same name, which is why the call below
        // spells out feedfixtures::rider.
        const QString rider = signIn(p, "second@example.com");
        try {
            awaitTask(repo.createPost(feedfixtures::rider(rider), VehicleCategory::eBike, PostType::image, "x",
                                      QByteArray("jpeg")));
            QFAIL("the post was created");
        } catch (const BackendError &error) {
            QCOMPARE(error.message(), QStringLiteral("no address"));
        }
        QVERIFY(awaitTask(p.database->getDocuments(Query(CollectionPath("posts")))).isEmpty());
        // One picture did reach the store before the address failed. It must be gone again,
        // otherwise a file would stay behind that no post refers to.
        QCOMPARE(stored.size(), 1);
        QVERIFY(!p.storage->data(stored.first()));
    }
};

QUILLMERE_TEST_GUILESS_MAIN(FeedUploadTest)
#include "FeedUploadTest.moc"
