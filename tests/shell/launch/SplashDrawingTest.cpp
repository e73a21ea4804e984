#include "launch/SplashMetrics.h"
#include "launch/SplashPaint.h"
#include "launch/SplashPalette.h"
#include "launch/SplashRenderer.h"
#include "launch/SplashWordmark.h"
#include "TestRunner.h"

#include "testing/InMemorySettings.h"
#include "testing/TestPlatform.h"
#include "theme/QMPalette.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <cmath>

namespace {

const QString tagline = QStringLiteral("Mopeds, Simsons, E-Scooter und E-Bikes");

QImage frame(SplashRenderer &renderer, QSize size, double progress, qreal pixelRatio = 1)
{
    QImage image(size * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.draw(painter, QSizeF(size), progress, tagline);
    return image;
}

QImage frame(QSize size, double progress)
{
    SplashRenderer renderer;
    return frame(renderer, size, progress);
}

bool everyPixelIs(const QImage &image, QRgb rgb)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != rgb)
                return false;
        }
    }
    return true;
}

} // namespace

// Frames of the launch scene drawn into images: what the renderer caches, what covers the first
// frame, and that the helpers put light and masks where the picture wants them.
class SplashDrawingTest : public QObject
{
    Q_OBJECT

private:
    TestPlatform m_platform;

private Q_SLOTS:
    void init()
    {
        m_platform = TestPlatform::install();
    }

    void cleanup()
    {
        Platform::uninstall();
    }

    // The first layout pass has no size yet: nothing is drawn and no scenery is built.
    void aCanvasWithoutAreaDrawsAndBuildsNothing_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::newRow("zero") << QSizeF(0, 0);
        QTest::newRow("no height") << QSizeF(390, 0);
        QTest::newRow("no width") << QSizeF(0, 844);
        QTest::newRow("negative") << QSizeF(-10, 844);
    }

    void aCanvasWithoutAreaDrawsAndBuildsNothing()
    {
        QFETCH(QSizeF, size);
        SplashRenderer renderer;
        QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.draw(painter, size, 0.5, tagline);
        painter.end();
        QVERIFY(everyPixelIs(image, 0));
        QVERIFY(!renderer.metrics());
        QVERIFY(!renderer.backdrop());
    }

    // A new size rebuilds the layout and the scenery on the next frame; the same size keeps them.
    void aNewSizeRebuildsTheScenery()
    {
        SplashRenderer renderer;
        frame(renderer, {100, 200}, 0.5);
        const SplashBackdrop *first = renderer.backdrop();
        QVERIFY(first);
        frame(renderer, {100, 200}, 0.6);
        QCOMPARE(renderer.backdrop(), first);
        frame(renderer, {200, 100}, 0.6);
        QVERIFY(renderer.metrics());
        QCOMPARE(renderer.metrics()->w, 200.0);
        QCOMPARE(renderer.backdrop()->metrics().w, 200.0);
    }

    void theFirstFrameIsAllBackground()
    {
        const QImage image = frame({120, 260}, 0);
        QVERIFY(everyPixelIs(image, qRgb(0x07, 0x08, 0x0B)));
        // Once the fade is over the scene shows: the moon is the brightest thing in the sky.
        const SplashMetrics m = SplashMetrics::forSize(120, 260);
        const QColor moon = frame({120, 260}, 0.07).pixelColor(int(0.79 * m.w), int(0.145 * m.h));
        QVERIFY2(moon.lightness() > 150, qPrintable(moon.name()));
    }

    // The start's first frame shows nothing of the scene, so it waits for none of it to be built.
    void theAllBackgroundStartBuildsNoScenery()
    {
        SplashRenderer renderer;
        QVERIFY(everyPixelIs(frame(renderer, {120, 260}, 0), qRgb(0x07, 0x08, 0x0B)));
        QVERIFY(!renderer.backdrop());
        frame(renderer, {120, 260}, 0.01);
        QVERIFY(renderer.backdrop());
    }

    void progressOutsideItsRangeIsClamped_data()
    {
        QTest::addColumn<double>("progress");
        QTest::addColumn<double>("clamped");
        QTest::newRow("before the start") << -0.5 << 0.0;
        QTest::newRow("after the end") << 2.0 << 1.0;
        QTest::newRow("not a number") << std::nan("") << 0.0;
    }

    void progressOutsideItsRangeIsClamped()
    {
        QFETCH(double, progress);
        QFETCH(double, clamped);
        QCOMPARE(frame({120, 260}, progress), frame({120, 260}, clamped));
    }

    // Fixed seeds: two renderers draw the very same picture at one size.
    void twoLaunchesOnOneScreenLookTheSame()
    {
        QCOMPARE(frame({195, 422}, 0.5), frame({195, 422}, 0.5));
        QCOMPARE(frame({195, 422}, 0.7), frame({195, 422}, 0.7));
    }

    // The scene is a night scene whatever palette and appearance the rider chose.
    void theRidersPaletteAndAppearanceLeaveTheSceneAlone()
    {
        const QImage standard = frame({195, 422}, 0.65);
        m_platform.settings->setValue(QString::fromLatin1(QMPalette::settingKey), QStringLiteral("summer"));
        m_platform.setDark(true);
        QCOMPARE(frame({195, 422}, 0.65), standard);
        m_platform.settings->setValue(QString::fromLatin1(QMPalette::settingKey), QStringLiteral("winter"));
        m_platform.setDark(false);
        QCOMPARE(frame({195, 422}, 0.65), standard);
    }

    void theWordmarkWaitsForItsTurn()
    {
        const SplashMetrics m = SplashMetrics::forSize(390, 844);
        const auto wordmark = [&](double p) {
            QImage image(390, 844, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            SplashWordmark::draw(painter, m, p, tagline);
            return image;
        };
        QVERIFY(everyPixelIs(wordmark(0), 0));
        QVERIFY(everyPixelIs(wordmark(0.24), 0));
        QVERIFY(!everyPixelIs(wordmark(0.3), 0));
    }

    // Positions in a conic gradient run clockwise on screen from 3 o'clock: a quarter is straight
    // down, three quarters straight up.
    void conicGradientsRunClockwise()
    {
        QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        const QColor white = SplashPalette::color(SplashPalette::white);
        const QColor black = SplashPalette::color(SplashPalette::black);
        painter.fillRect(image.rect(), SplashPaint::clockwiseConicGradient(
                                           {50, 50}, {{0, black}, {0.2, black}, {0.25, white}, {0.3, black}, {1, black}}));
        painter.end();
        QVERIFY(qGray(image.pixel(50, 90)) > 200);
        QVERIFY(qGray(image.pixel(50, 10)) < 50);
    }

    // A masked layer keeps its content where the mask is opaque, fades it where the mask fades,
    // lands on the same pixels at any pixel ratio, and touches nothing outside its bounds.
    void maskedLayersFollowTheirMask_data()
    {
        QTest::addColumn<qreal>("pixelRatio");
        QTest::newRow("1x") << qreal(1);
        QTest::newRow("3x") << qreal(3);
    }

    void maskedLayersFollowTheirMask()
    {
        QFETCH(qreal, pixelRatio);
        QImage image(QSize(100, 100) * pixelRatio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(pixelRatio);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.translate(10, 20);
        const QRectF bounds(0, 0, 60, 60);
        SplashPaint::drawMaskedLayer(
            painter, bounds, 1, [&](QPainter &layer) { layer.fillRect(QRectF(-50, -50, 200, 200), Qt::red); },
            [&](QPainter &layer) {
                layer.fillRect(bounds, SplashPaint::verticalGradient(0, 60, {{0, SplashPalette::color(0)},
                                                                             {1, SplashPalette::color(0, 0)}}));
            });
        painter.end();
        const auto alphaAt = [&](double x, double y) {
            return qAlpha(image.pixel(int(x * pixelRatio), int(y * pixelRatio)));
        };
        QVERIFY(alphaAt(40, 21) > 240);
        QVERIFY(alphaAt(40, 50) > 100 && alphaAt(40, 50) < 160);
        QVERIFY(alphaAt(40, 79) < 15);
        QCOMPARE(alphaAt(5, 50), 0);
        QCOMPARE(alphaAt(40, 10), 0);
        QCOMPARE(alphaAt(40, 85), 0);
        QCOMPARE(alphaAt(75, 50), 0);
    }
};

QUILLMERE_TEST_MAIN(SplashDrawingTest)
#include "SplashDrawingTest.moc"
