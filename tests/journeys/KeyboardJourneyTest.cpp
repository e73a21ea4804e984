#include "JourneyTestCase.h"
#include "TestRunner.h"

#include "backend/local/LocalAuth.h"
#include "drafts/ComposerDraft.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <functional>

namespace {

// What a rider types while no field is in sight: an address and a password meant for another
// program, and a marker that shows where they went.
const QString keyboardJourneyStrayKeys = QStringLiteral("rider@example.com geheim123 STRAYKEYS");

// Every text field and editor of the window, shown or hidden.
QList<QQuickItem *> keyboardJourneyFields(QQuickItem *root)
{
    QList<QQuickItem *> fields;
    const std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        if (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"))
            fields.append(item);
        for (QQuickItem *child : item->childItems())
            walk(child);
    };
    walk(root);
    return fields;
}

// The texts of every field of the window and of the signed-in rider's composer draft.
QStringList keyboardJourneyTexts(JourneyApp &app)
{
    QStringList texts;
    for (QQuickItem *field : keyboardJourneyFields(app.window()->contentItem()))
        texts.append(field->property("text").toString());
    if (const auto account = app.backend().auth->currentAccount()) {
        QFile caption(QDir(ComposerDraft::folder(account->uid)).filePath(QStringLiteral("caption.txt")));
        if (caption.open(QIODevice::ReadOnly))
            texts.append(QString::fromUtf8(caption.readAll()));
    }
    return texts;
}

// Types the stray keys at the window, as a keyboard does, and says where any of them landed.
QString keyboardJourneyTypeStray(JourneyApp &app)
{
    const QStringList before = keyboardJourneyTexts(app);
    QQuickItem *focused = app.window()->activeFocusItem();
    const QString holder = focused ? QString::fromLatin1(focused->metaObject()->className()) + QLatin1Char(' ')
                                         + focused->objectName()
                                   : QStringLiteral("nothing");
    for (const QChar character : keyboardJourneyStrayKeys)
        QTest::keyClick(app.window(), character.toLatin1());
    QTest::qWait(50);
    const QStringList after = keyboardJourneyTexts(app);
    if (after == before)
        return {};
    return QStringLiteral("the keys changed a field or the draft (the keyboard was with %1): %2")
        .arg(holder, after.join(QStringLiteral(" | ")));
}

} // namespace

// Keys typed with no field in sight go nowhere: after each sheet with text fields closes (by its
// button, by a tap beside it, or by publishing), a rider types an address and a password meant
// for another program, and no field of the app and no draft takes them. A sheet opened again
// shows what it held before. Return in the sign-in's password field signs in.
class KeyboardJourneyTest : public JourneyTestCase
{
    Q_OBJECT

private Q_SLOTS:
    void returnInThePasswordFieldSignsIn_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("German") << QStringLiteral("de");
        QTest::newRow("English") << QStringLiteral("en");
    }

    void returnInThePasswordFieldSignsIn()
    {
        QFETCH(QString, language);
        JourneyApp &app = this->app();
        app.devices().setLanguage(language);
        JOURNEY_STEP(app, app.start());
        JOURNEY_STEP(app, app.signUp(QStringLiteral("rosa@example.com"), QStringLiteral("Rosa")));
        JOURNEY_STEP(app, app.signOut());

        JOURNEY_STEP(app, app.type(QStringLiteral("emailField"), QStringLiteral("rosa@example.com")));
        JOURNEY_STEP(app, app.type(QStringLiteral("passwordField"), QString::fromLatin1(JourneyApp::password)));
        QTest::keyClick(app.window(), Qt::Key_Return);
        JOURNEY_STEP(app, app.acceptTerms());
        QVERIFY(app.backend().auth->currentAccount().has_value());
    }

    void keysTypedAfterASheetClosesGoNowhere()
    {
        JourneyApp &app = this->app();
        JOURNEY_STEP(app, app.start());
        JOURNEY_STEP(app, app.signUp(QStringLiteral("ilse@example.com"), QStringLiteral("Ilse")));
        const QString uid = app.backend().auth->currentAccount()->uid;

        // A text post, published: the sheet closes with its caption field in use.
        JOURNEY_STEP(app, app.tap(QStringLiteral("createButton")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("kind_Text")));
        JOURNEY_STEP(app, app.type(QStringLiteral("captionField"), QStringLiteral("Runde um den See")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("publishButton")));
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("composerPanel")));
        QString landed = keyboardJourneyTypeStray(app);
        QVERIFY2(landed.isEmpty(), qPrintable(landed));
        // The feed clears the draft once the post is made, on a worker.
        JOURNEY_STEP(app, app.waitUntil([&uid] { return ComposerDraft::caption(uid).isEmpty(); },
                                        QStringLiteral("the published draft is cleared")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("createButton")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("captionField")));
        QCOMPARE(app.find(QStringLiteral("captionField"))->property("text").toString(), QString());

        // A draft kept by "Abbrechen", then by a tap beside the sheet.
        JOURNEY_STEP(app, app.type(QStringLiteral("captionField"), QStringLiteral("Morgen zum Stausee")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("cancelButton")));
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("composerPanel")));
        landed = keyboardJourneyTypeStray(app);
        QVERIFY2(landed.isEmpty(), qPrintable(landed));
        JOURNEY_STEP(app, app.tap(QStringLiteral("createButton")));
        // The rider goes on typing once the draft is back.
        JOURNEY_STEP(app, app.waitUntil([&app] {
            const QQuickItem *field = app.find(QStringLiteral("captionField"));
            return field && field->property("text").toString() == QStringLiteral("Morgen zum Stausee");
        }, QStringLiteral("the draft's caption is back")));
        JOURNEY_STEP(app, app.type(QStringLiteral("captionField"), QStringLiteral(" frueh")));
        app.tapAt(QPoint(app.window()->width() / 2, 60));
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("composerPanel")));
        landed = keyboardJourneyTypeStray(app);
        QVERIFY2(landed.isEmpty(), qPrintable(landed));
        JOURNEY_STEP(app, app.waitUntil([&uid] { return ComposerDraft::caption(uid) == QStringLiteral("Morgen zum Stausee frueh"); },
                                        QStringLiteral("the draft's caption is written")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("createButton")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("captionField")));
        JOURNEY_STEP(app, app.waitUntil([&app] {
            return app.find(QStringLiteral("captionField"))->property("text").toString()
                == QStringLiteral("Morgen zum Stausee frueh");
        }, QStringLiteral("the draft's caption is back")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("cancelButton")));
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("composerPanel")));

        // A comment begun and left: the sheet closes by a tap above it.
        JOURNEY_STEP(app, app.tap(QStringLiteral("postsTab")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("commentButton")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("commentsPanel")));
        JOURNEY_STEP(app, app.type(QStringLiteral("commentInput"), QStringLiteral("Schoen")));
        app.tapAt(QPoint(app.window()->width() / 2, 60));
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("commentsPanel")));
        landed = keyboardJourneyTypeStray(app);
        QVERIFY2(landed.isEmpty(), qPrintable(landed));

        // A search begun and closed by its button.
        JOURNEY_STEP(app, app.tap(QStringLiteral("searchButton")));
        JOURNEY_STEP(app, app.type(QStringLiteral("searchSheet/searchField"), QStringLiteral("See")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("searchSheet/closeButton")));
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("searchSheet/searchField")));
        landed = keyboardJourneyTypeStray(app);
        QVERIFY2(landed.isEmpty(), qPrintable(landed));

        // The profile's bio editor, cancelled.
        JOURNEY_STEP(app, app.tap(QStringLiteral("tabButton5")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("bioChip")));
        JOURNEY_STEP(app, app.type(QStringLiteral("bioEditor"), QStringLiteral("Faehrt gern")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("cancelButton")));
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("bioEditor")));
        landed = keyboardJourneyTypeStray(app);
        QVERIFY2(landed.isEmpty(), qPrintable(landed));

        const QStringList warnings = app.qmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }
};

QUILLMERE_TEST_MAIN(KeyboardJourneyTest)
#include "KeyboardJourneyTest.moc"
