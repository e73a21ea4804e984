#include "components/TapShield.h"
#include "TestRunner.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QStyleHints>
#include <QTest>
#include <QWindow>

namespace {

// A window that counts what reaches it; a tap on it, or a key, may take away what lay under the
// finger, as the SOS countdown's Cancel does.
class TapShieldWindow : public QWindow
{
public:
    int presses = 0;
    int moves = 0;
    bool holdsAfterTap = false;
    bool holdsAfterKey = false;
    // Whether each tap, as the window handled it, continued a burst.
    QList<bool> bursts;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
    void mouseMoveEvent(QMouseEvent *) override { ++moves; }
    void mouseReleaseEvent(QMouseEvent *) override
    {
        bursts.append(TapShield::instance().continuesBurst());
        if (holdsAfterTap) {
            TapShield::instance().holdNextTap();
            TapShield::instance().startBurst();
        }
    }
    void keyPressEvent(QKeyEvent *) override
    {
        if (holdsAfterKey)
            TapShield::instance().holdNextTap();
    }
};

} // namespace

// Which taps the shield holds back after a change under the finger, by the events' own times and
// devices: only the next tap of the pointer whose own tap made the change, and only until its
// finger lifts or shows that it has.
class TapShieldTest : public QObject
{
    Q_OBJECT

    TapShieldWindow m_window;
    QPointingDevice m_otherMouse{QStringLiteral("another mouse"), 4711, QInputDevice::DeviceType::Mouse,
                                 QPointingDevice::PointerType::Generic, QInputDevice::Capability::Position, 1, 3};
    // Each row's events come later than the last row's.
    quint64 m_clock = 1'000'000;

    void send(QEvent::Type type, quint64 at, Qt::MouseButtons buttons, const QPointingDevice *device,
              QPointF point = {50, 50})
    {
        QMouseEvent event(type, point, point, point, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                          Qt::NoModifier, device);
        event.setTimestamp(at);
        QCoreApplication::sendEvent(&m_window, &event);
        // Whatever the release's handlers did is over before the next event comes.
        QCoreApplication::processEvents();
    }

    void tap(quint64 at, const QPointingDevice *device, QPointF point = {50, 50})
    {
        send(QEvent::MouseButtonPress, at, Qt::LeftButton, device, point);
        send(QEvent::MouseButtonRelease, at + 60, Qt::NoButton, device, point);
    }

private Q_SLOTS:
    void theShieldHoldsOnlyTheTapThatCausedTheChange_data()
    {
        const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("otherDevice");
        QTest::addColumn<int>("gapMs");
        QTest::addColumn<bool>("releaseLost");
        QTest::addColumn<bool>("held");
        QTest::newRow("a tap took the layer away: its finger's next tap 0.3 s on is held")
            << "tap" << false << 300 << false << true;
        QTest::newRow("a tap took the layer away: a tap past the double-tap interval goes through")
            << "tap" << false << interval + 100 << false << false;
        QTest::newRow("a tap took the layer away: another device's tap goes through") << "tap" << true << 300 << false << false;
        QTest::newRow("the layer went by itself just after a tap: the next tap goes through")
            << "itself" << false << 300 << false << false;
        QTest::newRow("a key took the layer away just after a tap: the next tap goes through")
            << "key" << false << 300 << false << false;
        QTest::newRow("the held press's release was lost: a move and the next press seconds later go through")
            << "tap" << false << 300 << true << true;
    }

    // The rider taps once more `gapMs` after the tap before the change; after that tap, or its lost
    // release, a move and a press seconds later reach the window whatever happened before.
    void theShieldHoldsOnlyTheTapThatCausedTheChange()
    {
        QFETCH(QString, change);
        QFETCH(bool, otherDevice);
        QFETCH(int, gapMs);
        QFETCH(bool, releaseLost);
        QFETCH(bool, held);
        const QPointingDevice *mouse = QPointingDevice::primaryPointingDevice();
        m_window.presses = 0;
        m_window.moves = 0;
        m_clock += 100'000;
        const quint64 first = m_clock;

        m_window.holdsAfterTap = change == QLatin1String("tap");
        tap(first, mouse);
        m_window.holdsAfterTap = false;
        if (change == QLatin1String("itself")) {
            TapShield::instance().holdNextTap();
        } else if (change == QLatin1String("key")) {
            m_window.holdsAfterKey = true;
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(&m_window, &key);
            m_window.holdsAfterKey = false;
        }

        const quint64 second = first + quint64(gapMs);
        const QPointingDevice *device = otherDevice ? &m_otherMouse : mouse;
        send(QEvent::MouseButtonPress, second, Qt::LeftButton, device);
        if (!releaseLost)
            send(QEvent::MouseButtonRelease, second + 60, Qt::NoButton, device);
        QCOMPARE(m_window.presses, held ? 1 : 2);

        send(QEvent::MouseMove, second + 1'000, Qt::NoButton, mouse);
        QCOMPARE(m_window.moves, 1);
        tap(second + 3'000, mouse);
        QCOMPARE(m_window.presses, held ? 2 : 3);
    }

    void aBurstLastsWhileTheTapsStayAtTheLayersPlace_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QList<QPointF>>("taps");
        QTest::addColumn<QList<bool>>("bursts");
        const QPointF place(50, 50);
        const QPointF near(70, 80);
        const QPointF elsewhere(50, 300);
        QTest::newRow("taps at the place, however slow, continue it; one elsewhere ends it")
            << "tap" << QList<QPointF>{place, near, place, elsewhere, place} << QList<bool>{false, true, true, false, false};
        QTest::newRow("a layer gone by itself starts none") << "itself" << QList<QPointF>{place, place} << QList<bool>{false, false};
    }

    // The rider's taps after the tap that took an urgent layer away, 0.8 s apart: those at its place
    // continue the burst.
    void aBurstLastsWhileTheTapsStayAtTheLayersPlace()
    {
        QFETCH(QString, change);
        QFETCH(QList<QPointF>, taps);
        QFETCH(QList<bool>, bursts);
        const QPointingDevice *mouse = QPointingDevice::primaryPointingDevice();
        m_clock += 100'000;
        tap(m_clock, mouse, {300, 600}); // far from here: ends what an earlier row began
        m_window.bursts.clear();
        m_clock += 1'000;
        m_window.holdsAfterTap = change == QLatin1String("tap");
        tap(m_clock, mouse, taps.first());
        m_window.holdsAfterTap = false;
        if (change == QLatin1String("itself"))
            TapShield::instance().startBurst();
        for (qsizetype index = 1; index < taps.size(); ++index)
            tap(m_clock + quint64(index) * 800, mouse, taps.at(index));
        QCOMPARE(m_window.bursts, bursts);
    }
};

QUILLMERE_TEST_MAIN(TapShieldTest)
#include "TapShieldTest.moc"
