// The desktop's list of delivered notifications opens over whatever screen the app shows: its card
// hides that screen, so no text of the screen beneath runs through the notifications' own text.
#include "TestRunner.h"

#include "Platform.h"
#include "device/LocalNotificationCenter.h"
#include "testing/TaskProbe.h"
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

    // Escape closes the list, wherever the keyboard is: here in a field of the screen beneath.
    void escapeClosesTheList()
    {
        QQuickItem *root = m_screen.showSource("import QtQuick\nimport Quillmere.Shell\n"
                                               "Item { property int closings: 0\n"
                                               "    TextInput { objectName: 'field'; width: 200; height: 40; focus: true }\n"
                                               "    NotificationCentre { anchors.fill: parent; notices: DeliveredNotifications {}\n"
                                               "        onCloseRequested: parent.closings += 1 } }");
        QVERIFY(root);
        QVERIFY(QTest::qWaitForWindowExposed(m_screen.window()));
        m_screen.window()->requestActivate();
        QTRY_VERIFY(qmlscreen::findItem(root, QStringLiteral("field"))->hasActiveFocus());
        QTest::keyClick(m_screen.window(), Qt::Key_Escape);
        QCOMPARE(root->property("closings").toInt(), 1);
    }

    // The rider's own SOS notice ends with what to do about a false alarm: it shows whole, while an
    // ordinary notice keeps to two lines.
    void aSafetyNoticeShowsWhole()
    {
        m_platform.notifications->presetPermission(Notifications::Permission::Authorized);
        const QString sosBody = QStringLiteral("SOS running: the countdown has ended. Open QuillMere to see whether your "
                                               "contacts were alerted, and tap I am safe if you are safe.");
        const QString chatBody = QStringLiteral("Mara: Are you coming to the meet-up at the lake tonight? We start at eight "
                                                "and ride round the north shore, then on to the old station for a drink.");
        QVERIFY(awaitTask(m_platform.notifications->add(
            {QStringLiteral("quillmere-safety-alert"), QStringLiteral("SOS"), sosBody, {}, true})));
        QVERIFY(awaitTask(m_platform.notifications->add({QStringLiteral("chat-1"), QStringLiteral("Mara"), chatBody, {}, true})));

        QQuickItem *root = m_screen.showSource("import QtQuick\nimport Quillmere.Shell\n"
                                               "NotificationCentre { notices: DeliveredNotifications {} }");
        QVERIFY(root);
        const QList<QQuickItem *> rows = qmlscreen::visibleItems(root, QStringLiteral("notification"));
        QCOMPARE(rows.size(), 2);
        const auto subtitleOf = [](QQuickItem *row) { return qmlscreen::theVisible(row, QStringLiteral("subtitle")); };
        // Newest first: the chat, then the SOS.
        QQuickItem *chat = subtitleOf(rows.at(0));
        QQuickItem *sos = subtitleOf(rows.at(1));
        QVERIFY(chat && sos);
        QCOMPARE(sos->property("text").toString(), sosBody);
        QVERIFY2(!sos->property("truncated").toBool(), "the SOS notice is cut");
        QVERIFY(sos->property("lineCount").toInt() > 2);
        QVERIFY(chat->property("truncated").toBool());
        QCOMPARE(chat->property("lineCount").toInt(), 2);
    }
};

QUILLMERE_TEST_MAIN(NotificationCentreQmlTest)
#include "NotificationCentreQmlTest.moc"
