/*
 * Makes JPEGs of known size, sends them through downscaledJPEG() and reads the size back from the
 * encoded result. The size table feeds each picture in both as a device and as a decoded image,
 * and both ways have to agree. A further test splices a hand-built Exif block into a photo to
 * check turning and removal of metadata, and the last one gives input that holds no picture.
 */
#include "TestRunner.h"

#include "images/JpegDownscale.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QTest>

namespace {

QByteArray plainJpegOfSize(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(90, 140, 200));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return jpeg;
}

// `jpeg` with an Exif block after its start marker: a camera's orientation tag (6: turned a quarter
// to the right) and a position text that must not leave the device.
QByteArray withCameraExifBlock(const QByteArray &jpeg)
{
    // The lengths are given because the literals contain zero bytes, at which a QByteArray built
    // from the bare literal would end.
    QByteArray tiff("MM\0*\0\0\0\x08", 8);
    tiff += QByteArray("\0\x01", 2);                          // one entry
    tiff += QByteArray("\x01\x12\0\x03\0\0\0\x01\0\x06\0\0", 12); // Orientation, SHORT, 1, value 6
    tiff += QByteArray("\0\0\0\0", 4);                        // no next directory
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiff + QByteArray("GPS 52.52N 13.40E");
    QByteArray segment("\xFF\xE1", 2);
    // The segment's length field is big-endian and counts its own two bytes. The body here has 6 +
    // 26 + 17 = 49 bytes, so the field holds 51.
    segment.append(char((body.size() + 2) >> 8)).append(char((body.size() + 2) & 0xFF)).append(body);
    // The first two bytes of a JPEG are its start marker; the block goes directly behind them.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

QSize jpegSizeOf(const QByteArray &jpeg)
{
    QBuffer buffer;
    buffer.setData(jpeg);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    // Reads the stored size without applying an orientation tag, so a result that was only tagged
    // and not really turned would show up with its sides unswapped.
    return reader.size();
}

} // namespace

// Pictures for upload: the longer side at most the limit, never enlarged, turned as the camera
// says and without the camera's metadata.
class JpegDownscaleTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theLongerSideIsLimited_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QSize>("result");
        // 3024 * 1600 / 4032 = 1200, so the proportions come out without rounding.
        QTest::newRow("a 12-megapixel photo") << QSize(4032, 3024) << 1600 << QSize(1600, 1200);
        QTest::newRow("portrait") << QSize(3024, 4032) << 1600 << QSize(1200, 1600);
        QTest::newRow("smaller pictures are not enlarged") << QSize(1200, 800) << 1600 << QSize(1200, 800);
        QTest::newRow("a square at the limit") << QSize(1600, 1600) << 1600 << QSize(1600, 1600);
        QTest::newRow("a line at the limit") << QSize(800, 1) << 800 << QSize(800, 1);
        // The height would be 1 * 800 / 801, just under one pixel. Cut down to 0 it would leave no
        // picture, so it has to stay at 1.
        QTest::newRow("a line just past the limit keeps a pixel") << QSize(801, 1) << 800 << QSize(800, 1);
    }
    void theLongerSideIsLimited()
    {
        QFETCH(QSize, source);
        QFETCH(int, limit);
        QFETCH(QSize, result);
        const QByteArray encoded = plainJpegOfSize(source);
        QBuffer device;
        device.setData(encoded);
        device.open(QIODevice::ReadOnly);
        const std::optional<QByteArray> fromDevice = downscaledJPEG(device, JpegDownscale{limit, 85});
        QVERIFY(fromDevice);
        QCOMPARE(jpegSizeOf(*fromDevice), result);
        const std::optional<QByteArray> fromImage = downscaledJPEG(QImage::fromData(encoded), JpegDownscale{limit, 85});
        QVERIFY(fromImage);
        QCOMPARE(jpegSizeOf(*fromImage), result);
    }

    void theCameraTurnIsAppliedAndItsMetadataDropped()
    {
        const QByteArray photo = withCameraExifBlock(plainJpegOfSize(QSize(4032, 3024)));
        QBuffer device;
        device.setData(photo);
        device.open(QIODevice::ReadOnly);
        const std::optional<QByteArray> jpeg = downscaledJPEG(device, JpegDownscale{1600, 85});
        QVERIFY(jpeg);
        // The quarter turn makes 4032 x 3024 into 3024 x 4032, and the limit of 1600 then applies
        // to the height.
        QCOMPARE(jpegSizeOf(*jpeg), QSize(1200, 1600));
        QVERIFY(!jpeg->contains("Exif"));
        QVERIFY(!jpeg->contains("GPS"));
    }

    void dataThatIsNoPictureGivesNothing()
    {
        // Unreadable bytes and a null image both have to give an empty optional, not an empty byte
        // array.
        QVERIFY(!downscaledJPEG(QByteArray("no picture"), JpegDownscale{1600, 85}));
        QVERIFY(!downscaledJPEG(QImage(), JpegDownscale{1600, 85}));
    }
};

QUILLMERE_TEST_GUILESS_MAIN(JpegDownscaleTest)
#include "tst_jpeg_downscale.moc"
