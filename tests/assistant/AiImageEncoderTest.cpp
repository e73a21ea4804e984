// The photo encoder: the size a photo is redrawn at, the quality steps with a scripted JPEG writer,
// and the byte budget's edge.
#include "TestRunner.h"

#include "client/AiImageEncoder.h"

#include <QBuffer>
#include <QImage>
#include <QTest>

namespace {

// Builds real PNG bytes because the encoder takes raw file data rather than a QImage. PNG is
// lossless and stores its dimensions, so the encoder starts from exactly width by height.
QByteArray pngOfSize(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // A QImage built from a size holds uninitialised pixels, so the fill is what makes the picture
    // the same on repeated runs.
    image.fill(QColor(40, 90, 160));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A JPEG writer that answers with scripted sizes per quality and records what it was asked.
struct ScriptedJpegWriter
{
    // Stands in for compression results: a test fixes how many bytes a quality costs, so the
    // quality steps can be checked without depending on what a real JPEG encoder produces.
    QHash<int, qint64> sizes; // quality -> bytes; a quality not listed fails
    QList<int> qualities;
    QSize imageSize;

    AiImageEncoder::JpegWriter writer()
    {
        // The lambda keeps a pointer to this struct, so the script must outlive the writer made
        // from it and must not be moved or copied in between.
        return [this](const QImage &image, int quality) -> std::optional<QByteArray> {
            // Recorded before the lookup, so a quality that then fails still appears in the list
            // of attempts.
            qualities.append(quality);
            imageSize = image.size();
            if (!sizes.contains(quality))
                return std::nullopt;
            // Fills the whole array with the quality as its byte value. The first byte of a result
            // therefore tells which attempt was handed back, for example 62 for the attempt at
            // quality 62.
            return QByteArray(sizes.value(quality), char(quality));
        };
    }
};

} // namespace

class AiImageEncoderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void photosShrinkToTheLongSide_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("target");
        QTest::newRow("4000 x 3000 becomes 1280 x 960") << QSize(4000, 3000) << QSize(1280, 960);
        QTest::newRow("800 x 600 is never enlarged") << QSize(800, 600) << QSize(800, 600);
        // Scaling gives 1 * 1280 / 5000 = 0.256, which would round to a height of 0 and make an
        // empty image, so the short side is held at 1.
        QTest::newRow("5000 x 1 keeps at least one pixel") << QSize(5000, 1) << QSize(1280, 1);
        QTest::newRow("portrait 3000 x 4000") << QSize(3000, 4000) << QSize(960, 1280);
        QTest::newRow("exactly 1280 stays") << QSize(1280, 720) << QSize(1280, 720);
        // The factor is 1280 / 2560 = 0.5 and 1001 * 0.5 = 500.5. The expected 501 tells rounding
        // apart from cutting, which would give 500.
        QTest::newRow("a half rounds away from zero") << QSize(2560, 1001) << QSize(1280, 501);
    }

    void photosShrinkToTheLongSide()
    {
        QFETCH(QSize, size);
        QFETCH(QSize, target);
        QCOMPARE(AiImageEncoder::targetSize(size), target);
        ScriptedJpegWriter script;
        // With 82 as the one listed quality, encoding can succeed at the first attempt alone.
        script.sizes.insert(82, 1000);
        QVERIFY(AiImageEncoder::encode(pngOfSize(size.width(), size.height()), script.writer()));
        // Checks the image that reaches the writer, so a correct targetSize that encode failed to
        // apply would still be noticed.
        QCOMPARE(script.imageSize, target);
    }

    void qualityFallsInStepsUntilItFits_data()
    {
        QTest::addColumn<QList<qint64>>("sizes"); // at 82, 72, 62, 52, 42, 32
        QTest::addColumn<QList<int>>("tried");
        QTest::addColumn<int>("chosen"); // 0 for none
        // Taken from the encoder itself, so the rows stay at the edge when the limit changes.
        const qint64 budget = AiImageEncoder::maxJpegBytes;
        // The limit is inclusive. The later sizes of 1 byte would fit too, so an encoder that went
        // on searching would show up in the tried list.
        QTest::newRow("exactly the budget at 82 is taken at 82")
            << QList<qint64>{budget, 1, 1, 1, 1, 1} << QList<int>{82} << 82;
        QTest::newRow("one byte over at 82 tries 72")
            << QList<qint64>{budget + 1, budget, 1, 1, 1, 1} << QList<int>{82, 72} << 72;
        QTest::newRow("fits only at 32")
            << QList<qint64>{budget * 6, budget * 5, budget * 4, budget * 3, budget * 2, budget} << QList<int>{82, 72, 62, 52, 42, 32} << 32;
        // One byte over at the last step: all six qualities are tried, and the result is nothing
        // rather than an oversized photo.
        QTest::newRow("still too large at 32 gives nothing")
            << QList<qint64>{budget * 6, budget * 5, budget * 4, budget * 3, budget * 2, budget + 1}
            << QList<int>{82, 72, 62, 52, 42, 32} << 0;
        // The -1 entries make 82 and 72 fail. The encoder has to go on to 62, where 500 bytes fit,
        // instead of giving up at the first failure.
        QTest::newRow("a failed quality is skipped") << QList<qint64>{-1, -1, 500, 1, 1, 1} << QList<int>{82, 72, 62} << 62;
    }

    void qualityFallsInStepsUntilItFits()
    {
        QFETCH(QList<qint64>, sizes);
        QFETCH(QList<int>, tried);
        QFETCH(int, chosen);
        ScriptedJpegWriter script;
        const QList<int> qualities{82, 72, 62, 52, 42, 32};
        for (int i = 0; i < qualities.size(); ++i) {
            // A negative size is left out of the script, and the writer answers an unlisted
            // quality with nullopt.
            if (sizes.at(i) >= 0)
                script.sizes.insert(qualities.at(i), sizes.at(i));
        }
        const std::optional<QString> encoded = AiImageEncoder::encode(pngOfSize(40, 30), script.writer());
        QCOMPARE(script.qualities, tried);
        QCOMPARE(encoded.has_value(), chosen != 0);
        if (encoded) {
            // The result is Base64 text, so it is decoded first. The length and the first byte
            // then show that the bytes come from the chosen quality and not from a neighbouring
            // attempt.
            const QByteArray bytes = QByteArray::fromBase64(encoded->toLatin1());
            QCOMPARE(bytes.size(), script.sizes.value(chosen));
            QCOMPARE(bytes.at(0), char(chosen));
        }
    }

    void unreadableDataGivesNothing_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("no picture at all");
        // 40 bytes hold the 8-byte signature and the 25-byte header chunk but no pixel data. The
        // format and size are still recognisable, yet no picture can be decoded.
        QTest::newRow("a cut-off PNG") << pngOfSize(64, 64).left(40);
        // Valid SVG, which Qt can draw where its SVG image plugin is present. It is expected to be
        // refused all the same.
        QTest::newRow("an SVG") << QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>");
    }

    void unreadableDataGivesNothing()
    {
        QFETCH(QByteArray, data);
        ScriptedJpegWriter script;
        // Quality 82 would succeed here, so an empty result must come from the decoding step and
        // not from the writer.
        script.sizes.insert(82, 10);
        QVERIFY(!AiImageEncoder::encode(data, script.writer()));
        QVERIFY(script.qualities.isEmpty());
        QVERIFY(AiImageEncoder::decode(data).isNull());
    }

    void realEncodingIsABase64JpegWithoutLineBreaks()
    {
        // Without a writer argument the encoder's own JPEG writing runs. 2000 x 1000 shrinks by
        // 0.64 to 1280 x 640.
        const std::optional<QString> encoded = AiImageEncoder::encode(pngOfSize(2000, 1000));
        QVERIFY(encoded);
        QVERIFY(!encoded->contains(QLatin1Char('\n')));
        // Naming the format makes Qt read the bytes as JPEG, so output in another format would
        // give a null image and fail the size check.
        const QImage decoded = QImage::fromData(QByteArray::fromBase64(encoded->toLatin1()), "JPEG");
        QCOMPARE(decoded.size(), QSize(1280, 640));
    }
};

QUILLMERE_TEST_MAIN(AiImageEncoderTest)

#include "AiImageEncoderTest.moc"
