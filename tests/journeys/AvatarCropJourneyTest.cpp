#include "JourneyTestCase.h"
#include "TestRunner.h"

#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFileStorage.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QTest>
#include <QWheelEvent>

// A rider picks a new profile picture and, with a mouse, moves it in the crop and zooms it with the
// wheel: the avatar is the square as the crop showed it.
class AvatarCropJourneyTest : public JourneyTestCase
{
    Q_OBJECT

private:
    // A wide photo of three bands: red, green and blue, a third each.
    static QString writeBandedPhoto(const QString &folder)
    {
        QImage photo(1200, 600, QImage::Format_RGB32);
        QPainter painter(&photo);
        painter.fillRect(0, 0, 400, 600, Qt::red);
        painter.fillRect(400, 0, 400, 600, Qt::green);
        painter.fillRect(800, 0, 400, 600, Qt::blue);
        painter.end();
        const QString file = QDir(folder).filePath(QStringLiteral("bands.png"));
        return photo.save(file, "PNG") ? file : QString();
    }

    static void turnWheelUp(QQuickWindow *window, QPointF at, int notches)
    {
        for (int notch = 0; notch < notches; ++notch) {
            QWheelEvent wheel(at, window->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(window, &wheel);
        }
    }

private Q_SLOTS:
    void theAvatarIsTheSquareAsMovedAndZoomed()
    {
        JourneyApp &app = this->app();
        JOURNEY_STEP(app, app.start());
        JOURNEY_STEP(app, app.signUp(QStringLiteral("mia@example.com"), QStringLiteral("Mia")));
        const QString photo = writeBandedPhoto(app.dataDir());
        QVERIFY(!photo.isEmpty());

        JOURNEY_STEP(app, app.tap(QStringLiteral("tabButton5")));
        app.chooseFileNext(photo);
        JOURNEY_STEP(app, app.tap(QStringLiteral("avatarPicker")));
        QQuickItem *square = app.waitFor(QStringLiteral("cropSquare"));
        QVERIFY(square);

        // At first the square shows the photo's middle: a little red, the green, a little blue. The
        // mouse drags the photo as far right as it goes, so that the square shows its left part.
        const QPoint start = square->mapToScene(QPointF(square->width() * 0.1, square->height() / 2)).toPoint();
        const QPoint travel(int(square->width() * 0.8), 0);
        app.drag(start, travel);
        // Three notches of the wheel zoom in to about twice the size: the square's middle is green
        // again, its left edge still red.
        turnWheelUp(app.window(), square->mapToScene(QPointF(square->width() / 2, square->height() / 2)), 3);

        JOURNEY_STEP(app, app.tap(QStringLiteral("doneButton")));
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("cropSquare")));
        const QString uid = app.backend().auth->currentAccount()->uid;
        const QString avatarPath = QStringLiteral("users/%1/avatar.jpg").arg(uid);
        JOURNEY_STEP(app, app.waitUntil([&app, &avatarPath] { return app.backend().files->data(avatarPath).has_value(); },
                                        QStringLiteral("the avatar is uploaded")));

        const QImage avatar = QImage::fromData(*app.backend().files->data(avatarPath));
        QVERIFY(!avatar.isNull());
        const auto colourAt = [&avatar](double across) {
            const QColor colour = avatar.pixelColor(int(avatar.width() * across), avatar.height() / 2);
            if (colour.red() > 200 && colour.green() < 60 && colour.blue() < 60)
                return QStringLiteral("red");
            if (colour.green() > 200 && colour.red() < 60 && colour.blue() < 60)
                return QStringLiteral("green");
            if (colour.blue() > 200 && colour.red() < 60 && colour.green() < 60)
                return QStringLiteral("blue");
            return colour.name();
        };
        // Moved and not zoomed, the middle would be red; zoomed and not moved, the left edge green;
        // neither, the right edge blue.
        QCOMPARE(colourAt(0.05), QStringLiteral("red"));
        QCOMPARE(colourAt(0.5), QStringLiteral("green"));
        QCOMPARE(colourAt(0.95), QStringLiteral("green"));
    }
};

QUILLMERE_TEST_MAIN(AvatarCropJourneyTest)
#include "AvatarCropJourneyTest.moc"
