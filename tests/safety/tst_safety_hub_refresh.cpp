#include "QmlScreen.h"
#include "TestRunner.h"

#include "backend/local/LocalFunctions.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QQuickItem>
#include <QTest>

#include <memory>

// The refresh button at the top of the safety hub, tapped as a rider taps it: it reloads the
// status, shows that it does, and takes no second tap while the reload runs.
class SafetyHubRefreshTest : public QObject
{
    Q_OBJECT

private:
    TestPlatform p;
    qmlscreen::Screen m_screen;
    // The status every answer brings, a second of the test clock after the question, so that a load
    // can be caught running.
    std::shared_ptr<QVariantMap> m_hubStatus;

    qsizetype statusCalls() const { return p.functions->callsTo(QStringLiteral("getSafetyStatus")).size(); }

private Q_SLOTS:
    void init()
    {
        p = TestPlatform::install();
        p.setLanguage(QStringLiteral("en"));
        m_hubStatus = std::make_shared<QVariantMap>(QVariantMap{{QStringLiteral("enabled"), true}});
        TestClock *clock = p.clock;
        p.functions->setHandler(QStringLiteral("getSafetyStatus"),
                                LocalFunctions::Handler([clock, status = m_hubStatus](QVariantMap, CallContext) -> QCoro::Task<QVariant> {
                                    co_await clock->sleep(1000);
                                    co_return QVariant(*status);
                                }));
    }

    void cleanup()
    {
        m_screen.close();
        Platform::uninstall();
    }

    void aTapReloadsTheStatusOnceAndTurnsTheSymbol()
    {
        QQuickItem *hub = m_screen.showFile(QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Safety/qml/SafetyView.qml")));
        QVERIFY(hub);

        // The hub loads the status as it appears; the button waits for that load.
        QQuickItem *button = qmlscreen::theVisible(hub, QStringLiteral("trailingButton"));
        QVERIFY(button);
        QQuickItem *page = button->parentItem()->parentItem();
        QCOMPARE(statusCalls(), 1);
        QVERIFY(!button->isEnabled());
        p.clock->advance(1000);
        QTRY_VERIFY(button->isEnabled());
        QVERIFY(!page->property("trailingTurning").toBool());

        qmlscreen::click(button);
        QCOMPARE(statusCalls(), 2);
        QVERIFY(page->property("trailingTurning").toBool());
        QVERIFY(!button->isEnabled());

        // A second tap while the reload runs sends nothing; the turn ends once the reload has.
        qmlscreen::click(button);
        QCOMPARE(statusCalls(), 2);
        p.clock->advance(1000);
        QTRY_VERIFY(button->isEnabled());
        QTRY_VERIFY(!page->property("trailingTurning").toBool());
        QCOMPARE(statusCalls(), 2);
    }

    // Nothing on the hub moves under a finger while it loads: before its first status it shows no
    // control that the status could push aside (a rider with everything set up gets "Start ride"
    // above "Set up"), and a later reload keeps every control where it stood.
    void theHubStandsStillWhileItLoads()
    {
        *m_hubStatus = QVariantMap{
            {QStringLiteral("enabled"), true},
            {QStringLiteral("profileReady"), true},
            {QStringLiteral("consentAccepted"), true},
            {QStringLiteral("contacts"), QVariantList{QVariant(QVariantMap{{QStringLiteral("status"), QStringLiteral("CONFIRMED")}})}},
        };
        QQuickItem *hub = m_screen.showFile(QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Safety/qml/SafetyView.qml")));
        QVERIFY(hub);
        QVERIFY(qmlscreen::theVisible(hub, QStringLiteral("pageLoading")));
        for (const char *control : {"setUpPass", "sosCard", "hubStartRide"})
            QVERIFY2(!qmlscreen::theVisible(hub, QString::fromLatin1(control)), control);

        p.clock->advance(1000);
        QTRY_VERIFY(qmlscreen::theVisible(hub, QStringLiteral("hubStartRide")));
        QVERIFY(!qmlscreen::theVisible(hub, QStringLiteral("pageLoading")));
        QQuickItem *setUp = qmlscreen::theVisible(hub, QStringLiteral("setUpPass"));
        QVERIFY(setUp);
        // The column lays its items out before the next frame.
        QVERIFY(QTest::qWaitForWindowExposed(hub->window()));
        QTest::qWait(50);
        const QPointF place = setUp->mapToScene(QPointF());

        // A reload runs: everything stays shown where it is, and after it too.
        qmlscreen::click(qmlscreen::theVisible(hub, QStringLiteral("trailingButton")));
        QCOMPARE(statusCalls(), 2);
        QVERIFY(qmlscreen::theVisible(hub, QStringLiteral("hubStartRide")));
        QCOMPARE(setUp->mapToScene(QPointF()), place);
        p.clock->advance(1000);
        QTRY_VERIFY(qmlscreen::theVisible(hub, QStringLiteral("trailingButton"))->isEnabled());
        QVERIFY(qmlscreen::theVisible(hub, QStringLiteral("hubStartRide")));
        QCOMPARE(setUp->mapToScene(QPointF()), place);
    }
};

QUILLMERE_TEST_MAIN(SafetyHubRefreshTest)
#include "tst_safety_hub_refresh.moc"
