/*
 * These tests hand the photo picker a fixture's bytes or a file on disk and check the picture that
 * comes back, or the reason it was refused. Helpers encode small one-coloured images in memory, so
 * no picture files are needed beside the test. A test sets a source on the current picker, starts
 * a load, and then either awaits the image or holds the task in a probe; outcomeOf turns a probe's
 * result or exception into something a data row can be compared with. Timed sources run on the
 * test platform's clock, while the waits for worker threads run in real time.
 */
#include "TestRunner.h"

#include "pickers/PickedPhoto.h"

#include "Platform.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QBuffer>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

namespace {

// PNG is the default because it is lossless: tests that use it can compare a pixel's colour
// exactly. JPEG changes colours slightly, so tests on it need a tolerance.
QByteArray encodedPhoto(QSize size, QColor colour, const char *format = "PNG")
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// `jpeg` turned a quarter to the right by its Exif orientation tag (6), as a camera held upright
// stores it.
QByteArray turnedByExif(const QByteArray &jpeg)
{
    // A big-endian TIFF header whose last four bytes put the first directory at offset 8, directly
    // behind it. The explicit lengths here and below are needed because the data holds zero bytes,
    // at which a plain C string would end.
    QByteArray tiff("MM\0*\0\0\0\x08", 8);
    // The directory holds one entry.
    tiff += QByteArray("\0\x01", 2);
    // Tag 0x0112 (orientation), type 3 (a 16-bit number), count 1, value 6. The value stands in
    // the first two bytes of its four-byte field, as big-endian order requires.
    tiff += QByteArray("\x01\x12\0\x03\0\0\0\x01\0\x06\0\0", 12);
    // A zero offset to the next directory ends the list.
    tiff += QByteArray("\0\0\0\0", 4);
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    // The segment length is big-endian and counts its own two bytes but not the marker. Here the
    // body has 6 + 8 + 2 + 12 + 4 = 32 bytes, so 34 is written, as 0x00 0x22.
    segment.append(char((body.size() + 2) >> 8)).append(char((body.size() + 2) & 0xFF)).append(body);
    // The first two bytes are the JPEG's start marker, which must stay in front; the Exif segment
    // goes straight after it, before the encoder's own segments.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// What a load ended with: the picture's size, or the reason it was refused.
struct PickOutcome
{
    // Invalid (-1 x -1) when the load was refused.
    QSize size;
    // Empty when the load delivered a picture, so a comparison with an expected reason also fails
    // for an unexpected success.
    std::optional<PickedPhotoError::Reason> refusal;
};

// Relies on the probe's value() throwing what the task failed with. An exception other than
// PickedPhotoError is not caught here and fails the test, so a wrong failure type cannot pass as a
// refusal.
PickOutcome outcomeOf(TaskProbe<QImage> &probe)
{
    try {
        return {probe.value().size(), std::nullopt};
    } catch (const PickedPhotoError &error) {
        return {{}, error.reason()};
    }
}

} // namespace

// Both types travel through QVariant as columns of the test tables, which needs these
// declarations, and they must stand outside the unnamed namespace.
Q_DECLARE_METATYPE(PickedPhotoError::Reason)
Q_DECLARE_METATYPE(PhotoLimits)

// The platform's photo picker: reading, decoding and the caller's preparation happen off the main
// thread within the caller's limits; loads run side by side; every failure is a PickedPhotoError.
class PhotoPickerTest : public QObject
{
    Q_OBJECT

    TestPlatform p;

private Q_SLOTS:
    // Qt Test runs this before each test function and again before each data row, so a source set
    // by one test is followed by a new install before the next.
    void init() { p = TestPlatform::install(); }
    void cleanup() { Platform::uninstall(); }

    void aPickedFileArrivesDecoded()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("photo.jpg"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(encodedPhoto(QSize(320, 240), Qt::darkCyan, "JPEG"));
        // Closing flushes the bytes to disk before the picker opens the file through its own
        // handle.
        file.close();
        const QImage photo = awaitTask(PhotoPicker::current().loadImage(QUrl::fromLocalFile(path), PhotoLimits{}), 30'000);
        QCOMPARE(photo.size(), QSize(320, 240));
    }

    // Two semaphores fix the order of events: the worker reports that it has started and then
    // waits, so the checks in between run while the load is certainly unfinished.
    void theCallersPreparationRunsOnAWorkerWhileTheMainThreadGoesOn()
    {
        PhotoPicker::current().setSource(std::make_unique<FixturePhotoSource>(encodedPhoto(QSize(64, 48), Qt::red)));
        // Shared, and captured by copy: if a check fails and this function returns early, the
        // worker may still be using them.
        auto started = std::make_shared<QSemaphore>();
        auto release = std::make_shared<QSemaphore>();
        auto preparedOn = std::make_shared<std::atomic<QThread *>>(nullptr);
        std::function<QSize(const QImage &)> prepare = [started, release, preparedOn](const QImage &photo) {
            // Stored before the semaphore is released, so the main thread finds the worker's
            // thread there once its acquire succeeds.
            preparedOn->store(QThread::currentThread());
            started->release();
            // Held until the main thread lets go: on the main thread this would never return.
            if (!release->tryAcquire(1, 30'000))
                return QSize();
            // The real size tells this path from a timeout, whose invalid QSize would fail the
            // last comparison.
            return photo.size();
        };
        TaskProbe<QSize> load(PhotoPicker::current().load(QUrl(QStringLiteral("file:///p.png")), PhotoLimits{}, prepare));
        // This blocks the main thread without running its event loop, so the load has to reach the
        // preparation without help from that loop.
        QVERIFY(started->tryAcquire(1, 30'000));
        QVERIFY(!load.isDone());
        QVERIFY(preparedOn->load() != QThread::currentThread());
        // Has to come before the wait for the result; otherwise the worker would sit out its own
        // 30 seconds and return an invalid size.
        release->release();
        QVERIFY(load.waitDone(30'000));
        QCOMPARE(load.value(), QSize(64, 48));
    }

    void aSecondPickWhileOneLoadsRunsBesideIt()
    {
        // Each address gets its own bytes and its own delay on the test clock, 300 ms for the
        // first and 100 ms for the second, so the later pick finishes earlier.
        auto source = std::make_unique<FixturePhotoSource>(QByteArray());
        source->setPhoto(QUrl(QStringLiteral("file:///first.png")), encodedPhoto(QSize(30, 20), Qt::red), 300);
        source->setPhoto(QUrl(QStringLiteral("file:///second.png")), encodedPhoto(QSize(10, 40), Qt::blue), 100);
        PhotoPicker::current().setSource(std::move(source));
        TaskProbe<QImage> first(PhotoPicker::current().loadImage(QUrl(QStringLiteral("file:///first.png")), PhotoLimits{}));
        TaskProbe<QImage> second(PhotoPicker::current().loadImage(QUrl(QStringLiteral("file:///second.png")), PhotoLimits{}));

        // Ends the second photo's delay and leaves the first 200 ms short. If loads queued behind
        // one another, the second could not finish here.
        p.clock->advance(100);
        QVERIFY(second.waitDone(30'000));
        QCOMPARE(second.value().size(), QSize(10, 40));
        QCOMPARE(second.value().pixelColor(0, 0), QColor(Qt::blue));
        QVERIFY(!first.isDone());

        // Brings the total to 300 ms, the first photo's delay. Its size and colour then show that
        // the two results were not mixed up.
        p.clock->advance(200);
        QVERIFY(first.waitDone(30'000));
        QCOMPARE(first.value().size(), QSize(30, 20));
        QCOMPARE(first.value().pixelColor(0, 0), QColor(Qt::red));
    }

    void unusablePicksAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("sourceFails");
        QTest::addColumn<PhotoLimits>("limits");
        QTest::addColumn<PickedPhotoError::Reason>("reason");
        const PhotoLimits standard;
        PhotoLimits tiny;
        // The limit is in MiB, so one is the smallest whole limit that still lets small pictures
        // through.
        tiny.allocationLimitMiB = 1;
        const QByteArray photo = encodedPhoto(QSize(40, 30), Qt::green);
        // The bytes column plays no part in this row, because the failing source is used in place
        // of one holding bytes.
        QTest::newRow("the source fails") << QByteArray() << true << standard << PickedPhotoError::Reason::Unreadable;
        // The filler is no picture either, yet TooLarge is expected: the byte limit has to be
        // applied before decoding is tried. One byte over also pins the limit itself as the
        // largest size not refused for this reason.
        QTest::newRow("one byte over the byte limit")
            << QByteArray(standard.maxBytes + 1, 'x') << false << standard << PickedPhotoError::Reason::TooLarge;
        QTest::newRow("no picture") << QByteArray("plain words") << false << standard
                                    << PickedPhotoError::Reason::NotAPicture;
        QTest::newRow("a vector picture")
            << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>") << false << standard
            << PickedPhotoError::Reason::NotAPicture;
        // Half of a valid PNG still begins like one, so a decoder that hands back a partly filled
        // image would be caught here.
        QTest::newRow("a cut-off picture") << photo.left(photo.size() / 2) << false << standard
                                           << PickedPhotoError::Reason::NotAPicture;
        // At four bytes a pixel, 1024 x 1024 takes 4 MiB against a limit of 1. The one-coloured
        // file itself compresses to far less, so the byte limit is not what refuses it.
        QTest::newRow("decoded larger than the allocation limit")
            << encodedPhoto(QSize(1024, 1024), Qt::gray) << false << tiny << PickedPhotoError::Reason::NotAPicture;
        // Keeping 100 would allow decoding at an eighth, 128 x 128, which needs only 64 KiB. The
        // row still expects a refusal, so the allocation limit applies to the picture's full size,
        // not the reduced one.
        PhotoLimits tinyKeptSmall = tiny;
        tinyKeptSmall.keptLongSide = 100;
        QTest::newRow("a JPEG larger than the allocation limit, though only a small copy is kept")
            << encodedPhoto(QSize(1024, 1024), Qt::darkCyan, "JPEG") << false << tinyKeptSmall
            << PickedPhotoError::Reason::NotAPicture;
    }

    void unusablePicksAreRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, sourceFails);
        QFETCH(PhotoLimits, limits);
        QFETCH(PickedPhotoError::Reason, reason);
        // Naming the base pointer type in the first branch lets the second convert to it, so the
        // conditional has one type.
        PhotoPicker::current().setSource(sourceFails ? std::unique_ptr<PhotoSource>(FixturePhotoSource::failing())
                                                     : std::make_unique<FixturePhotoSource>(bytes));
        TaskProbe<QImage> load(PhotoPicker::current().loadImage(QUrl(QStringLiteral("file:///x.png")), limits));
        QVERIFY(load.waitDone(30'000));
        const PickOutcome outcome = outcomeOf(load);
        QCOMPARE(outcome.refusal, std::optional<PickedPhotoError::Reason>(reason));
    }

    // Only a JPEG's decoder shrinks as it decodes, by halves down to an eighth, never below what the
    // caller keeps; the orientation tag still turns the picture.
    void aPhotoKeptOnlyScaledIsDecodedReduced_data()
    {
        // The decoded side is the full side divided by 1, 2, 4 or 8, with the largest divisor that
        // leaves the long side at least keptLongSide.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("keptLongSide");
        QTest::addColumn<QSize>("decoded");
        const QByteArray large = encodedPhoto(QSize(1600, 1200), Qt::darkGreen, "JPEG");
        // 1600 / 4 = 400 just reaches what is kept; an eighth would give 200 and fall short.
        QTest::newRow("a quarter still keeps 400") << large << 400 << QSize(400, 300);
        QTest::newRow("an eighth keeps 200") << large << 200 << QSize(200, 150);
        // 1600 / 2 = 800 is enough for 700, while a quarter would leave 400.
        QTest::newRow("a half keeps 700, a quarter would not") << large << 700 << QSize(800, 600);
        // 1001 / 4 = 250.25 becomes 250 and 751 / 4 = 187.75 becomes 187. The rounded long side
        // still meets the 250 to be kept.
        QTest::newRow("odd sides round down") << encodedPhoto(QSize(1001, 751), Qt::darkGreen, "JPEG") << 250
                                              << QSize(250, 187);
        // Halving would leave 800, less than the 1600 asked for.
        QTest::newRow("a photo within what is kept stays whole") << large << 1600 << QSize(1600, 1200);
        // Zero means no wish for a smaller copy, not a copy of size zero.
        QTest::newRow("nothing said keeps the whole") << large << 0 << QSize(1600, 1200);
        QTest::newRow("other formats decode whole") << encodedPhoto(QSize(1600, 1200), Qt::darkGreen) << 200
                                                    << QSize(1600, 1200);
        // 800 x 600 is reduced to a quarter, 200 x 150, and then turned to 150 x 200. The limit
        // therefore applies to the long side whichever way the picture stands.
        QTest::newRow("turned upright after the reduction")
            << turnedByExif(encodedPhoto(QSize(800, 600), Qt::darkGreen, "JPEG")) << 200 << QSize(150, 200);
    }

    void aPhotoKeptOnlyScaledIsDecodedReduced()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, keptLongSide);
        QFETCH(QSize, decoded);
        PhotoPicker::current().setSource(std::make_unique<FixturePhotoSource>(bytes));
        PhotoLimits limits;
        limits.keptLongSide = keptLongSide;
        const QImage photo = awaitTask(PhotoPicker::current().loadImage(QUrl(QStringLiteral("file:///p.jpg")), limits), 30'000);
        QCOMPARE(photo.size(), decoded);
        const QColor centre = photo.pixelColor(decoded.width() / 2, decoded.height() / 2);
        // JPEG is lossy, so the green channel may differ by up to 7 from 128. The check still
        // tells a real decode from a black or white image of the right size.
        QVERIFY2(qAbs(centre.green() - QColor(Qt::darkGreen).green()) < 8, qPrintable(centre.name()));
    }

    // No fixture source is set in this test, so the addresses go to the source the platform was
    // installed with.
    void theFileSourceRefusesWhatIsNoLocalFile_data()
    {
        QTest::addColumn<QUrl>("picked");
        QTest::newRow("a web address") << QUrl(QStringLiteral("https://pictures.example/a.jpg"));
        QTest::newRow("a missing file") << QUrl::fromLocalFile(QStringLiteral("/nonexistent/quillmere/a.jpg"));
        QTest::newRow("no address") << QUrl();
    }

    void theFileSourceRefusesWhatIsNoLocalFile()
    {
        QFETCH(QUrl, picked);
        TaskProbe<QImage> load(PhotoPicker::current().loadImage(picked, PhotoLimits{}));
        QVERIFY(load.waitDone(30'000));
        // All three rows expect Unreadable: the caller need not tell a foreign scheme or an empty
        // address from a file that is gone.
        QCOMPARE(outcomeOf(load).refusal, std::optional(PickedPhotoError::Reason::Unreadable));
    }

    // An exception from the caller's own preparation keeps its type on the way back; it is not
    // turned into a PickedPhotoError, so callers that pass a throwing function must catch its type
    // too.
    void aFailingPreparationReachesTheCaller()
    {
        PhotoPicker::current().setSource(std::make_unique<FixturePhotoSource>(encodedPhoto(QSize(8, 8), Qt::red)));
        // The return type has to be written out, since a body that only throws would otherwise be
        // deduced as void.
        std::function<int(const QImage &)> prepare = [](const QImage &) -> int { throw std::runtime_error("no encoder"); };
        TaskProbe<int> load(PhotoPicker::current().load(QUrl(QStringLiteral("file:///p.png")), PhotoLimits{}, prepare));
        QVERIFY(load.waitDone(30'000));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, load.value());
    }
};

QUILLMERE_TEST_GUILESS_MAIN(PhotoPickerTest)
#include "PhotoPickerTest.moc"
