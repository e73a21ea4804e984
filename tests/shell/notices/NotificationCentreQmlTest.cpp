// The desktop's list of delivered notifications opens over whatever screen the app shows: its card
// hides that screen, so no text of the screen beneath runs through the notifications' own text.
#include "TestRunner.h"

#include "Platform.h"
#include "testing/TestPlatform.h"

#include "QmlScreen.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

class NotificationCentreQmlTest : public QObject
{
    Q_OBJECT

    TestPlatform m_platform;
    qmlscreen::Screen m_screen;

private Q_SLOTS:
    void init()
    {
        m_platform = TestPlatform::install();
        m_platform.setLanguage(QStringLiteral("en"));
    }

    void cleanup()
    {
        m_screen.close();
        Platform::uninstall();
    }

    void theCardHidesTheScreenBeneath()
    {
        // A black screen beneath: any light that the card lets through darkens its colour.
        QQuickItem *root = m_screen.showSource("import QtQuick\nimport Quillmere.Shell\n"
                                               "Item { Rectangle { anchors.fill: parent; color: 'black' }\n"
                                               "    NotificationCentre { objectName: 'centre'; anchors.fill: parent\n"
                                               "        notices: DeliveredNotifications {} } }");
        QVERIFY(root);
        QVERIFY(QTest::qWaitForWindowExposed(m_screen.window()));
        QQuickItem *fill = qmlscreen::theVisible(root, QStringLiteral("glassFill"));
        QVERIFY(fill);
        const QColor own = fill->property("color").value<QColor>();
        // The card's right edge beside its title, where the card shows nothing of its own.
        const QPointF beside = fill->mapToScene(QPointF(fill->width() - 12, 12));
        const QColor seen = m_screen.window()->grabWindow().pixelColor(beside.toPoint());
        const auto near = [](int a, int b) { return std::abs(a - b) <= 3; };
        QVERIFY2(near(seen.red(), own.red()) && near(seen.green(), own.green()) && near(seen.blue(), own.blue()),
                 qPrintable(QStringLiteral("%1 shown, the card is %2").arg(seen.name(), own.name())));
    }
};

QUILLMERE_TEST_MAIN(NotificationCentreQmlTest)
#include "NotificationCentreQmlTest.moc"
