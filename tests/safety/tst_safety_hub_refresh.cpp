#include "QmlScreen.h"
#include "TestRunner.h"

#include "backend/local/LocalFunctions.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QQuickItem>
#include <QTest>

// The refresh button at the top of the safety hub, tapped as a rider taps it: it reloads the
// status, shows that it does, and takes no second tap while the reload runs.
class SafetyHubRefreshTest : public QObject
{
    Q_OBJECT

private:
    TestPlatform p;
    qmlscreen::Screen m_screen;

    qsizetype statusCalls() const { return p.functions->callsTo(QStringLiteral("getSafetyStatus")).size(); }

private Q_SLOTS:
    void init()
    {
        p = TestPlatform::install();
        p.setLanguage(QStringLiteral("en"));
        // Each status answer takes a second of the test clock, so the reload can be caught running.
        TestClock *clock = p.clock;
        p.functions->setHandler(QStringLiteral("getSafetyStatus"),
                                LocalFunctions::Handler([clock](QVariantMap, CallContext) -> QCoro::Task<QVariant> {
                                    co_await clock->sleep(1000);
                                    co_return QVariant(QVariantMap{{QStringLiteral("enabled"), true}});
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
};

QUILLMERE_TEST_MAIN(SafetyHubRefreshTest)
#include "tst_safety_hub_refresh.moc"
