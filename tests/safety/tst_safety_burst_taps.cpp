#include "MonitorFixture.h"
#include "QmlScreen.h"
#include "TestRunner.h"

#include <QQuickItem>
#include <QTest>

#include <functional>

namespace {

// Over the control: a layer that, tapped, goes as the SOS countdown goes at its Cancel, and makes
// the rider's further taps at that place a burst.
const QByteArray burstLayer = R"(
    MouseArea {
        objectName: "layer"
        anchors.fill: parent
        z: 1
        onClicked: {
            TapShield.holdNextTap();
            TapShield.startBurst();
            visible = false;
        }
    }
)";

} // namespace

// The safety screens' controls that end a ride or turn into their opposite where they stand, tapped
// by a frightened rider: the taps that follow the one that took an urgent layer away, 0.3 to 1 s
// apart at its place, reach none of them, and a tap elsewhere ends the burst, so that the rider's
// next tap on the control acts.
class SafetyBurstTapsTest : public QObject
{
    Q_OBJECT

    MonitorFixture f;
    qmlscreen::Screen m_screen;
    // The event time of the last press sent.
    ulong m_lastPress = 0;

    // Taps the window at `at`, its press `gapMs` after the last press by the events' own times.
    void tapAfter(QQuickItem *root, QPoint at, int gapMs)
    {
        // Qt Test moves its event clock a double-click interval on after each release: the gap
        // counts from the last press, as a finger's does.
        QTest::lastMouseTimestamp = m_lastPress;
        QTest::mousePress(root->window(), Qt::LeftButton, Qt::NoModifier, at, gapMs);
        m_lastPress = QTest::lastMouseTimestamp;
        QTest::mouseRelease(root->window(), Qt::LeftButton, Qt::NoModifier, at, 60);
        f.p.clock->advance(10);
    }

private Q_SLOTS:
    void init() { f.setUp(); }

    void cleanup()
    {
        m_screen.close();
        f.tearDown();
        Platform::uninstall();
    }

    void aBurstReachesNoControlThatEndsARideOrTurnsInPlace_data()
    {
        QTest::addColumn<QByteArray>("control");
        QTest::addColumn<QString>("target");
        // The control finishes the running ride; otherwise it counts its acts in `acts`.
        QTest::addColumn<bool>("riding");
        const QByteArray counted = "property int acts: 0\n";
        QTest::newRow("the fall detection switch")
            << counted + "SafetySwitch { objectName: 'subject'; width: parent.width; title: 'Allow fall detection'; onToggled: parent.acts++ }"
            << QStringLiteral("subject") << false;
        QTest::newRow("a button that turns in place (Stop test, I'm on it)")
            << counted + "SafetyPrimaryStyle { objectName: 'subject'; width: parent.width; title: 'Stop test'; turnsInPlace: true; onClicked: parent.acts++ }"
            << QStringLiteral("subject") << false;
        QTest::newRow("the active ride card's Finish")
            << QByteArray("RideStatusCard { width: parent.width }") << QStringLiteral("finishRide") << true;
        QTest::newRow("the ride page's Finish ride")
            << QByteArray("SafetyRideView { anchors.fill: parent; vm: SafetyViewModel { Component.onCompleted: startRefresh() } }") << QStringLiteral("finishRideButton")
            << true;
    }

    void aBurstReachesNoControlThatEndsARideOrTurnsInPlace()
    {
        QFETCH(QByteArray, control);
        QFETCH(QString, target);
        QFETCH(bool, riding);
        if (riding)
            f.begin(RideSafetyMonitor::Mode::ride);
        QQuickItem *root = m_screen.showSource("import QtQuick\nimport Quillmere.Design\nimport Quillmere.Safety\n"
                                               "Item {\n" + control + "\n" + burstLayer + "}");
        QVERIFY(root);
        QVERIFY(QTest::qWaitForWindowExposed(root->window()));
        const std::function<bool()> used = [&] {
            return riding ? !f.monitor().rideActive() : root->property("acts").toInt() > 0;
        };
        QQuickItem *subject = nullptr;
        QTRY_VERIFY((subject = qmlscreen::theVisible(root, target)) && subject->isEnabled());
        QQuickItem *layer = qmlscreen::findItem(root, QStringLiteral("layer"));
        QVERIFY(layer);
        const QPoint at = subject->mapToScene(QPointF(subject->width() / 2, subject->height() / 2)).toPoint();
        // Far from the control, at the page's edge, where nothing takes a tap.
        const QPoint elsewhere(2, int(root->height()) - 2);

        for (const int gapMs : {300, 500, 800, 1000}) {
            layer->setVisible(true);
            tapAfter(root, at, 2'000);
            QVERIFY(!layer->isVisible());
            for (int tap = 2; tap <= 3; ++tap) {
                tapAfter(root, at, gapMs);
                QVERIFY2(!used(), qPrintable(QStringLiteral("tap %1 of a burst %2 ms apart acted").arg(tap).arg(gapMs)));
            }
            tapAfter(root, elsewhere, 2'000);
        }

        // A tap elsewhere has ended the burst: the rider's own tap acts.
        tapAfter(root, at, 2'000);
        QTRY_VERIFY2(used(), "a deliberate tap after the burst did not act");
    }
};

QUILLMERE_TEST_MAIN(SafetyBurstTapsTest)
#include "tst_safety_burst_taps.moc"
