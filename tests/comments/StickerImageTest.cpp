/*
 * Builds small GIF and PNG files in memory and checks what decoding makes of them: how many frames
 * stay, how long they run, how large they are and whether the result is animated. filled() paints
 * one frame, animation() and png() turn frames into file bytes, and StickerImage::decode() takes
 * those. The delays are also read directly with scanGifDelays(), because a missing delay and a
 * delay of zero lead to different durations.
 */
#include "TestRunner.h"

#include "localserver/GifWriter.h"
#include "stickers/GifDelays.h"
#include "stickers/StickerImage.h"

#include "testing/TaskProbe.h"

#include <QBuffer>
#include <QTest>

namespace {

// The remainder keeps the red part within 0 to 255: frame 60 of an animation has shade 480 and is
// painted with 224.
QImage filled(QSize size, int shade)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(shade % 256, 80, 200));
    return image;
}

// The delay is in hundredths of a second, so the default of 10 is 0.1 s. Without a value the frame
// is written with no delay at all, which is not the same as 0.
QByteArray animation(int frames, std::optional<int> delay = 10, QSize size = QSize(32, 24))
{
    QList<GifFrame> list;
    for (int index = 0; index < frames; ++index)
        list.append({filled(size, index * 8), delay});
    return writeGif(list);
}

QByteArray png(QSize size)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer has to be open for writing before the image is saved into it.
    buffer.open(QIODevice::WriteOnly);
    filled(size, 1).save(&buffer, "PNG");
    return bytes;
}

} // namespace

class StickerImageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void longAnimationsAreThinnedToThirtyFrames_data()
    {
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("kept");
        QTest::newRow("30 frames are all kept") << 30 << 30;
        // Keeping every second of 31 frames takes numbers 0, 2 and so on up to 30, which makes 16.
        // For 61 frames every second would still leave 31, one too many, so every third is kept: 0
        // to 60, which makes 21.
        QTest::newRow("31 frames keep every second, 0 to 30") << 31 << 16;
        QTest::newRow("60 frames keep every second") << 60 << 30;
        QTest::newRow("61 frames keep every third") << 61 << 21;
        QTest::newRow("two frames stay animated") << 2 << 2;
    }
    void longAnimationsAreThinnedToThirtyFrames()
    {
        QFETCH(int, frames);
        QFETCH(int, kept);
        const std::optional<DecodedSticker> sticker = StickerImage::decode(animation(frames));
        QVERIFY(sticker);
        QCOMPARE(sticker->frames.size(), kept);
        // The thinned animation runs as long as the whole one: every frame's 0.1 s counts.
        QCOMPARE(qRound(sticker->durationSeconds * 100), frames * 10);
    }

    void framesDelaysFollowTheFile_data()
    {
        QTest::addColumn<std::optional<int>>("delay");
        QTest::addColumn<double>("perFrame");
        QTest::newRow("a declared delay counts as it is") << std::optional<int>(7) << 0.07;
        // Declared delays of 0 and 1 are raised to 0.02 s, while a frame with no delay gets 0.1 s.
        QTest::newRow("a delay of 0 counts 0.02 s") << std::optional<int>(0) << 0.02;
        QTest::newRow("a delay of 0.01 s counts 0.02 s") << std::optional<int>(1) << 0.02;
        QTest::newRow("no delay at all counts 0.1 s") << std::optional<int>() << 0.1;
    }
    void framesDelaysFollowTheFile()
    {
        QFETCH(std::optional<int>, delay);
        QFETCH(double, perFrame);
        const std::optional<DecodedSticker> sticker = StickerImage::decode(animation(4, delay));
        QVERIFY(sticker);
        // The duration is a sum of doubles, so it is compared with a tolerance: four frames of
        // 0.07 s make about 0.28 s.
        QVERIFY(qAbs(sticker->durationSeconds - 4 * perFrame) < 1e-9);
    }

    void theDelayScanTellsMissingFromZero()
    {
        QList<GifFrame> frames{{filled({8, 8}, 1), 0}, {filled({8, 8}, 2), std::nullopt}, {filled({8, 8}, 3), 250}};
        QCOMPARE(scanGifDelays(writeGif(frames)), (QList<std::optional<int>>{0, std::nullopt, 250}));
        QVERIFY(scanGifDelays(QByteArray("GIF89a")).isEmpty());
        QVERIFY(scanGifDelays(png({4, 4})).isEmpty());
        // A file cut short keeps the frames before the cut.
        const QByteArray whole = writeGif(frames);
        // The cut falls behind the last frame's delay, which a GIF stores ahead of the frame's
        // pixels, so all three are still found.
        QCOMPARE(scanGifDelays(whole.left(whole.size() - 40)).size(), 3);
        QVERIFY(scanGifDelays(whole.left(800)).size() <= 1);
    }

    void framesShrinkToTheStickerSize_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("animated");
        // The longer side shrinks to 160 and the other follows: 4000 to 160 is a factor of 0.04,
        // which turns 300 into 12.
        QTest::newRow("a 4000 px wide animation") << animation(2, 10, QSize(4000, 300)) << QSize(160, 12) << true;
        QTest::newRow("a one-frame GIF is still") << animation(1, 10, QSize(320, 640)) << QSize(80, 160) << false;
        QTest::newRow("a PNG is still") << png({1000, 500}) << QSize(160, 80) << false;
        // Both sides are already below 160, and a picture is not enlarged.
        QTest::newRow("a small picture keeps its size") << png({40, 30}) << QSize(40, 30) << false;
    }
    void framesShrinkToTheStickerSize()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        QFETCH(bool, animated);
        const std::optional<DecodedSticker> sticker = StickerImage::decode(bytes);
        QVERIFY(sticker);
        QCOMPARE(sticker->isAnimated(), animated);
        QCOMPARE(sticker->frames.first().size(), size);
    }

    void bytesThatAreNoPictureGiveNone()
    {
        QVERIFY(!StickerImage::decode(QByteArray()));
        QVERIFY(!StickerImage::decode(QByteArray("not a picture at all")));
        // The first 30 bytes still begin like a GIF but hold no whole frame.
        QVERIFY(!StickerImage::decode(animation(3).left(30)));
    }

    void decodingRunsOffTheCallersThread()
    {
        // Three frames are below the limit of thirty, so the background way has to give all of
        // them.
        const std::optional<DecodedSticker> sticker = awaitTask(StickerImage::decodeInBackground(animation(3)));
        QVERIFY(sticker);
        QCOMPARE(sticker->frames.size(), 3);
    }
};

QUILLMERE_TEST_GUILESS_MAIN(StickerImageTest)
#include "StickerImageTest.moc"
