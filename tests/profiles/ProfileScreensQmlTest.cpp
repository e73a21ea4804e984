// The own profile's screens in QML where their behaviour matters: the bio's box that follows its
// cursor, the vehicle interests saved from the chips, the signed-out profile tab, and the menu's
// screens under one title bar.
#include "ProfilesFixtures.h"
#include "TestRunner.h"

#include "Platform.h"
#include "grid/ProfileMediaGridModel.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "session/AuthViewModel.h"

#include "QmlScreen.h"

#include <QQuickItem>
#include <QTest>

using namespace profilesfixtures;

class ProfileScreensQmlTest : public QObject
{
    Q_OBJECT

    TestPlatform p;
    qmlscreen::Screen screen;

    AuthViewModel &session() { return Platform::current().shared<AuthViewModel>(); }

    QQuickItem *showScreen(const QString &file, const QVariantMap &properties = {}, int height = qmlscreen::phoneHeight)
    {
        return screen.showFile(QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Profiles/qml/") + file), properties, height);
    }

    QQuickItem *child(const QString &name) { return screen.root()->findChild<QQuickItem *>(name); }

    int shownTexts(const QString &text)
    {
        return int(qmlscreen::visibleItems(screen.root(), [&text](QQuickItem *item) {
                       return item->property("text").toString() == text;
                   }).size());
    }

private Q_SLOTS:
    void init()
    {
        p = TestPlatform::install();
        p.setLanguage("de");
    }

    void cleanup()
    {
        screen.close();
    }

    // The bio's box grows to seven lines and then scrolls, keeping the cursor in sight while typing
    // and after Ctrl+Home and Ctrl+End.
    void theBioFollowsTheCursor()
    {
        QVERIFY(screen.showSource("import QtQuick\nimport Quillmere.Profiles\nItem { BioEditorSheet { objectName: 'bioSheet' } }"));
        QObject *sheet = screen.root()->findChild<QObject *>(QStringLiteral("bioSheet"));
        QVERIFY(sheet);
        QVERIFY(QMetaObject::invokeMethod(sheet, "openWith", Q_ARG(QString, QString())));
        QQuickItem *editor = nullptr;
        QTRY_VERIFY((editor = qmlscreen::findItem(screen.window()->contentItem(), QStringLiteral("bioEditor"))) != nullptr
                    && editor->isVisible());
        const QString wrong = qmlscreen::typedCursorOutOfSight(editor, 9);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    void vehicleInterestsStartFromTheRecordAndAreSaved()
    {
        const QString uid = addRider(p, "lena", {{"vehicleCategories", QVariantList{"SIMSON"}}});
        p.auth->markEmailVerified(uid);
        awaitTask(p.auth->reload());
        QTRY_VERIFY(session().hasCurrentUser());
        QQuickItem *view = showScreen("VehicleInterestsView.qml");
        QVERIFY(view);
        QCOMPARE(view->property("selected").toStringList(), QStringList{"SIMSON"});
        QQuickItem *save = child("saveButton");
        QVERIFY(save);
        QVERIFY(save->property("isEnabled").toBool());

        // Unmarking the last chip disables the button; marking chips enables it again.
        view->setProperty("selected", QStringList());
        QVERIFY(!save->property("isEnabled").toBool());
        view->setProperty("selected", QStringList{"E_BIKE", "MOPED"});
        QVERIFY(save->property("isEnabled").toBool());
        QMetaObject::invokeMethod(save, "action");
        QTRY_COMPARE(stored(p, "users/" + uid).value("vehicleCategories").toStringList(), (QStringList{"E_BIKE", "MOPED"}));
        QTRY_COMPARE(session().toastMessage(), QStringLiteral("Gespeichert."));

        // Leaving without saving and coming back shows the stored choice.
        view->setProperty("selected", QStringList{"OTHER"});
        view->setVisible(false);
        view->setVisible(true);
        QCOMPARE(view->property("selected").toStringList(), (QStringList{"E_BIKE", "MOPED"}));
    }

    void menuScreensShowOneTitle_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("title");
        QTest::newRow("the help page under the menu's bar") << "help" << "Hilfe & Über Quillmere";
        QTest::newRow("the hazard list with its own bar") << "hazardModeration" << "Meldungen moderieren";
    }

    void menuScreensShowOneTitle()
    {
        QFETCH(QString, row);
        QFETCH(QString, title);
        const QString uid = addRider(p, "lena", {{"isModerator", true}});
        p.auth->markEmailVerified(uid);
        awaitTask(p.auth->reload());
        QTRY_VERIFY(session().hasCurrentUser());
        QVERIFY(showScreen("ProfileView.qml", {{"openEditor", "menu"}}, 2400));
        QQuickItem *stack = child("profileStack");
        QTRY_COMPARE(stack->property("depth").toInt(), 2);
        QTRY_COMPARE(qmlscreen::visibleItems(screen.root(), "row_" + row).size(), 1);
        QTRY_VERIFY(!stack->property("busy").toBool());
        qmlscreen::click(qmlscreen::visibleItems(screen.root(), "row_" + row).first());
        QTRY_COMPARE(stack->property("depth").toInt(), 3);
        QTRY_VERIFY(!stack->property("busy").toBool());
        QCOMPARE(shownTexts(title), 1);

        // One way back, and it leads to the menu.
        const QList<QQuickItem *> back = qmlscreen::visibleItems(screen.root(), "backButton");
        QCOMPARE(back.size(), 1);
        qmlscreen::click(back.first());
        QTRY_COMPARE(stack->property("depth").toInt(), 2);
    }

    // Another rider's profile speaks the app's language: its counters read "Follower", "Gefolgt",
    // "Likes" in that order in German and their English words in English, and its empty grid
    // speaks of that rider's content, not of "your" content, which only the own profile says.
    void anotherRidersProfileSpeaksTheAppsLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("counters");
        QTest::addColumn<QString>("empty");
        QTest::addColumn<QString>("ownEmpty");
        QTest::newRow("German") << "de" << QStringList{"Follower", "Gefolgt", "Likes"} << "Noch keine Inhalte."
                                << "Hier erscheinen deine Inhalte.";
        QTest::newRow("English") << "en" << QStringList{"Followers", "Following", "Likes"} << "No content yet."
                                 << "Content appears here.";
    }

    void anotherRidersProfileSpeaksTheAppsLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, counters);
        QFETCH(QString, empty);
        QFETCH(QString, ownEmpty);
        p.setLanguage(language);
        const QString other = addRider(p, "mara");
        QVERIFY(showScreen("UserProfileView.qml", {{"uid", other}}, 2400));
        QTRY_VERIFY(child("counters") && child("counters")->isVisible());
        QStringList labels;
        qreal lastX = -1;
        for (const QString &name : {QStringLiteral("followerCounter"), QStringLiteral("followingCounter"),
                                    QStringLiteral("likesCounter")}) {
            QQuickItem *counter = child(name);
            QVERIFY(counter);
            QVERIFY2(counter->x() > lastX, qPrintable(name + " stands after the counter before it"));
            lastX = counter->x();
            labels.append(counter->property("label").toString());
        }
        QCOMPARE(labels, counters);
        QTRY_COMPARE(shownTexts(empty), 1);
        QCOMPARE(shownTexts(ownEmpty), 0);
        screen.close();

        // The own grid, empty, still speaks of the rider's own content.
        ProfileMediaGridModel own;
        own.setOwn(true);
        QVERIFY(showScreen("ProfileMediaGrid.qml", {{"model", QVariant::fromValue(&own)}, {"width", 390}}));
        QCOMPARE(shownTexts(ownEmpty), 1);
        QCOMPARE(shownTexts(empty), 0);
    }

    void theSignedOutTabShowsOnlyItsEmptyState()
    {
        QQuickItem *view = showScreen("ProfileView.qml");
        QVERIFY(view);
        QTRY_VERIFY(child("signedOut"));
        QVERIFY(child("signedOut")->isVisible());
        QVERIFY(!child("ownProfile")->isVisible());
    }
};

QUILLMERE_TEST_MAIN(ProfileScreensQmlTest)
#include "ProfileScreensQmlTest.moc"
