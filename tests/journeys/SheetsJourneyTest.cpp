#include "JourneyTestCase.h"
#include "SafetyJourneySteps.h"
#include "StartedIn.h"
#include "TestRunner.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

// Sheets as a rider meets them: the composer refuses what is typed past a video title's limit where
// it is typed and says the limit; the file picker keeps its place and the row under the finger while
// the folder's entries change; a confirmation sheet closes on Escape as on a phone's back.
class SheetsJourneyTest : public JourneyTestCase
{
    Q_OBJECT

    static bool writeSheetsMovie(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("movie") == 5;
    }

    // The file name of the picker's row at the window's `point`; empty when there is none.
    static QString rowNameAt(JourneyApp &app, const QPointF &point)
    {
        QQuickItem *list = app.find(QStringLiteral("filePickerList"));
        if (!list)
            return {};
        QQuickItem *content = list->property("contentItem").value<QQuickItem *>();
        QQuickItem *row = content ? content->childAt(content->mapFromScene(point).x(), content->mapFromScene(point).y()) : nullptr;
        return row ? row->property("fileName").toString() : QString();
    }

private Q_SLOTS:
    void aVideoTitleRefusesWhatGoesPastItsLimit()
    {
        JourneyApp &app = this->app();
        JOURNEY_STEP(app, app.start());
        JOURNEY_STEP(app, app.signUp(QStringLiteral("tilda@example.com"), QStringLiteral("Tilda")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("createButton")));

        // 80 characters fill the title.
        const QString title = QStringLiteral("Long title ").repeated(8).left(80);
        JOURNEY_STEP(app, app.type(QStringLiteral("captionField"), title));
        QQuickItem *field = app.find(QStringLiteral("captionField"));
        QVERIFY(field);
        QCOMPARE(field->property("text").toString(), title);
        QVERIFY2(!app.findText(QStringLiteral("Höchstens 80 Zeichen.")), "the limit is said before it is reached");

        // Further keys change nothing, the cursor stays at the end, and the limit is said.
        for (const char key : {'X', 'Y', 'Z'})
            QTest::keyClick(app.window(), key);
        QCOMPARE(field->property("text").toString(), title);
        QCOMPARE(field->property("cursorPosition").toInt(), 80);
        JOURNEY_STEP(app, app.waitUntil([&app] { return app.findText(QStringLiteral("Höchstens 80 Zeichen.")); },
                                        QStringLiteral("the composer says the title's limit")));
        QVERIFY(app.findText(QStringLiteral("80/80")));

        // In the middle of the title too: the key is refused there and the cursor stays there.
        for (int step = 0; step < 5; ++step)
            QTest::keyClick(app.window(), Qt::Key_Left);
        QTest::keyClick(app.window(), 'Q');
        QCOMPARE(field->property("text").toString(), title);
        QCOMPARE(field->property("cursorPosition").toInt(), 75);

        // A deletion fits: the limit is no longer said, and a key goes in where the cursor stands.
        QTest::keyClick(app.window(), Qt::Key_Backspace);
        QTest::keyClick(app.window(), 'Q');
        const QString edited = title.left(74) + QLatin1Char('Q') + title.mid(75);
        QCOMPARE(field->property("text").toString(), edited);
        QCOMPARE(field->property("cursorPosition").toInt(), 75);
        QCOMPARE(app.find(QStringLiteral("captionProblem")), nullptr);
    }

    void thePickerKeepsItsPlaceWhileTheFolderChanges()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        for (int clip = 10; clip < 45; ++clip)
            QVERIFY(writeSheetsMovie(home.filePath(QStringLiteral("ride-%1.mp4").arg(clip))));
        const StartedIn startedIn(home.path());

        JourneyApp &app = this->app();
        JOURNEY_STEP(app, app.start());
        JOURNEY_STEP(app, app.signUp(QStringLiteral("pia@example.com"), QStringLiteral("Pia")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("createButton")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("pickerArea")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("filePickerRow_ride-10.mp4")));

        // The rider pulls the 35 movies up with a finger and holds before letting go, so that the
        // list stops in its middle, clear of both ends.
        QQuickItem *list = app.find(QStringLiteral("filePickerList"));
        QVERIFY(list);
        const QPoint start = list->mapToScene(QPointF(list->width() / 2, list->height() * 0.8)).toPoint();
        const QPoint travel(0, int(list->height() * 0.5));
        app.drag(start, -travel, 400);
        JOURNEY_STEP(app, app.waitUntil([list] { return !list->property("moving").toBool(); },
                                        QStringLiteral("the list rests after the swipe")));
        QVERIFY2(list->property("contentY").toDouble() > 100, "the swipe did not scroll the list");
        QVERIFY2(!list->property("atYEnd").toBool(), "the swipe ran the list to its end");

        const QPointF finger = list->mapToScene(QPointF(list->width() / 2, list->height() / 2));
        const QString seen = rowNameAt(app, finger);
        QVERIFY2(seen.startsWith(QStringLiteral("ride-")), qPrintable(QStringLiteral("under the finger: ") + seen));

        // Entries come and go above and below it, as in a busy temporary folder.
        QVERIFY(writeSheetsMovie(home.filePath(QStringLiteral("aaa-new.mp4"))));
        QVERIFY(writeSheetsMovie(home.filePath(QStringLiteral("ride-05.mp4"))));
        QVERIFY(QFile::remove(home.filePath(QStringLiteral("ride-44.mp4"))));
        JOURNEY_STEP(app, app.waitUntil([&app] { return app.find(QStringLiteral("filePickerList"))->property("count").toInt() == 36; },
                                        QStringLiteral("the picker lists the folder's new entries")));
        QVERIFY(QFile::remove(home.filePath(QStringLiteral("ride-05.mp4"))));
        JOURNEY_STEP(app, app.waitUntil([&app] { return app.find(QStringLiteral("filePickerList"))->property("count").toInt() == 35; },
                                        QStringLiteral("the picker drops the gone entry")));
        QCOMPARE(rowNameAt(app, finger), seen);

        // A tap there chooses the row the rider saw.
        app.tapAt(finger.toPoint());
        JOURNEY_STEP(app, app.waitUntil(
                              [&app, seen] {
                                  QQuickItem *row = app.find(QStringLiteral("filePickerRow_") + seen);
                                  return row && row->property("chosen").toBool();
                              },
                              QStringLiteral("the tapped row is chosen")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("filePickerCancel")));
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("filePickerList")));
    }

    void escapeClosesAConfirmationSheet()
    {
        JourneyApp &app = this->app();
        setUpMarasPassWithBen(app, QStringLiteral("ben@example.com"));
        if (QTest::currentTestFailed())
            return;

        // The SOS confirmation: Escape cancels it, and no countdown starts.
        JOURNEY_STEP(app, app.tap(QStringLiteral("sosCard/sosButton/sosCircle")));
        JOURNEY_STEP(app, app.waitUntil([&app] { return app.findText(QStringLiteral("SOS jetzt auslösen?")); },
                                        QStringLiteral("a tap on the SOS button asks to confirm")));
        QTest::keyClick(app.window(), Qt::Key_Escape);
        JOURNEY_STEP(app, app.waitUntil([&app] { return !app.findText(QStringLiteral("SOS jetzt auslösen?")); },
                                        QStringLiteral("Escape closes the SOS confirmation")));
        app.advance(2000);
        QVERIFY2(!app.find(QStringLiteral("countdownCover/secondsLeft")), "Escape started the SOS");

        // The sign-out sheet: Escape keeps the rider signed in.
        JOURNEY_STEP(app, app.tap(QStringLiteral("tabButton5")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("menuButton")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("logoutRow")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("logoutConfirmation/confirm")));
        QTest::keyClick(app.window(), Qt::Key_Escape);
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("logoutConfirmation/confirm")));
        QVERIFY2(!app.find(QStringLiteral("signInButton")), "Escape signed the rider out");
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("logoutRow")));
    }
};

QUILLMERE_TEST_MAIN(SheetsJourneyTest)
#include "SheetsJourneyTest.moc"
