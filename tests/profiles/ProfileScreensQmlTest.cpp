// The own profile's screens in QML where their behaviour matters: the vehicle interests saved from
// the chips, the signed-out profile tab, and the menu's screens under one title bar.
#include "ProfilesFixtures.h"
#include "TestRunner.h"

#include "Platform.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "session/AuthViewModel.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <functional>
#include <memory>

using namespace profilesfixtures;

class ProfileScreensQmlTest : public QObject
{
    Q_OBJECT

    TestPlatform p;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQuickItem> screen;

    AuthViewModel &session() { return Platform::current().shared<AuthViewModel>(); }

    QQuickItem *showScreen(const QString &file, const QVariantMap &properties = {}, int height = 844)
    {
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(engine.get(), QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Profiles/qml/") + file));
        screen.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties(properties)));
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

    QQuickItem *child(const QString &name) { return screen->findChild<QQuickItem *>(name); }

    // The visible items below `item` that `matches` accepts (delegates are no QObject children).
    static void collectShown(QQuickItem *item, const std::function<bool(QQuickItem *)> &matches, QList<QQuickItem *> &found)
    {
        for (QQuickItem *child : item->childItems()) {
            if (!child->isVisible())
                continue;
            if (matches(child))
                found.append(child);
            collectShown(child, matches, found);
        }
    }

    QList<QQuickItem *> shownNamed(const QString &name)
    {
        QList<QQuickItem *> found;
        collectShown(screen.get(), [&name](QQuickItem *item) { return item->objectName() == name; }, found);
        return found;
    }

    int shownTexts(const QString &text)
    {
        QList<QQuickItem *> found;
        collectShown(screen.get(), [&text](QQuickItem *item) { return item->property("text").toString() == text; }, found);
        return int(found.size());
    }

    void click(QQuickItem *item)
    {
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre.toPoint());
    }

private Q_SLOTS:
    void init()
    {
        p = TestPlatform::install();
        p.setLanguage("de");
    }

    void cleanup()
    {
        screen.reset();
        window.reset();
        engine.reset();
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
        QTest::newRow("the help page under the menu's bar") << "help" << "Hilfe & Über QuillMere";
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
        QTRY_COMPARE(shownNamed("row_" + row).size(), 1);
        QTRY_VERIFY(!stack->property("busy").toBool());
        click(shownNamed("row_" + row).first());
        QTRY_COMPARE(stack->property("depth").toInt(), 3);
        QTRY_VERIFY(!stack->property("busy").toBool());
        QCOMPARE(shownTexts(title), 1);

        // One way back, and it leads to the menu.
        const QList<QQuickItem *> back = shownNamed("backButton");
        QCOMPARE(back.size(), 1);
        click(back.first());
        QTRY_COMPARE(stack->property("depth").toInt(), 2);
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
