/*
 * Checks how posts and short videos are read from document maps, written back, wrapped as feed
 * items, sorted and tracked during an upload. The lenient-reading tables send a raw map through
 * fromDocument and asFirestoreData and compare the written field, so one pass covers both the
 * reading and the stored form. Each test runs between init, which installs a test platform, and
 * cleanup, which uninstalls it. The tests that use the settings or the shared upload status reach
 * them through Platform::current(), which makes that order necessary.
 */
#include "data/records/FeedItem.h"
#include "data/records/VideoUploadStatus.h"
#include "TestRunner.h"

#include "Platform.h"
#include "backend/FieldValue.h"
#include "device/Settings.h"
#include "media/LoopbackVideoAddress.h"
#include "testing/TestPlatform.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>

namespace {

// Fills most fields with values that differ from the defaults, so a key lost in a round trip shows
// up as a difference. The like count is 3 while only two uids are listed: the count is a field of
// its own and is not derived from the list.
Post samplePost()
{
    Post post;
    post.id = QStringLiteral("p1");
    post.authorUid = QStringLiteral("u1");
    post.authorUsername = QStringLiteral("ria");
    post.authorIsVerified = true;
    post.vehicleCategory = VehicleCategory::simson;
    post.type = PostType::image;
    post.text = QStringLiteral("Ausfahrt");
    post.imageUrl = QStringLiteral("https://files.example/p1.jpg");
    post.likeCount = 3;
    post.commentCount = 2;
    post.likedUids = {QStringLiteral("u2"), QStringLiteral("u3")};
    // The last three digits are not zero, so a round trip that kept only whole seconds would fail
    // the comparison.
    post.createdAtEpochMillis = 1'700'000'000'123;
    post.isSpotlight = true;
    return post;
}

// Leaves thumbnailUrl unset on purpose: the round-trip test expects it to be written as a null
// value under its key.
ShortVideo sampleVideo()
{
    ShortVideo video;
    video.id = QStringLiteral("s1");
    video.authorUid = QStringLiteral("u1");
    video.authorUsername = QStringLiteral("ria");
    video.vehicleCategory = VehicleCategory::eBike;
    video.videoUrl = QStringLiteral("https://video.example/s1.m3u8");
    video.bunnyVideoId = QStringLiteral("v-1");
    video.caption = QStringLiteral("Ride #moped");
    video.hashtags = {QStringLiteral("#moped")};
    video.durationSeconds = 42;
    video.viewCount = 9;
    video.createdAtEpochMillis = 1'700'000'000'000;
    // Differs from the default "ready", so a status that is not written or not read back makes the
    // round trip fail.
    video.processingStatus = ProcessingStatus::processing;
    return video;
}

} // namespace

class PostAndVideoRecordsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init and cleanup around every data row, not just around every slot. The
    // address table relies on it: a row without an origin must not meet the origin stored by the
    // row before it.
    void init() { TestPlatform::install(); }
    void cleanup() { Platform::uninstall(); }

    void anEmptyPostDocumentGivesTheDefaults()
    {
        const Post post = Post::fromDocument(QStringLiteral("p9"), {});
        // Comparing with a default-built record ties the reader's fallbacks to the member
        // defaults. The explicit checks below pin some of the values themselves, so changing both
        // sides together is still noticed.
        Post expected;
        expected.id = QStringLiteral("p9");
        QCOMPARE(post, expected);
        QCOMPARE(post.vehicleCategory, VehicleCategory::eScooter);
        QCOMPARE(post.type, PostType::text);
        QVERIFY(!post.authorAvatarUrl && !post.imageUrl);
    }

    // Qt Test pairs this table with the slot of the same name without the _data suffix, so both
    // must be renamed together. The expected column holds what is written back, not the value in
    // the record.
    void postFieldsReadLeniently_data()
    {
        QTest::addColumn<QVariantMap>("data");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");

        // Type names match in exact case only; whatever is not exactly IMAGE, even the
        // known-looking VIDEO in the next row, falls back to TEXT.
        QTest::newRow("lower-case image is text") << QVariantMap{{"type", "image"}} << "type" << QVariant("TEXT");
        QTest::newRow("video type is text") << QVariantMap{{"type", "VIDEO"}} << "type" << QVariant("TEXT");
        QTest::newRow("exact IMAGE") << QVariantMap{{"type", "IMAGE"}} << "type" << QVariant("IMAGE");
        QTest::newRow("lower-case category") << QVariantMap{{"vehicleCategory", "moped"}} << "vehicleCategory"
                                             << QVariant("E_SCOOTER");
        // A number is not taken as an index into the categories; like an unknown name it gives the
        // default category.
        QTest::newRow("numeric category") << QVariantMap{{"vehicleCategory", 2}} << "vehicleCategory" << QVariant("E_SCOOTER");
        // Text is not parsed as a number. QVariant's own conversion would turn "5" into 5, so the
        // reader has to look at the type of the value before it converts.
        QTest::newRow("text count") << QVariantMap{{"likeCount", "5"}} << "likeCount" << QVariant(qint64(0));
        QTest::newRow("fraction is cut") << QVariantMap{{"likeCount", 5.9}} << "likeCount" << QVariant(qint64(5));
        // Casting NaN to an integer is undefined in C++, so it has to be caught before the cast;
        // the agreed result is 0.
        QTest::newRow("NaN count") << QVariantMap{{"commentCount", std::nan("")}} << "commentCount" << QVariant(qint64(0));
        // The largest qint64 is about 9.2e18. A value beyond it gives 0 and is not clamped to the
        // limit.
        QTest::newRow("huge time") << QVariantMap{{"createdAtEpochMillis", 1e300}} << "createdAtEpochMillis"
                                   << QVariant(qint64(0));
        // One element of the wrong type discards the whole list: "a", 1, "b" reads as an empty
        // list, not as "a" and "b".
        QTest::newRow("one number among uids") << QVariantMap{{"likedUids", QVariantList{"a", 1, "b"}}} << "likedUids"
                                               << QVariant(QVariantList{});
        QTest::newRow("null avatar") << QVariantMap{{"authorAvatarUrl", nullValue()}} << "authorAvatarUrl" << nullValue();
        // Only a real boolean counts as a flag; QVariant's own toBool would turn the 1 into true.
        QTest::newRow("number as flag is false") << QVariantMap{{"isSpotlight", 1}} << "isSpotlight" << QVariant(false);
    }

    void postFieldsReadLeniently()
    {
        QFETCH(QVariantMap, data);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        // The field is looked up by its key in the written map, which lets one body serve every
        // row, whatever the type of the field.
        const QVariantMap written = Post::fromDocument(QStringLiteral("p"), data).asFirestoreData();
        QCOMPARE(written.value(field), expected);
    }

    void aPostRoundTripsWithItsFourteenKeys()
    {
        Post post = samplePost();
        post.authorAvatarUrl.reset();
        // The report count is readable state that the writer leaves out. A value other than 0 is
        // needed here, because with the default the test could not tell a dropped count from a
        // kept one.
        post.openReportCount = 4;
        const QVariantMap data = post.asFirestoreData();
        // A newly stored field changes this number, so the writer, the reader and this test have
        // to change together.
        QCOMPARE(data.size(), 14);
        QVERIFY(!data.contains(QStringLiteral("id")));
        QVERIFY(!data.contains(QStringLiteral("openReportCount")));
        QCOMPARE(data.value(QStringLiteral("authorAvatarUrl")), nullValue());

        Post readBack = Post::fromDocument(QStringLiteral("p1"), data);
        QCOMPARE(readBack.openReportCount, qint64(0));
        // Reading gives 0 because the key was never written; the 4 is put back by hand so that the
        // comparison below judges just the stored fields.
        readBack.openReportCount = 4;
        QCOMPARE(readBack, post);

        // The id is the document's, not a key of the data.
        QVariantMap withId = data;
        withId.insert(QStringLiteral("id"), QStringLiteral("other"));
        QCOMPARE(Post::fromDocument(QStringLiteral("p1"), withId).id, QStringLiteral("p1"));
    }

    void anEmptyVideoDocumentGivesTheDefaults()
    {
        const ShortVideo video = ShortVideo::fromDocument(QStringLiteral("s9"), {});
        ShortVideo expected;
        expected.id = QStringLiteral("s9");
        QCOMPARE(video, expected);
        // A document without a status counts as ready, so ready must remain the fallback for
        // documents that lack the key.
        QCOMPARE(video.processingStatus, QStringLiteral("ready"));
        QCOMPARE(video.vehicleCategory, VehicleCategory::eScooter);
    }

    void videoFieldsReadLeniently_data()
    {
        QTest::addColumn<QVariantMap>("data");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");

        QTest::newRow("E_BIKE") << QVariantMap{{"vehicleCategory", "E_BIKE"}} << "vehicleCategory" << QVariant("E_BIKE");
        QTest::newRow("unknown category") << QVariantMap{{"vehicleCategory", "BICYCLE"}} << "vehicleCategory"
                                          << QVariant("E_SCOOTER");
        QTest::newRow("fractional likes") << QVariantMap{{"likeCount", 12.9}} << "likeCount" << QVariant(qint64(12));
        // Cutting goes toward zero: -3.7 becomes -3, where rounding down would give -4. Negative
        // counts are kept and not raised to 0.
        QTest::newRow("negative fraction toward zero") << QVariantMap{{"viewCount", -3.7}} << "viewCount"
                                                       << QVariant(qint64(-3));
        QTest::newRow("text likes") << QVariantMap{{"likeCount", "12"}} << "likeCount" << QVariant(qint64(0));
        QTest::newRow("number among tags") << QVariantMap{{"hashtags", QVariantList{"#a", 3}}} << "hashtags"
                                           << QVariant(QVariantList{});
        // Unlike the category, the status is open text: an unknown word such as "queued" survives
        // reading and writing, and a value that is not text falls back to ready.
        QTest::newRow("unknown status kept") << QVariantMap{{"processingStatus", "queued"}} << "processingStatus"
                                             << QVariant("queued");
        QTest::newRow("numeric status is ready") << QVariantMap{{"processingStatus", 3}} << "processingStatus"
                                                 << QVariant("ready");
        // Empty text is a value of its own and must not turn into null, which stands for an
        // address that is not set.
        QTest::newRow("empty thumbnail stays") << QVariantMap{{"thumbnailUrl", ""}} << "thumbnailUrl" << QVariant("");
        QTest::newRow("null avatar") << QVariantMap{{"authorAvatarUrl", nullValue()}} << "authorAvatarUrl" << nullValue();
    }

    void videoFieldsReadLeniently()
    {
        QFETCH(QVariantMap, data);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        const QVariantMap written = ShortVideo::fromDocument(QStringLiteral("s"), data).asFirestoreData();
        QCOMPARE(written.value(field), expected);
    }

    void aVideoRoundTripsWithItsTwentyTwoEntries()
    {
        const ShortVideo video = sampleVideo();
        const QVariantMap data = video.asFirestoreData();
        // The id is among these entries, whereas a post leaves its id out of its data; the two
        // writers are not interchangeable here.
        QCOMPARE(data.size(), 22);
        QCOMPARE(data.value(QStringLiteral("id")), QVariant(QStringLiteral("s1")));
        QCOMPARE(data.value(QStringLiteral("thumbnailUrl")), nullValue());
        QCOMPARE(data.value(QStringLiteral("vehicleCategory")), QVariant(QStringLiteral("E_BIKE")));
        QCOMPARE(ShortVideo::fromDocument(QStringLiteral("s1"), data), video);

        // Guards the comparison above: if equality ignored the counts, a like count lost in the
        // round trip would go unnoticed.
        ShortVideo moreLikes = video;
        moreLikes.likeCount += 1;
        QVERIFY(!(moreLikes == video));
    }

    // The embedded video host may listen on another port than at the last run; its stored
    // addresses are read with the current one, and nothing else is touched.
    void storedAddressesOfTheEmbeddedHostFollowItsPort_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QString>("read");
        // Most rows reuse this address. With the origin on port 41234, port 40000 is replaced and
        // /play/S1/video.mp4 stays as it is.
        const QString movie = QStringLiteral("http://127.0.0.1:40000/play/S1/video.mp4");
        QTest::newRow("the host moved") << movie << "http://127.0.0.1:41234" << "http://127.0.0.1:41234/play/S1/video.mp4";
        QTest::newRow("its picture too") << "http://127.0.0.1:40000/play/S1/thumbnail.jpg" << "http://127.0.0.1:41234"
                                         << "http://127.0.0.1:41234/play/S1/thumbnail.jpg";
        QTest::newRow("the same port") << movie << "http://127.0.0.1:40000" << movie;
        QTest::newRow("no host this run") << movie << "" << movie;
        // An origin that is not on the loopback address means that the uploads go elsewhere, so a
        // stored loopback address is left alone.
        QTest::newRow("a remote upload host") << movie << "https://video.example.com" << movie;
        QTest::newRow("a remote address") << "https://cdn.example.com/play/S1/video.mp4" << "http://127.0.0.1:41234"
                                          << "https://cdn.example.com/play/S1/video.mp4";
        // The loopback host alone is not enough: the path must also lie under /play/ for the port
        // to be replaced.
        QTest::newRow("another loopback path") << "http://127.0.0.1:40000/media/x.gif" << "http://127.0.0.1:41234"
                                               << "http://127.0.0.1:40000/media/x.gif";
        QTest::newRow("another loopback name") << "http://localhost:40000/play/S1/video.mp4" << "http://127.0.0.1:41234"
                                               << "http://localhost:40000/play/S1/video.mp4";
        QTest::newRow("a user part") << "http://a@127.0.0.1:40000/play/S1/video.mp4" << "http://127.0.0.1:41234"
                                     << "http://a@127.0.0.1:40000/play/S1/video.mp4";
        // The origin has to be bare, with scheme, host and port only; one that carries a path is
        // not used for rewriting.
        QTest::newRow("an origin with a path") << movie << "http://127.0.0.1:41234/x" << movie;
    }

    void storedAddressesOfTheEmbeddedHostFollowItsPort()
    {
        QFETCH(QString, stored);
        QFETCH(QString, origin);
        QFETCH(QString, read);
        // For an empty origin the key stays unset, which is the state of a run without an embedded
        // host.
        if (!origin.isEmpty())
            Platform::current().settings().setValue(LoopbackVideoAddress::originKey, origin);
        // The same address goes into both fields, so each row proves the rule for the movie and
        // for the picture.
        const ShortVideo video = ShortVideo::fromDocument(
            QStringLiteral("S1"), {{QStringLiteral("videoUrl"), stored}, {QStringLiteral("thumbnailUrl"), stored}});
        QCOMPARE(video.videoUrl, read);
        QCOMPARE(video.thumbnailUrl, std::optional(read));
    }

    void feedItemsReadTheirRecord()
    {
        const FeedItem video = FeedItem::video(sampleVideo());
        const FeedItem post = FeedItem::post(samplePost());
        QCOMPARE(video.collection(), QStringLiteral("shorts"));
        QCOMPARE(post.collection(), QStringLiteral("posts"));
        QCOMPARE(video.documentPath(), QStringLiteral("shorts/s1"));
        QCOMPARE(post.documentPath(), QStringLiteral("posts/p1"));
        QCOMPARE(post.likeCount(), qint64(3));
        QCOMPARE(post.vehicleCategory(), VehicleCategory::simson);
        QVERIFY(video.asVideo() && !video.asPost());
        QVERIFY(post.isLiked(QStringLiteral("u2")));
        // Uids are compared with regard to case, so "U2" is not the listed "u2".
        QVERIFY(!post.isLiked(QStringLiteral("U2")));
        QVERIFY(!post.isLiked(QString()));

        // An empty uid gets no special treatment: it counts as liked exactly when the list
        // contains an empty entry. Code that asks for nobody in particular has to consider this
        // itself.
        Post withEmptyUid = samplePost();
        withEmptyUid.likedUids.append(QString());
        QVERIFY(FeedItem::post(withEmptyUid).isLiked(QString()));
    }

    void aVideoAndAPostAreNeverEqual()
    {
        // Both records carry the same id and otherwise defaults, so only the kind of record can
        // tell the two items apart.
        ShortVideo video;
        video.id = QStringLiteral("same");
        Post post;
        post.id = QStringLiteral("same");
        QVERIFY(!(FeedItem::video(video) == FeedItem::post(post)));
        QVERIFY(FeedItem::video(video) == FeedItem::video(video));
    }

    void copiesChangeOnlyTheirField()
    {
        const FeedItem item = FeedItem::post(samplePost());
        // The count and the list are replaced together and not checked against each other: 7 likes
        // with a single uid is accepted. The source item keeps its own values, since the
        // with-methods return copies.
        const FeedItem liked = item.withLikes(7, {QStringLiteral("x")});
        QCOMPARE(liked.likeCount(), qint64(7));
        QCOMPARE(liked.likedUids(), QStringList{QStringLiteral("x")});
        QCOMPARE(liked.commentCount(), item.commentCount());
        QCOMPARE(item.withHiddenByModerator(true).isHiddenByModerator(), true);
        QCOMPARE(item.withCommentCount(0).commentCount(), qint64(0));
    }

    void newestFirstKeepsTiesInOrder()
    {
        ShortVideo a = sampleVideo();
        a.createdAtEpochMillis = 5;
        Post b = samplePost();
        b.createdAtEpochMillis = 5;
        ShortVideo c = sampleVideo();
        c.id = QStringLiteral("s2");
        c.createdAtEpochMillis = 9;
        // The times are 5, 5 and 9, so the result is c, a, b. The video a stays ahead of the post
        // b only if the sort is stable.
        QList<FeedItem> items{FeedItem::video(a), FeedItem::post(b), FeedItem::video(c)};
        sortNewestFirst(items);
        QCOMPARE(items.at(0).id(), QStringLiteral("s2"));
        QVERIFY(items.at(1).isVideo());
        QVERIFY(items.at(2).isPost());
    }

    void theUploadStatusListHoldsOneRecordPerId()
    {
        auto &status = Platform::current().shared<VideoUploadStatus>();
        QSignalSpy changes(&status, &VideoUploadStatus::videosChanged);
        auto record = [](const QString &id, const QString &state) {
            ShortVideo video;
            video.id = id;
            video.processingStatus = state;
            return video;
        };
        // New records go to the front: after three updates the order is c, b, a. Updating a again
        // takes it out and puts it first, which gives a, c, b. That makes three single
        // announcements and one pair, five in all.
        status.update(record("a", ProcessingStatus::preparing));
        status.update(record("b", ProcessingStatus::preparing));
        status.update(record("c", ProcessingStatus::preparing));
        status.update(record("a", ProcessingStatus::uploading));
        QCOMPARE(status.videos().size(), 3);
        QCOMPARE(status.videos().at(0).id, QStringLiteral("a"));
        QCOMPARE(status.videos().at(0).processingStatus, ProcessingStatus::uploading);
        QCOMPARE(status.videos().at(1).id, QStringLiteral("c"));
        // Removal first, insertion second: two announcements.
        QCOMPARE(changes.count(), 5);

        // Hands in two records with one id. After the update a single record is left, so a
        // duplicate cannot outlive the next change of its id.
        status.setVideos({record("d", "x"), record("d", "y")});
        status.update(record("d", ProcessingStatus::failed));
        QCOMPARE(status.videos().size(), 1);

        // The count is taken afresh because the steps above announced changes too; removing an
        // unknown id must stay silent.
        const int before = int(changes.count());
        status.remove(QStringLiteral("missing"));
        QCOMPARE(changes.count(), before);
        QCOMPARE(status.videoData().first().toMap().value("processingStatus"), QVariant("failed"));
    }
};

// The test class is declared in a .cpp file, so its generated meta-object code has to be included
// after the class; Qt Test finds the slots through it.
QUILLMERE_TEST_GUILESS_MAIN(PostAndVideoRecordsTest)
#include "PostAndVideoRecordsTest.moc"
