// The friends screens in QML: the safety hub pushes the friends map, the map's empty texts, and the
// location share button that a sending chat disables.
#include "TestRunner.h"

#include "localserver/LocalFriendFunctions.h"

#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFunctions.h"
#include "testing/FakeLocationService.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include "QmlScreen.h"

#include <QQuickItem>
#include <QTest>

namespace {

// The name serves as the local part of the mail address and as the username, so one test must not
// use a name twice. The tests treat the rider added last as the one in front of the screen.
QString addFriendsRider(TestPlatform &p, const QString &name)
{
    const QString uid = awaitTask(p.auth->createAccount(name + "@example.com", "secret-123")).uid;
    awaitTask(p.database->set(DocumentPath("users", uid), {{"username", name}}));
    return uid;
}

} // namespace

class FriendsScreensTest : public QObject
{
    Q_OBJECT

    TestPlatform p;
    // A member rather than a local, so that cleanup can close the view even when a failed check
    // has left the test early.
    qmlscreen::Screen screen;

private Q_SLOTS:
    void init()
    {
        p = TestPlatform::install();
        // The functions work on the database and clock of the platform just installed, so they are
        // registered after the install and again for each test.
        registerLocalFriendFunctions(*p.functions, *p.database, *p.clock);
    }

    void cleanup()
    {
        // The view is closed first and its queued events are handled while the platform is still
        // installed. Handling an event can post another, hence several rounds before the
        // uninstall.
        screen.close();
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        Platform::uninstall();
    }

    void theHubPushesTheFriendsMap()
    {
        addFriendsRider(p, "lena");
        QQuickItem *hub = screen.showSource("import QtQuick\nimport Quillmere.Safety\nSafetyView {}", {}, 2400);
        QVERIFY(hub);
        QQuickItem *link = nullptr;
        // The macro evaluates its expression again on each try, so link holds the row from the try
        // that succeeded. The title is German, so this test counts on German being the language
        // when none is set.
        QTRY_VERIFY((link = qmlscreen::visibleRowTitled(hub, QStringLiteral("Freunde-Karte"))) != nullptr);
        qmlscreen::click(link);
        QTRY_COMPARE(qmlscreen::visibleItems(hub, QStringLiteral("friendsMapPage")).size(), 1);
        QQuickItem *page = qmlscreen::visibleItems(hub, QStringLiteral("friendsMapPage")).first();
        // From here the search starts at the pushed page, so an item of the same name elsewhere in
        // the hub would not count. Lena has no friend relation, hence the noFriends item.
        QTRY_COMPARE(qmlscreen::visibleItems(page, QStringLiteral("friendsCard")).size(), 1);
        QTRY_COMPARE(qmlscreen::visibleItems(page, QStringLiteral("noFriends")).size(), 1);
    }

    // Without friends the map says how to get one; with friends, that none shares now.
    void theEmptyMapSaysWhatToDo_data()
    {
        // QtTest runs the slot of the same name without _data once per row, with init and cleanup
        // around each run, so no row sees the riders of another.
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("withFriend");
        QTest::addColumn<QString>("text");
        QTest::newRow("de, no friends") << "de" << false
                                        << "Noch keine bestätigten Freunde. Sende auf einem Profil „Freund hinzufügen“ – die Person muss zustimmen.";
        QTest::newRow("en, no friends says the same as de") << "en" << false
                                                           << "No confirmed friends yet. Send “Add friend” on a profile – the other person has to accept.";
        QTest::newRow("en, a friend who shares nothing") << "en" << true << "No friend is sharing their location right now.";
    }

    void theEmptyMapSaysWhatToDo()
    {
        QFETCH(QString, language);
        QFETCH(bool, withFriend);
        QFETCH(QString, text);
        p.setLanguage(language);
        const QString jonas = addFriendsRider(p, "jonas");
        const QString lena = addFriendsRider(p, "lena");
        if (withFriend) {
            // The id joins the two uids with the smaller one first, so a pair has one document
            // whoever asked: uids "a7" and "c2" give "a7_c2" in both directions.
            awaitTask(p.database->set(DocumentPath("friendRelations", jonas < lena ? jonas + "_" + lena : lena + "_" + jonas),
                                      {{"members", QVariantList{jonas, lena}}, {"requesterUid", jonas}, {"status", "FRIENDS"}}));
        }
        QQuickItem *view = screen.showSource("import QtQuick\nimport Quillmere.Chat\nFriendsMapView {}");
        QVERIFY(view);
        // The text is compared after the request for locations has gone out, since it depends on
        // what is known about friends. Exactly one request is expected for opening the view.
        QTRY_COMPARE(p.functions->callsTo("getFriendLocations").size(), 1);
        QTRY_COMPARE(qmlscreen::visibleItems(view, QStringLiteral("friendsMapEmpty")).first()->property("text").toString(), text);
        // Lena shares nothing in any of the rows, so the form for an invisible rider shows and the
        // one for a running share does not.
        QCOMPARE(qmlscreen::visibleItems(view, QStringLiteral("invisibleForm")).size(), 1);
        QVERIFY(qmlscreen::visibleItems(view, QStringLiteral("sharingForm")).isEmpty());
    }

    // A friend the rider blocked stays on the card, with a note that positions do not pass between
    // the two; the other friend's row has none.
    void aBlockedFriendsRowSaysNoPositionPasses_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("note");
        QTest::newRow("de") << "de" << "Blockiert: Ihr seht eure Standorte nicht, solange die Blockierung besteht.";
        QTest::newRow("en") << "en" << "Blocked: neither of you sees the other's location while the block stands.";
    }

    void aBlockedFriendsRowSaysNoPositionPasses()
    {
        QFETCH(QString, language);
        QFETCH(QString, note);
        p.setLanguage(language);
        const QString jonas = addFriendsRider(p, "jonas");
        const QString mia = addFriendsRider(p, "mia");
        const QString lena = addFriendsRider(p, "lena");
        for (const QString &other : {jonas, mia}) {
            awaitTask(p.database->set(DocumentPath("friendRelations", other < lena ? other + "_" + lena : lena + "_" + other),
                                      {{"members", QVariantList{other, lena}}, {"requesterUid", other}, {"status", "FRIENDS"}}));
        }
        // This id is not sorted, unlike that of a friend relation: the blocking rider comes first,
        // so lena_jonas is Lena's block of Jonas, and jonas_lena would be his block of her.
        awaitTask(p.database->set(DocumentPath("blockedUsers", lena + "_" + jonas),
                                  {{"currentUserId", lena}, {"blockedUserId", jonas}, {"createdAtEpochMillis", qint64(1)}}));
        QQuickItem *view = screen.showSource("import QtQuick\nimport Quillmere.Chat\nFriendsMapView {}");
        QVERIFY(view);
        QTRY_COMPARE(qmlscreen::visibleItems(view, QStringLiteral("friendRow")).size(), 2);
        const QList<QQuickItem *> notes = qmlscreen::visibleItems(view, QStringLiteral("blockedFriendNote"));
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.first()->property("text").toString(), note);
        // The row is found as the grandparent of the note, so another level of nesting in the QML
        // breaks this lookup. Its modelData then proves that the note stands at Jonas and not at
        // Mia.
        QQuickItem *row = notes.first()->parentItem()->parentItem();
        QCOMPARE(row->property("modelData").toMap().value("username").toString(), QStringLiteral("jonas"));
        // The note wraps inside its row, clear of the row's button, once the column is laid out.
        QTRY_VERIFY(notes.first()->y() > 0);
        // The note's y counts from its own parent, so its bottom edge is mapped into the row
        // before it is compared with the row's height.
        QVERIFY(notes.first()->mapToItem(row, QPointF(0, notes.first()->height())).y() <= row->height());
    }

    // The rider scrolls down to the share button and taps it; the answer appears below the button,
    // where the page ended a moment ago, and the page scrolls so that it shows.
    void aRefusedShareShowsWhyInView()
    {
        p.setLanguage("en");
        addFriendsRider(p, "lena");
        p.location->removeSource();
        // The height the page has above the tab bar of a small phone.
        QQuickItem *view = screen.showSource("import QtQuick\nimport Quillmere.Chat\nFriendsMapView {}", {}, 640);
        QVERIFY(view);
        QTRY_COMPARE(p.functions->callsTo("getFriendLocations").size(), 1);
        auto *page = qobject_cast<QQuickItem *>(view->property("flickable").value<QObject *>());
        QVERIFY(page);
        QTRY_VERIFY(page->property("contentHeight").toReal() > page->height());
        // The largest scroll offset is content height minus visible height: content of 900 in a
        // page of 640 gives 260. The page must be taller than its view, or there would be nothing
        // to scroll.
        page->setProperty("contentY", page->property("contentHeight").toReal() - page->height());
        QQuickItem *button = qmlscreen::visibleItems(view, QStringLiteral("startSharingButton")).first();
        QVERIFY(button->mapToItem(page, QPointF(0, button->height())).y() <= page->height());
        qmlscreen::click(button);
        QList<QQuickItem *> shown;
        QTRY_VERIFY(!(shown = qmlscreen::visibleItems(view, QStringLiteral("friendsMapMessage"))).isEmpty());
        QQuickItem *message = shown.first();
        QCOMPARE(message->property("text").toString(), QStringLiteral("This device has no location source."));
        // Content that grows by 40 at the end puts the message's bottom at 680 in a page of 640
        // until the page scrolls by 40. The second check makes sure that it did not scroll past
        // the message's top.
        QTRY_VERIFY(message->mapToItem(page, QPointF(0, message->height())).y() <= page->height());
        QVERIFY(message->mapToItem(page, QPointF(0, 0)).y() >= 0);
    }

    void aSendingChatDisablesTheShareButton()
    {
        QQuickItem *button = screen.showSource("import QtQuick\nimport Quillmere.Chat\nLocationShareButton { enabled: false }");
        QVERIFY(button);
        // Calling open by name bypasses the pointer handling that a disabled item already lacks,
        // so the refusal has to come from open itself. The same call after enabling shows that
        // nothing else held it back.
        QMetaObject::invokeMethod(button, "open");
        QVERIFY(!button->property("choosing").toBool());
        button->setProperty("enabled", true);
        QMetaObject::invokeMethod(button, "open");
        QVERIFY(button->property("choosing").toBool());
        QTRY_VERIFY(button->findChild<QObject *>(QStringLiteral("shareSheet"))->property("visible").toBool());
    }
};

// A Q_OBJECT class declared in a .cpp file needs its moc output included in that same file, after
// the class.
QUILLMERE_TEST_MAIN(FriendsScreensTest)
#include "FriendsScreensTest.moc"
