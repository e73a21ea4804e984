// The own profile's screens in QML where their behaviour matters: the vehicle interests saved from
// the chips, and the signed-out profile tab.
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

    QQuickItem *showScreen(const QString &file)
    {
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(engine.get(), QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Profiles/qml/") + file));
        screen.reset(qobject_cast<QQuickItem *>(component.create()));
        if (!screen) {
            qWarning().noquote() << component.errorString();
            return nullptr;
        }
        window = std::make_unique<QQuickWindow>();
        window->resize(390, 844);
        screen->setParentItem(window->contentItem());
        screen->setSize(QSizeF(390, 844));
        window->show();
        return screen.get();
    }

    QQuickItem *child(const QString &name) { return screen->findChild<QQuickItem *>(name); }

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
