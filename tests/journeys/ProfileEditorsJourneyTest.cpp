#include "JourneyTestCase.h"
#include "TestRunner.h"

#include "JourneyTask.h"
#include "backend/DocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFileStorage.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QTest>
#include <QWheelEvent>

// The own profile's editors. A rider picks a new profile picture and, with a mouse, moves it in the
// crop and zooms it with the wheel: the avatar is the square as the crop showed it. The crop covers
// the whole window, the tab bar too, until the rider ends it. A username the backend refuses stays
// in its dialog with the reason; a display name too long says why it cannot be saved.
class ProfileEditorsJourneyTest : public JourneyTestCase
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

    // Starts the app with Mia signed up, on her own profile.
    static bool onOwnProfile(JourneyApp &app)
    {
        return app.start() && app.signUp(QStringLiteral("mia@example.com"), QStringLiteral("Mia"))
            && app.tap(QStringLiteral("tabButton5"));
    }

    // The same, with the banded photo picked as her avatar, in the crop.
    static bool inTheCrop(JourneyApp &app)
    {
        if (!onOwnProfile(app))
            return false;
        const QString photo = writeBandedPhoto(app.dataDir());
        if (photo.isEmpty())
            return false;
        app.chooseFileNext(photo);
        return app.tap(QStringLiteral("avatarPicker")) && app.waitFor(QStringLiteral("cropSquare"));
    }

private Q_SLOTS:
    // A tap on the garage's tab lands on the crop, which stays; Escape is its "Abbrechen", after
    // which the tab bar answers again and nothing was uploaded.
    void theCropCoversTheTabBarUntilItEnds()
    {
        JourneyApp &app = this->app();
        JOURNEY_STEP(app, inTheCrop(app));
        QQuickItem *garageTab = app.find(QStringLiteral("tabButton1"));
        QVERIFY(garageTab);
        app.tapAt(garageTab->mapToScene(QPointF(garageTab->width() / 2, garageTab->height() / 2)).toPoint());
        app.advance(500);
        QVERIFY2(app.find(QStringLiteral("cropSquare")), "the crop stays open");
        QCOMPARE(app.find(QStringLiteral("tabBar"))->property("selection").toInt(), 5);

        QTest::keyClick(app.window(), Qt::Key_Escape);
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("cropSquare")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("tabButton1")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("emptyAddButton")));
        const QString uid = app.backend().auth->currentAccount()->uid;
        QVERIFY(!app.backend().files->data(QStringLiteral("users/%1/avatar.jpg").arg(uid)).has_value());
    }

    // "Mia!" passes the dialog's length rule and is refused by the backend: the dialog stays open
    // with what was typed and the reason, however long the rider reads, until the name changes;
    // "Mia_neu" is stored and closes it.
    void aRefusedUsernameStaysInItsDialogWithTheReason()
    {
        JourneyApp &app = this->app();
        JOURNEY_STEP(app, onOwnProfile(app));
        JOURNEY_STEP(app, app.tap(QStringLiteral("usernameChip")));
        JOURNEY_STEP(app, app.type(QStringLiteral("usernameField"), QStringLiteral("!")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("saveButton")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("usernameError")));
        app.advance(10'000);
        QVERIFY2(app.find(QStringLiteral("usernameError")), "the reason stays while the rider reads it");
        QCOMPARE(app.find(QStringLiteral("usernameField"))->property("text").toString(), QStringLiteral("Mia!"));
        QCOMPARE(app.find(QStringLiteral("usernameError"))->property("text").toString(),
                 QStringLiteral("3–24 Zeichen: Buchstaben, Zahlen, Punkt oder Unterstrich."));

        QTest::keyClick(app.window(), Qt::Key_Backspace);
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("usernameError")));
        JOURNEY_STEP(app, app.type(QStringLiteral("usernameField"), QStringLiteral("_neu")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("saveButton")));
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("usernameField")));
        JOURNEY_STEP(app, app.waitUntil([&app] { return app.findTextContaining(QStringLiteral("Wieder änderbar am ")); },
                                        QStringLiteral("the username chip waits for the next change")));
        const QString uid = app.backend().auth->currentAccount()->uid;
        const DocumentSnapshot stored = awaitUnhindered(app.backend().database->getDocument(DocumentPath(QStringLiteral("users"), uid)));
        QCOMPARE(stored.data.value(QStringLiteral("username")).toString(), QStringLiteral("Mia_neu"));
    }

    // Past 40 characters the display name's screen says why "Speichern" is greyed out; at 40 it is
    // quiet and the button answers.
    void aDisplayNameTooLongSaysWhy()
    {
        JourneyApp &app = this->app();
        JOURNEY_STEP(app, onOwnProfile(app));
        JOURNEY_STEP(app, app.tap(QStringLiteral("displayNameButton")));
        JOURNEY_STEP(app, app.type(QStringLiteral("nameField"), QString(38, QLatin1Char('a'))));
        QQuickItem *reason = app.waitFor(QStringLiteral("nameTooLong"));
        QVERIFY2(reason, qPrintable(app.failure()));
        QCOMPARE(reason->property("text").toString(), QStringLiteral("Höchstens 40 Zeichen."));
        QVERIFY(!app.find(QStringLiteral("saveName"))->property("shownEnabled").toBool());

        QTest::keyClick(app.window(), Qt::Key_Backspace);
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("nameTooLong")));
        QVERIFY(app.find(QStringLiteral("saveName"))->property("shownEnabled").toBool());
    }

    void theAvatarIsTheSquareAsMovedAndZoomed()
    {
        JourneyApp &app = this->app();
        JOURNEY_STEP(app, inTheCrop(app));
        QQuickItem *square = app.find(QStringLiteral("cropSquare"));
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

QUILLMERE_TEST_MAIN(ProfileEditorsJourneyTest)
#include "ProfileEditorsJourneyTest.moc"
