// The friends screens in QML: the safety hub pushes the friends map, the map's empty texts, and the
// location share button that a sending chat disables.
#include "TestRunner.h"

#include "localserver/LocalFriendFunctions.h"

#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFunctions.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// The visible items below `root` (not `root` itself) that `matches` accepts, in tree order.
QList<QQuickItem *> visibleItems(QQuickItem *root, const std::function<bool(QQuickItem *)> &matches)
{
    QList<QQuickItem *> found;
    QList<QQuickItem *> pending = root ? root->childItems() : QList<QQuickItem *>();
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeFirst();
        if (!item->isVisible())
            continue;
        if (matches(item))
            found.append(item);
        pending = item->childItems() + pending;
    }
    return found;
}

QList<QQuickItem *> friendsItems(QQuickItem *root, const QString &objectName)
{
    return visibleItems(root, [&objectName](QQuickItem *item) { return item->objectName() == objectName; });
}

// A row of the safety hub, found by its title.
QQuickItem *rowTitled(QQuickItem *root, const QString &title)
{
    const QList<QQuickItem *> rows = visibleItems(root, [&title](QQuickItem *item) {
        return item->property("title").toString() == title && item->property("subtitle").isValid();
    });
    return rows.isEmpty() ? nullptr : rows.first();
}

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
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQuickItem> screen;

    QQuickItem *show(const QByteArray &qml, int height = 844)
    {
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(engine.get());
        component.setData(qml, QUrl(QStringLiteral("qrc:/FriendsScreensTest.qml")));
        screen.reset(qobject_cast<QQuickItem *>(component.create()));
        if (!screen) {
            qWarning().noquote() << component.errorString();
            return nullptr;
        }
        window = std::make_unique<QQuickWindow>();
        window->resize(390, height);
        screen->setParentItem(window->contentItem());
        screen->setSize(QSizeF(390, height));
        window->show();
        return screen.get();
    }

private Q_SLOTS:
    void init()
    {
        p = TestPlatform::install();
        registerLocalFriendFunctions(*p.functions, *p.database, *p.clock);
    }

    void cleanup()
    {
        screen.reset();
        window.reset();
        engine.reset();
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        Platform::uninstall();
    }

    void theHubPushesTheFriendsMap()
    {
        addFriendsRider(p, "lena");
        QQuickItem *hub = show("import QtQuick\nimport Quillmere.Safety\nSafetyView {}", 2400);
        QVERIFY(hub);
        QQuickItem *link = nullptr;
        QTRY_VERIFY((link = rowTitled(hub, QStringLiteral("Freunde-Karte"))) != nullptr);
        const QPointF centre = link->mapToScene(QPointF(link->width() / 2, link->height() / 2));
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre.toPoint());
        QTRY_COMPARE(friendsItems(hub, QStringLiteral("friendsMapPage")).size(), 1);
        QQuickItem *page = friendsItems(hub, QStringLiteral("friendsMapPage")).first();
        QTRY_COMPARE(friendsItems(page, QStringLiteral("friendsCard")).size(), 1);
        QTRY_COMPARE(friendsItems(page, QStringLiteral("noFriends")).size(), 1);
    }

    // Without friends the map says how to get one; with friends, that none shares now.
    void theEmptyMapSaysWhatToDo_data()
    {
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
            awaitTask(p.database->set(DocumentPath("friendRelations", jonas < lena ? jonas + "_" + lena : lena + "_" + jonas),
                                      {{"members", QVariantList{jonas, lena}}, {"requesterUid", jonas}, {"status", "FRIENDS"}}));
        }
        QQuickItem *view = show("import QtQuick\nimport Quillmere.Chat\nFriendsMapView {}");
        QVERIFY(view);
        QTRY_COMPARE(p.functions->callsTo("getFriendLocations").size(), 1);
        QTRY_COMPARE(friendsItems(view, QStringLiteral("friendsMapEmpty")).first()->property("text").toString(), text);
        QCOMPARE(friendsItems(view, QStringLiteral("invisibleForm")).size(), 1);
        QVERIFY(friendsItems(view, QStringLiteral("sharingForm")).isEmpty());
    }

    void aSendingChatDisablesTheShareButton()
    {
        QQuickItem *button = show("import QtQuick\nimport Quillmere.Chat\nLocationShareButton { enabled: false }");
        QVERIFY(button);
        QMetaObject::invokeMethod(button, "open");
        QVERIFY(!button->property("choosing").toBool());
        button->setProperty("enabled", true);
        QMetaObject::invokeMethod(button, "open");
        QVERIFY(button->property("choosing").toBool());
        QTRY_VERIFY(button->findChild<QObject *>(QStringLiteral("shareSheet"))->property("visible").toBool());
    }
};

QUILLMERE_TEST_MAIN(FriendsScreensTest)
#include "FriendsScreensTest.moc"
