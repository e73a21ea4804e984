#include "TestRunner.h"

#include "testing/TestPlatform.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStyleHints>
#include <QTest>
#include <QWheelEvent>

#include <memory>

namespace {

// A screen with something of every kind that reacts to the pointer or the keyboard, each counting
// what reached it, and the cover over it (not shown until a test shows it). The cover's content
// has a button of its own in its top-left corner.
const QByteArray coverTestScene = R"(
import QtQuick
import Quillmere.Design

Item {
    width: 400
    height: 400

    property var heard: []

    function note(what) { heard = heard.concat([what]) }

    Item {
        anchors.fill: parent

        Flickable {
            objectName: "list"
            x: 0; y: 300; width: 200; height: 100
            contentHeight: 4000
        }
        MouseArea {
            x: 0; y: 100; width: 100; height: 100
            acceptedButtons: Qt.AllButtons
            onPressed: note("mouse area " + pressedButtons)
        }
        Item {
            x: 100; y: 100; width: 100; height: 100
            TapHandler { onTapped: note("tap handler") }
        }
        Item {
            x: 200; y: 100; width: 100; height: 100
            TapHandler { gesturePolicy: TapHandler.WithinBounds; onTapped: note("grabbing tap handler") }
        }
        Item {
            x: 300; y: 100; width: 100; height: 100
            HoverHandler { onHoveredChanged: if (hovered) note("hover handler") }
        }
        MouseArea {
            x: 0; y: 200; width: 100; height: 100
            hoverEnabled: true
            onEntered: note("hovered mouse area")
        }
        TextInput {
            objectName: "field"
            x: 100; y: 200; width: 200; height: 40
            onTextChanged: if (text !== "") note("field " + text)
        }
        TapHandler { onTapped: note("screen") }
    }

    QMCover {
        objectName: "cover"
        anchors.fill: parent
        visible: false

        Item {
            objectName: "ownButton"
            width: 100
            height: 100
            property int taps: 0
            TapHandler { onTapped: parent.taps += 1 }
        }
    }
}
)";

} // namespace

// The cover that lies over another screen: nothing of the screen beneath takes a press, a touch, a
// wheel turn, a hover or a key while it is shown, whatever kind of handler waits there; the cover's
// own content takes its taps; and once it is gone, the screen beneath reacts again.
class CoverTest : public QObject
{
    Q_OBJECT

    TestPlatform m_platform;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQuickItem> m_scene;

    QQuickItem *part(const char *name) const { return m_scene->findChild<QQuickItem *>(QString::fromLatin1(name)); }
    // What the screen beneath reacted to, in order.
    QStringList heard() const { return m_scene->property("heard").toStringList(); }

    void showCover(bool shown)
    {
        part("cover")->setVisible(shown);
        QCoreApplication::processEvents();
    }

    void tapAt(QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(m_window.get(), button, {}, at);
        // The next tap is no double tap.
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 20);
    }

    void touchAt(QPoint at)
    {
        // Registered with the window system for the rest of the process.
        static QPointingDevice *const screen = QTest::createTouchDevice();
        QTest::touchEvent(m_window.get(), screen).press(0, at);
        QTest::touchEvent(m_window.get(), screen).release(0, at);
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 20);
    }

    // Does to `at` what the row says.
    void act(const QString &gesture, QPoint at)
    {
        if (gesture == QLatin1String("tap")) {
            tapAt(at);
        } else if (gesture == QLatin1String("right click")) {
            tapAt(at, Qt::RightButton);
        } else if (gesture == QLatin1String("touch")) {
            touchAt(at);
        } else if (gesture == QLatin1String("hover")) {
            QTest::mouseMove(m_window.get(), at);
            QTest::mouseMove(m_window.get(), at + QPoint(3, 3));
        } else if (gesture == QLatin1String("wheel")) {
            QWheelEvent wheel(at, m_window->mapToGlobal(at), QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QGuiApplication::sendEvent(m_window.get(), &wheel);
        }
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void init()
    {
        m_platform = TestPlatform::install();
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(400, 400);
        QQmlComponent component(m_engine.get());
        component.setData(coverTestScene, QUrl(QStringLiteral("qrc:/CoverTest.qml")));
        m_scene.reset(qobject_cast<QQuickItem *>(component.create()));
        QVERIFY2(m_scene, qPrintable(component.errorString()));
        m_scene->setParentItem(m_window->contentItem());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // The pointer starts outside everything that reacts to hovering.
        QTest::mouseMove(m_window.get(), QPoint(390, 390));
    }

    void cleanup()
    {
        m_scene.reset();
        m_window.reset();
        m_engine.reset();
        Platform::uninstall();
    }

    void nothingBeneathTheCoverReacts_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QString>("beneath");

        QTest::newRow("tap on a mouse area") << "tap" << QPoint(50, 150) << "mouse area 1";
        QTest::newRow("right click on a mouse area") << "right click" << QPoint(50, 150) << "mouse area 2";
        QTest::newRow("touch on a mouse area") << "touch" << QPoint(50, 150) << "mouse area 1";
        QTest::newRow("tap on a tap handler") << "tap" << QPoint(150, 150) << "tap handler";
        QTest::newRow("touch on a tap handler") << "touch" << QPoint(150, 150) << "tap handler";
        QTest::newRow("tap on a grabbing tap handler") << "tap" << QPoint(250, 150) << "grabbing tap handler";
        QTest::newRow("tap on the screen's own handler") << "tap" << QPoint(300, 350) << "screen";
        QTest::newRow("hover over a hover handler") << "hover" << QPoint(350, 150) << "hover handler";
        QTest::newRow("hover over a mouse area") << "hover" << QPoint(50, 250) << "hovered mouse area";
    }

    // Each row also shows that the screen beneath reacts while the cover is not shown, so the row
    // tests what it names.
    void nothingBeneathTheCoverReacts()
    {
        QFETCH(QString, gesture);
        QFETCH(QPoint, at);
        QFETCH(QString, beneath);

        act(gesture, at);
        QVERIFY2(heard().contains(beneath), qPrintable(heard().join(QStringLiteral(", "))));
        QTest::mouseMove(m_window.get(), QPoint(390, 390));
        const QStringList before = heard();

        showCover(true);
        act(gesture, at);
        QVERIFY2(heard() == before, qPrintable(QStringLiteral("the %1 reached: %2").arg(gesture, heard().mid(before.size()).join(QStringLiteral(", ")))));

        showCover(false);
        QTest::mouseMove(m_window.get(), QPoint(390, 390));
        act(gesture, at);
        QVERIFY2(heard().mid(before.size()).contains(beneath), "the screen takes nothing once the cover is gone");
    }

    void aListBeneathDoesNotScroll()
    {
        QQuickItem *list = part("list");
        act(QStringLiteral("wheel"), QPoint(100, 350));
        QTRY_VERIFY(list->property("contentY").toReal() > 0);
        QTRY_VERIFY(!list->property("moving").toBool());
        list->setProperty("contentY", 0);

        showCover(true);
        act(QStringLiteral("wheel"), QPoint(100, 350));
        QTest::qWait(300);
        QCOMPARE(list->property("contentY").toReal(), 0.0);
    }

    void aFieldBeneathTakesNoKeys()
    {
        QQuickItem *field = part("field");
        field->forceActiveFocus();
        QVERIFY(field->hasActiveFocus());

        showCover(true);
        QVERIFY(!field->hasActiveFocus());
        for (const char key : {'s', 't', 'r', 'a', 'y'})
            QTest::keyClick(m_window.get(), key);
        QCOMPARE(field->property("text").toString(), QString());
    }

    void theCoversOwnContentTakesItsTaps()
    {
        showCover(true);
        tapAt(QPoint(50, 50));
        QCOMPARE(part("ownButton")->property("taps").toInt(), 1);
        QCOMPARE(heard(), QStringList());
    }
};

QUILLMERE_TEST_MAIN(CoverTest)
#include "CoverTest.moc"
