// The app's sheets and popups opened as a rider opens them, with a tap on a screen already laid
// out: the confirmation sheets lie whole inside the window, the chat list and the add sheet open
// over the screens that hold them, and the garage list ends with its hint and the way to the
// scooter connection screen.
#include "AccountFixtures.h"
#include "FeedSearchModel.h"
#include "TestRunner.h"

#include "Platform.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "records/ScooterProfile.h"
#include "session/AuthViewModel.h"
#include "testing/TaskProbe.h"
#include "testing/TestPlatform.h"

#include "QmlScreen.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

// Each test follows one path: sign in where the screen needs a rider, show the screen, wait until
// it is laid out and at rest, then tap items found by objectName. The waits are part of the test,
// since a tap goes to the place where an item is at that moment.
class SheetsQmlTest : public QObject
{
    Q_OBJECT

    TestPlatform m_platform;
    qmlscreen::Screen m_screen;

    // Fetched anew on each call, because every test installs a platform of its own and a kept
    // reference would outlive the old one.
    AuthViewModel &session() { return Platform::current().shared<AuthViewModel>(); }

    // Everything the window shows, popups included (they live in the window's overlay).
    QQuickItem *shown() { return m_screen.window()->contentItem(); }

    void signIn()
    {
        const QString uid = fixtures::createPasswordAccount(m_platform, QStringLiteral("lena@example.com"), true);
        fixtures::storeProfile(m_platform, uid, {{QStringLiteral("username"), QStringLiteral("lena")}});
        // The account and its profile are in place before the reload; the session then publishes
        // the rider in its own time, so this is awaited.
        awaitTask(m_platform.auth->reload());
        QTRY_VERIFY(session().hasCurrentUser());
    }

    void storeVehicle(const QString &id)
    {
        // Needs signIn() first: the owner's uid comes from the session's current user, which is
        // dereferenced unchecked.
        const QString uid = session().currentUser()->uid;
        ScooterProfile scooter;
        scooter.id = id;
        scooter.ownerUid = uid;
        scooter.brand = QStringLiteral("Vespa");
        scooter.model = QStringLiteral("Sprint 50");
        scooter.vehicleCategory = VehicleCategory::moped;
        scooter.isSelected = true;
        // For the id v1 the path reads users/<uid>/garage/v1. The write is awaited, so a garage
        // opened afterwards finds the vehicle.
        awaitTask(m_platform.database->set(DocumentPath::parse(QStringLiteral("users/%1/garage/%2").arg(uid, id)),
                                           scooter.asFirestoreData()));
    }

    // The item lies whole inside the window.
    bool insideWindow(QQuickItem *item)
    {
        const QRectF area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        const QRectF window(0, 0, m_screen.window()->width(), m_screen.window()->height());
        // An item without width or height could lie inside and still not be tapped, so it fails
        // first. In a window 800 high, a button at 780 that is 50 high ends at 830 and fails as
        // well; one that just touches the edge passes.
        return item->width() > 0 && item->height() > 0 && window.contains(area);
    }

    // The open confirmation sheet shows its buttons inside the window, as tall as its content.
    void checkSheetInsideWindow()
    {
        // A failed check returns from this helper only, not from the test that called it, so
        // callers have it as their last step.
        QTRY_VERIFY(qmlscreen::theVisible(shown(), QStringLiteral("confirm")));
        QQuickItem *confirm = qmlscreen::theVisible(shown(), QStringLiteral("confirm"));
        QQuickItem *cancel = qmlscreen::theVisible(shown(), QStringLiteral("cancel"));
        QVERIFY(cancel);
        // Once its opening has settled: the wrong placement showed only then.
        QTest::qWait(300);
        // The message gives the button's top edge in the scene, which tells how far the sheet was
        // misplaced.
        QVERIFY2(insideWindow(confirm), qPrintable(QStringLiteral("confirm at %1").arg(confirm->mapToScene({0, 0}).y())));
        QVERIFY2(insideWindow(cancel), qPrintable(QStringLiteral("cancel at %1").arg(cancel->mapToScene({0, 0}).y())));
        // The rider can choose: "Abbrechen" closes the sheet.
        qmlscreen::click(cancel);
        QTRY_VERIFY(!qmlscreen::theVisible(shown(), QStringLiteral("confirm")));
    }

private Q_SLOTS:
    void init()
    {
        m_platform = TestPlatform::install();
        // The language is set before a screen is made, and the garage test compares German texts
        // word for word.
        m_platform.setLanguage(QStringLiteral("de"));
    }

    void cleanup()
    {
        m_screen.close();
        Platform::uninstall();
    }

    void itemMenuSheetsLieInsideTheWindow_data()
    {
        // Each value is the ending of an objectName: "delete" leads to entry_delete.
        QTest::addColumn<QString>("entry");
        QTest::newRow("delete") << "delete";
        QTest::newRow("block") << "block";
    }

    void itemMenuSheetsLieInsideTheWindow()
    {
        QFETCH(QString, entry);
        // The menu button is placed by itself in an empty item, far to the right, with deletion
        // allowed so that both entries can be tested.
        QVERIFY(m_screen.showSource("import QtQuick\nimport Quillmere.FeedScreens\n"
                                    "Item { ItemMenu { objectName: 'menuButton'; x: 340; y: 200; canDelete: true;"
                                    " authorName: 'mara' } }"));
        QVERIFY(QTest::qWaitForWindowExposed(m_screen.window()));
        QTest::qWait(200);
        qmlscreen::click(qmlscreen::theVisible(shown(), QStringLiteral("menuButton")));
        QTRY_VERIFY(qmlscreen::theVisible(shown(), QStringLiteral("entry_") + entry));
        // An entry can be visible before it has been laid out; with no height yet, the tap would
        // miss it.
        QTRY_VERIFY(qmlscreen::theVisible(shown(), QStringLiteral("entry_") + entry)->height() > 0);
        qmlscreen::click(qmlscreen::theVisible(shown(), QStringLiteral("entry_") + entry));
        checkSheetInsideWindow();
    }

    void settingsMenuSheetsLieInsideTheWindow_data()
    {
        // The values are the objectNames of the rows to tap.
        QTest::addColumn<QString>("row");
        QTest::newRow("log out") << "logoutRow";
        QTest::newRow("delete the account") << "deleteRow";
    }

    void settingsMenuSheetsLieInsideTheWindow()
    {
        QFETCH(QString, row);
        signIn();
        QVERIFY(m_screen.showFile(QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Profiles/qml/ProfileView.qml")),
                                  {{QStringLiteral("openEditor"), QStringLiteral("menu")}}, 2400));
        // Exactly one, not at least one: a second visible row of that name would leave it open
        // which one the tap is meant for.
        QTRY_COMPARE(qmlscreen::visibleItems(shown(), row).size(), 1);
        // The stack is busy while it slides a page in. A tap in that time would aim at a row that
        // is still moving.
        QTRY_VERIFY(!m_screen.root()->findChild<QQuickItem *>(QStringLiteral("profileStack"))->property("busy").toBool());
        qmlscreen::click(qmlscreen::theVisible(shown(), row));
        checkSheetInsideWindow();
    }

    // The menu's "Messages" opens the chat list; nothing is left behind to take the taps.
    void settingsMenuOpensTheChatList()
    {
        signIn();
        QVERIFY(m_screen.showFile(QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Profiles/qml/ProfileView.qml")),
                                  {{QStringLiteral("openEditor"), QStringLiteral("menu")}}, 2400));
        QQuickItem *stack = m_screen.root()->findChild<QQuickItem *>(QStringLiteral("profileStack"));
        // Depth 2 is the menu over the profile. The chat list makes it 3, and its back button must
        // return to 2, not to the profile itself.
        QTRY_COMPARE(stack->property("depth").toInt(), 2);
        QTRY_COMPARE(qmlscreen::visibleItems(shown(), QStringLiteral("row_chatList")).size(), 1);
        QTRY_VERIFY(!stack->property("busy").toBool());
        qmlscreen::click(qmlscreen::theVisible(shown(), QStringLiteral("row_chatList")));
        QTRY_COMPARE(stack->property("depth").toInt(), 3);
        QTRY_VERIFY(qmlscreen::theVisible(shown(), QStringLiteral("segments")));
        // The chat list brings its own bar: one way back, and it leads to the menu.
        QTRY_COMPARE(qmlscreen::visibleItems(shown(), QStringLiteral("backButton")).size(), 1);
        qmlscreen::click(qmlscreen::theVisible(shown(), QStringLiteral("backButton")));
        QTRY_COMPARE(stack->property("depth").toInt(), 2);
    }

    void messagesButtonOpensTheChatList()
    {
        signIn();
        // The button stands alone in an empty item, so the chat list has to open without help from
        // a surrounding screen.
        QVERIFY(m_screen.showSource("import QtQuick\nimport Quillmere.Chat\n"
                                    "Item { ChatEntryButton { objectName: 'messagesButton'; x: 300; y: 60 } }"));
        QVERIFY(QTest::qWaitForWindowExposed(m_screen.window()));
        qmlscreen::click(qmlscreen::theVisible(shown(), QStringLiteral("messagesButton")));
        QTRY_VERIFY(qmlscreen::theVisible(shown(), QStringLiteral("segments")));
        QVERIFY(qmlscreen::theVisible(shown(), QStringLiteral("chatStack")));
    }

    // The search sheet opens ready to type, and pulling its drag indicator down closes it.
    void searchSheetTakesTheKeyboardAndClosesWhenPulledDown()
    {
        // The model lives on the test's own stack and the view only borrows it, so it has to
        // outlast the screen.
        FeedSearchModel search;
        QSignalSpy closing(&search, &FeedSearchModel::closeRequested);
        QVERIFY(m_screen.showSource("import QtQuick\nimport Quillmere.FeedScreens\nFeedSearchView {}",
                                    {{QStringLiteral("model"), QVariant::fromValue<QObject *>(&search)}}));
        // Active, not merely exposed: an item gets active focus only in an active window.
        QVERIFY(QTest::qWaitForWindowActive(m_screen.window()));
        QQuickItem *input = qmlscreen::findItem(m_screen.root(), QStringLiteral("input"));
        QVERIFY(input);
        QTRY_VERIFY(input->hasActiveFocus());

        QQuickItem *indicator = qmlscreen::theVisible(m_screen.root(), QStringLiteral("dragIndicator"));
        QVERIFY(indicator);
        // Mouse events are sent to the window, so the indicator's centre is converted to scene
        // coordinates.
        const QPoint start = indicator->mapToScene(QPointF(indicator->width() / 2, indicator->height() / 2)).toPoint();
        QTest::mousePress(m_screen.window(), Qt::LeftButton, {}, start);
        // Ten moves of 15 add up to 150, the point of the release, with 10 ms between them. The
        // sheet thus sees a drag in steps and not one jump.
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(m_screen.window(), start + QPoint(0, 15 * step), 10);
        QTest::mouseRelease(m_screen.window(), Qt::LeftButton, {}, start + QPoint(0, 150), 10);
        // Exactly one request: the pull must not ask again on release.
        QTRY_COMPARE(closing.count(), 1);
        // The sheet goes before its state does.
        m_screen.close();
    }

    void garageListEndsWithItsHintAndTheConnectionRow()
    {
        signIn();
        // The vehicle comes after the sign-in, which supplies its owner, and before the view, so
        // the list has a row to which the hint applies.
        storeVehicle(QStringLiteral("v1"));
        QVERIFY(m_screen.showFile(QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Garage/screens/qml/GarageView.qml"))));
        QTRY_VERIFY(qmlscreen::visibleWithText(shown(),
                                               QStringLiteral("Zum Löschen nach links wischen · Foto antippen zum Ändern")));
        QTRY_VERIFY(qmlscreen::theVisible(shown(), QStringLiteral("connectionRow")));
        QVERIFY(qmlscreen::visibleWithText(shown(), QStringLiteral("Roller verbinden")));

        QQuickItem *stack = m_screen.root()->findChild<QQuickItem *>(QStringLiteral("garageStack"));
        QTRY_VERIFY(!stack->property("busy").toBool());
        qmlscreen::click(qmlscreen::theVisible(shown(), QStringLiteral("connectionRow")));
        // Depth 2 is the connection screen over the garage list; its search button proves that the
        // page has content too.
        QTRY_COMPARE(stack->property("depth").toInt(), 2);
        QTRY_VERIFY(qmlscreen::theVisible(shown(), QStringLiteral("startSearch")));
    }

    void addVehicleOpensTheAddSheet()
    {
        signIn();
        QVERIFY(m_screen.showFile(QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Garage/screens/qml/GarageView.qml"))));
        QTRY_VERIFY(qmlscreen::theVisible(shown(), QStringLiteral("addButton")));
        qmlscreen::click(qmlscreen::theVisible(shown(), QStringLiteral("addButton")));
        // Looked up as a plain QObject, because a Qt Quick popup is not an item and a search for
        // QQuickItem would not find it.
        auto *sheet = m_screen.root()->findChild<QObject *>(QStringLiteral("addSheet"));
        QVERIFY(sheet);
        // A popup reports opened only when its opening transition has ended, so this waits longer
        // than visibility would.
        QTRY_VERIFY(sheet->property("opened").toBool());
        auto *content = sheet->property("contentItem").value<QQuickItem *>();
        // The sheet's content item is a loader. An open sheet could still be empty, so the item
        // inside it is awaited as well.
        QTRY_VERIFY(content->property("item").value<QQuickItem *>());
    }
};

QUILLMERE_TEST_MAIN(SheetsQmlTest)
#include "SheetsQmlTest.moc"
