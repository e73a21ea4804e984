/*
 * Creates the received-alert view from QML source for each data row and checks which status text
 * becomes visible and whether the item named mutedNote is shown with it. A row first decides what
 * the backend will do, either answer with a pending alert or fail the next call, and only then
 * builds the view, so the choice is in place before the view can ask.
 */
#include "QmlScreen.h"
#include "TestRunner.h"

#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFunctions.h"
#include "testing/TaskProbe.h"
#include "testing/TestPlatform.h"

#include <QQuickItem>
#include <QTest>

// The received alert's sheet says only what holds: an alert that has ended or cannot be reached is
// not also said to "remain active".
class ReceivedAlertViewTest : public QObject
{
    Q_OBJECT

private:
    TestPlatform p;
    qmlscreen::Screen m_screen;

private Q_SLOTS:
    void init()
    {
        p = TestPlatform::install();
        p.setLanguage(QStringLiteral("de"));
        awaitTask(p.auth->createAccount(QStringLiteral("kim@example.com"), QStringLiteral("secret-123")));
    }

    void cleanup()
    {
        // Closed while the platform is still installed, so that the view is not torn down after
        // the services it was built on.
        m_screen.close();
        Platform::uninstall();
    }

    void theSheetSaysOnlyWhatHolds_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("stillActive");
        QTest::newRow("ended or unreachable")
            << false << QStringLiteral("Die Meldung ist beendet, nicht freigegeben oder gerade nicht erreichbar.") << false;
        QTest::newRow("counting down")
            << true << QStringLiteral("SOS-Countdown läuft. Vor Ablauf wird kein Standort geteilt.") << true;
    }

    void theSheetSaysOnlyWhatHolds()
    {
        QFETCH(bool, reachable);
        QFETCH(QString, status);
        QFETCH(bool, stillActive);
        if (reachable) {
            p.functions->setHandler(QStringLiteral("getReceivedSafetyAlert"),
                                    LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) {
                                        return QVariant(QVariantMap{{QStringLiteral("displayName"), QStringLiteral("Mara")},
                                                                    {QStringLiteral("pending"), true}});
                                    }));
        } else {
            // The failure is used up by the next backend call, so nothing else may call the
            // backend before the view does.
            p.functions->failNext(BackendCode::NotFound);
        }

        QQuickItem *sheet = m_screen.showSource("import QtQuick\nimport Quillmere.Safety\nReceivedSafetyAlertView {}",
                                                {{QStringLiteral("incidentId"), QStringLiteral("Inc0123456789")}});
        QVERIFY(sheet);
        // Retried, as the text may need some turns of the event loop. The note below is read just
        // once, so it must come after this wait.
        QTRY_VERIFY(qmlscreen::visibleWithText(sheet, status));
        QCOMPARE(qmlscreen::theVisible(sheet, QStringLiteral("mutedNote")) != nullptr, stillActive);
    }
};

QUILLMERE_TEST_MAIN(ReceivedAlertViewTest)
#include "tst_received_alert_view.moc"
