#include "engine/ReceivedSafetyRouter.h"
#include "engine/RideSafetyMonitor.h"
#include "engine/SafetyNotificationRouter.h"
#include "links/ContentLinkRouter.h"
#include "TestRunner.h"

#include "testing/TestPlatform.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

#include <memory>

// QML must see the very objects the C++ side routes through: a second instance would swallow
// requests (a link opened from QML that the root view never sees, a countdown QML never shows).
class SharedSingletonsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void qmlSingletonsAreTheSharedObjects()
    {
        const TestPlatform platform = TestPlatform::install();
        Q_UNUSED(platform);
        {
            QQmlEngine engine;
            engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
            QQmlComponent component(&engine);
            component.setData("import QtQml\nimport Quillmere.Shell\nimport Quillmere.Safety\n"
                              "QtObject {\n"
                              "    property QtObject links: ContentLinkRouter\n"
                              "    property QtObject monitor: RideSafetyMonitor\n"
                              "    property QtObject received: ReceivedSafetyRouter\n"
                              "    property QtObject ownAlerts: SafetyNotificationRouter\n"
                              "}",
                              QUrl());
            std::unique_ptr<QObject> object(component.create());
            QVERIFY2(object, qPrintable(component.errorString()));
            QCOMPARE(object->property("links").value<QObject *>(), &ContentLinkRouter::shared());
            QCOMPARE(object->property("monitor").value<QObject *>(), &RideSafetyMonitor::shared());
            QCOMPARE(object->property("received").value<QObject *>(),
                     &Platform::current().shared<ReceivedSafetyRouter>());
            QCOMPARE(object->property("ownAlerts").value<QObject *>(), &SafetyNotificationRouter::shared());
        }
        // The engine is gone and the shared objects are still there to be used.
        ContentLinkRouter::shared().open(QStringLiteral("post"), QStringLiteral("abc"));
        QCOMPARE(ContentLinkRouter::shared().request(), 1);
        Platform::uninstall();
    }
};

QUILLMERE_TEST_MAIN(SharedSingletonsTest)
#include "SharedSingletonsTest.moc"
