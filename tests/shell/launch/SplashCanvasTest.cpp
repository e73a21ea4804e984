#include "launch/SplashCanvas.h"
#include "launch/SplashPalette.h"
#include "launch/SplashRenderer.h"
#include "TestRunner.h"
#include "testing/TestPlatform.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

const QSize canvasSize(180, 320);

// The frame as the scene's renderer paints it straight into a picture.
QImage expectedFrame(double progress, const QString &tagline)
{
    QImage image(canvasSize, QImage::Format_RGB32);
    image.fill(SplashPalette::color(SplashPalette::background));
    QPainter painter(&image);
    SplashRenderer().draw(painter, QSizeF(canvasSize), progress, tagline);
    return image;
}

} // namespace

class SplashCanvasTest : public QObject
{
    Q_OBJECT

    TestPlatform m_platform;

private Q_SLOTS:
    void init() { m_platform = TestPlatform::install(); }
    void cleanup() { Platform::uninstall(); }

    // The window shows the frame painted elsewhere, the newest asked for, pixel for pixel as the
    // renderer paints it; `drawing` says while it is on its way.
    void showsTheNewestFramePaintedElsewhere()
    {
        QQuickWindow window;
        window.resize(canvasSize);
        auto *canvas = new SplashCanvas(window.contentItem());
        canvas->setSize(QSizeF(canvasSize));
        canvas->setTagline(QStringLiteral("Mopeds und E-Bikes"));
        canvas->setProgress(0.5);
        // The frame is taken in while the scene is synchronised, and the change is told to the main
        // thread after it: wait for the notice, not for the value, or a notice still on its way
        // would count in the next step.
        QSignalSpy drawing(canvas, &SplashCanvas::drawingChanged);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(drawing.count(), 1);
        QVERIFY(!canvas->drawing());
        QCOMPARE(window.grabWindow().convertToFormat(QImage::Format_RGB32),
                 expectedFrame(0.5, QStringLiteral("Mopeds und E-Bikes")));

        drawing.clear();
        // Several instants in one turn: only the last is the one shown.
        for (const double progress : {0.55, 0.6, 0.8})
            canvas->setProgress(progress);
        QVERIFY(canvas->drawing());
        QCOMPARE(drawing.count(), 1);
        QTRY_COMPARE(drawing.count(), 2);
        QVERIFY(!canvas->drawing());
        QCOMPARE(window.grabWindow().convertToFormat(QImage::Format_RGB32),
                 expectedFrame(0.8, QStringLiteral("Mopeds und E-Bikes")));
    }

    // A canvas may go while its frame is painted: the frame goes unseen and nothing of it stays.
    void goesWhileAFrameIsPainted()
    {
        QQuickWindow window;
        window.resize(canvasSize);
        auto canvas = std::make_unique<SplashCanvas>(window.contentItem());
        canvas->setSize(QSizeF(canvasSize));
        canvas->setProgress(0.5);
        canvas.reset();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
};

QUILLMERE_TEST_MAIN(SplashCanvasTest)
#include "SplashCanvasTest.moc"
