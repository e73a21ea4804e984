#include "JourneyTestCase.h"
#include "StartedIn.h"
#include "TestRunner.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QQuickItem>
#include <QTemporaryDir>

// A rider picks the picture of a photo post through the app's own file picker, with the mouse: a
// first try is cancelled and leaves the composer as it was; the second opens a folder, chooses the
// picture and opens it, and the composer shows it.
class FilePickerJourneyTest : public JourneyTestCase
{
    Q_OBJECT

private Q_SLOTS:
    void aPhotoPostsPictureIsPickedInThePicker()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Fotos")));
        QImage picture(1200, 800, QImage::Format_RGB32);
        picture.fill(QColor(0x2f, 0x80, 0xed));
        QVERIFY(picture.save(home.filePath(QStringLiteral("Fotos/ride.png")), "PNG"));
        QFile notes(home.filePath(QStringLiteral("Fotos/notes.txt")));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.close();
        const StartedIn startedIn(home.path());

        JourneyApp &app = this->app();
        JOURNEY_STEP(app, app.start());
        JOURNEY_STEP(app, app.signUp(QStringLiteral("pia@example.com"), QStringLiteral("Pia")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("createButton")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("kind_Bild")));

        // Cancelled: nothing is picked and the composer takes taps again.
        JOURNEY_STEP(app, app.tap(QStringLiteral("pickerArea")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("filePickerRow_Fotos")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("filePickerCancel")));
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("filePickerList")));
        QVERIFY2(!app.find(QStringLiteral("pickedImage")), "a cancelled pick showed a picture");

        JOURNEY_STEP(app, app.tap(QStringLiteral("pickerArea")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("filePickerRow_Fotos")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("filePickerRow_ride.png")));
        QVERIFY2(!app.find(QStringLiteral("filePickerRow_notes.txt")), "the picture picker lists a text file");
        JOURNEY_STEP(app, app.tap(QStringLiteral("filePickerRow_ride.png")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("filePickerOpen")));
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("filePickerList")));
        JOURNEY_STEP(app, app.waitUntil(
                              [&app] {
                                  QQuickItem *picked = app.find(QStringLiteral("pickedImage"));
                                  return picked && picked->property("status").toInt() == 1; // Image.Ready
                              },
                              QStringLiteral("the picked picture shows in the composer")));
    }
};

QUILLMERE_TEST_MAIN(FilePickerJourneyTest)
#include "FilePickerJourneyTest.moc"
