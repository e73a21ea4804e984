#include "JourneyTestCase.h"
#include "StartedIn.h"
#include "TestRunner.h"

#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString escapeJourneyText(JourneyApp &app, const QString &path)
{
    QQuickItem *item = app.find(path);
    return item ? item->property("text").toString() : QString();
}

} // namespace

// Escape closes the topmost thing open that has a way to close, as its own Cancel or a tap beside
// it does, and nothing beneath it: the file picker over the composer, the composer, the garage's
// add sheet, the feed header's menu, the comments sheet. (The editor's and the console's are in
// their journeys.)
class EscapeJourneyTest : public JourneyTestCase
{
    Q_OBJECT

private Q_SLOTS:
    void escapeClosesTheTopmostLayer()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const StartedIn startedIn(home.path());
        JourneyApp &app = this->app();
        JOURNEY_STEP(app, app.start());
        JOURNEY_STEP(app, app.signUp(QStringLiteral("pia@example.com"), QStringLiteral("Pia")));

        // The picker over the composer: Escape closes the picker only, and the draft stays.
        JOURNEY_STEP(app, app.tap(QStringLiteral("createButton")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("kind_Text")));
        JOURNEY_STEP(app, app.type(QStringLiteral("captionField"), QStringLiteral("Erste Ausfahrt am See")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("kind_Bild")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("pickerArea")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("filePickerList")));
        QTest::keyClick(app.window(), Qt::Key_Escape);
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("filePickerList")));
        app.advance(500);
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("composerPanel")));
        QCOMPARE(escapeJourneyText(app, QStringLiteral("captionField")), QStringLiteral("Erste Ausfahrt am See"));

        // Escape on the composer itself is its "Abbrechen", once it had the keyboard and once freshly
        // opened: it closes, and the draft is there when it opens again.
        for (int time = 0; time < 2; ++time) {
            QTest::keyClick(app.window(), Qt::Key_Escape);
            JOURNEY_STEP(app, app.waitGone(QStringLiteral("composerPanel")));
            JOURNEY_STEP(app, app.tap(QStringLiteral("createButton")));
            JOURNEY_STEP(app, app.waitFor(QStringLiteral("composerPanel")));
        }
        JOURNEY_STEP(app, app.waitUntil([&app] {
            return escapeJourneyText(app, QStringLiteral("captionField")) == QLatin1String("Erste Ausfahrt am See");
        }, QStringLiteral("the draft's caption is back")));

        // A text post, for the comments below.
        JOURNEY_STEP(app, app.tap(QStringLiteral("kind_Text")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("publishButton")));
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("composerPanel")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("postsTab")));
        JOURNEY_STEP(app, app.waitUntil([&app] { return app.findText(QStringLiteral("Erste Ausfahrt am See")); },
                                        QStringLiteral("the text post shows in the feed")));

        // The comments sheet, with the keyboard in its field and without.
        JOURNEY_STEP(app, app.tap(QStringLiteral("commentButton")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("commentsPanel")));
        QTest::keyClick(app.window(), Qt::Key_Escape);
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("commentsPanel")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("commentButton")));
        JOURNEY_STEP(app, app.type(QStringLiteral("commentInput"), QStringLiteral("Schoen")));
        QTest::keyClick(app.window(), Qt::Key_Escape);
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("commentsPanel")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("commentButton")));

        // The feed header's menu.
        JOURNEY_STEP(app, app.tap(QStringLiteral("categoryMenuButton")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("categoryAll")));
        QTest::keyClick(app.window(), Qt::Key_Escape);
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("categoryAll")));

        // The garage's add sheet, first untouched (nothing in it has the keyboard), then with a brand
        // typed: Escape leaves the garage empty.
        JOURNEY_STEP(app, app.tap(QStringLiteral("tabButton1")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("emptyAddButton")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("addSheet/brandField")));
        QTest::keyClick(app.window(), Qt::Key_Escape);
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("addSheet/brandField")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("emptyAddButton")));
        JOURNEY_STEP(app, app.type(QStringLiteral("addSheet/brandField"), QStringLiteral("Voltaro")));
        QTest::keyClick(app.window(), Qt::Key_Escape);
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("addSheet/brandField")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("emptyAddButton")));
    }
};

QUILLMERE_TEST_MAIN(EscapeJourneyTest)
#include "EscapeJourneyTest.moc"
