/*
 * Checks that QML code sees the same session object as C++ through the Quillmere.Accounts module.
 * A small inline scene binds to session properties, compares an enum value, creates a consent
 * model of its own and calls a session method on completion. The effect is then read back from
 * C++, once while the engine lives and once after it is gone.
 */
#include "session/AuthViewModel.h"
#include "TestRunner.h"

#include "testing/TestPlatform.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

#include <memory>

// What the screens see of the session in QML: the one shared session object, the availability
// states and a consent model of their own.
class SessionQmlTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theSessionIsTheSharedOne()
    {
        TestPlatform::install();
        AuthViewModel &session = Platform::current().shared<AuthViewModel>();
        // Waiting here makes the "checking" property predictable once the scene is created.
        QTRY_VERIFY(!session.isCheckingSession());
        {
            QQmlEngine engine;
            engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
            QQmlComponent component(&engine);
            // 'ab' is too short for a username, so the call sets Invalid at once, without a clock
            // or a backend answer. "idle" turning false shows that the binding follows a change
            // made after it was first evaluated.
            component.setData("import QtQml\nimport Quillmere.Accounts\nQtObject {\n"
                              "  property bool signedIn: AuthViewModel.hasCurrentUser\n"
                              "  property bool checking: AuthViewModel.isCheckingSession\n"
                              "  property bool idle: AuthViewModel.usernameAvailability === UsernameAvailability.Idle\n"
                              "  property QtObject consent: LegalConsentViewModel {}\n"
                              "  Component.onCompleted: AuthViewModel.startUsernameCheck('ab')\n"
                              "}",
                              QUrl(QStringLiteral("qrc:/SessionQmlTest.qml")));
            std::unique_ptr<QObject> object(component.create());
            QVERIFY2(object, qPrintable(component.errorString()));
            QCOMPARE(object->property("signedIn").toBool(), false);
            QCOMPARE(object->property("checking").toBool(), false);
            QCOMPARE(object->property("idle").toBool(), false);
            QCOMPARE(session.usernameAvailability(), UsernameAvailability::Invalid);
            QVERIFY(object->property("consent").value<QObject *>());
        }
        // The engine is gone; the session lives on with the platform.
        QCOMPARE(session.usernameAvailability(), UsernameAvailability::Invalid);
        Platform::uninstall();
    }
};

QUILLMERE_TEST_MAIN(SessionQmlTest)
#include "SessionQmlTest.moc"
