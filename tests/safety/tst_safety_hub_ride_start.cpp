#include "MonitorFixture.h"
#include "QmlScreen.h"
#include "TestRunner.h"

#include <QQuickItem>
#include <QTest>

#include <utility>

// "Start ride" on the safety hub, tapped as a rider taps it: the active ride's card comes where the
// button was, and nothing a second tap could reach (the SOS button, "Set up") comes up under the
// finger, in either language.
class SafetyHubRideStartTest : public QObject
{
    Q_OBJECT

    MonitorFixture f;
    qmlscreen::Screen m_screen;

    // The rectangle of the visible item `name` in the window.
    QRectF hubPlaceOf(QQuickItem *hub, const char *name)
    {
        QQuickItem *item = qmlscreen::theVisible(hub, QString::fromLatin1(name));
        return item ? item->mapRectToScene(QRectF(0, 0, item->width(), item->height())) : QRectF();
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        f.status.insert(QStringLiteral("consentAccepted"), true);
        f.status.insert(QStringLiteral("contacts"),
                        QVariantList{QVariantMap{{QStringLiteral("status"), QStringLiteral("CONFIRMED")}}});
    }

    void cleanup()
    {
        m_screen.close();
        f.tearDown();
        Platform::uninstall();
    }

    void theRideCardComesUnderTheFingerThatStartedIt_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << QStringLiteral("en");
        QTest::newRow("German") << QStringLiteral("de");
    }

    void theRideCardComesUnderTheFingerThatStartedIt()
    {
        QFETCH(QString, language);
        f.p.setLanguage(language);
        QQuickItem *hub = m_screen.showFile(QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Safety/qml/SafetyView.qml")));
        QVERIFY(hub);
        QVERIFY(QTest::qWaitForWindowExposed(hub->window()));
        QTRY_VERIFY(!hubPlaceOf(hub, "hubStartRide").isEmpty() && !hubPlaceOf(hub, "setUpPass").isEmpty());
        // The page lays its column out before the next frame: the button rests once two looks agree.
        QRectF start;
        QTRY_VERIFY(std::exchange(start, hubPlaceOf(hub, "hubStartRide")) == hubPlaceOf(hub, "hubStartRide"));

        // The rider taps the button near its end, where the card's "Finish" will come.
        const QPoint tapped = QPointF(start.right() - 24, start.center().y()).toPoint();
        QTest::mousePress(hub->window(), Qt::LeftButton, Qt::NoModifier, tapped);
        const int firstPress = QTest::lastMouseTimestamp;
        QTest::mouseRelease(hub->window(), Qt::LeftButton, Qt::NoModifier, tapped, 60);
        const auto rideStarted = [this] {
            f.p.clock->advance(10);
            return f.monitor().rideActive();
        };
        QTRY_VERIFY(rideStarted());
        QTRY_VERIFY(hubPlaceOf(hub, "hubStartRide").isEmpty());
        QTRY_VERIFY(hubPlaceOf(hub, "rideStatusCard").contains(tapped));
        for (const char *beneath : {"sosCard", "setUpPass"})
            QVERIFY2(!hubPlaceOf(hub, beneath).contains(tapped), beneath);

        // The second tap of a double tap does not finish the ride it started. (Qt Test moves its
        // event clock a double-click interval on after each release: the gap counts from the press.)
        QTest::lastMouseTimestamp = firstPress;
        QTest::mousePress(hub->window(), Qt::LeftButton, Qt::NoModifier, tapped, 300);
        QTest::mouseRelease(hub->window(), Qt::LeftButton, Qt::NoModifier, tapped, 60);
        f.p.clock->advance(10);
        QVERIFY(f.monitor().rideActive());
    }
};

QUILLMERE_TEST_MAIN(SafetyHubRideStartTest)
#include "tst_safety_hub_ride_start.moc"
