#include "TestRunner.h"

#include "backend/local/LocalFunctions.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace {

// The item named `name` among the visual descendants of `root` (the hub's pages live in its stack,
// not among its QObject children).
QQuickItem *findHubItem(QQuickItem *root, const QString &name)
{
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem *found = findHubItem(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

// The refresh button at the top of the safety hub, tapped as a rider taps it: it reloads the
// status, shows that it does, and takes no second tap while the reload runs.
class SafetyHubRefreshTest : public QObject
{
    Q_OBJECT

private:
    TestPlatform p;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQuickItem> m_hub;

    qsizetype statusCalls() const { return p.functions->callsTo(QStringLiteral("getSafetyStatus")).size(); }

    void tapRefresh(QQuickItem *button)
    {
        const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
        QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }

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
        m_hub.reset();
        m_window.reset();
        m_engine.reset();
        Platform::uninstall();
    }

    void aTapReloadsTheStatusOnceAndTurnsTheSymbol()
    {
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(m_engine.get(), QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Safety/qml/SafetyView.qml")));
        m_hub.reset(qobject_cast<QQuickItem *>(component.create()));
        QVERIFY2(m_hub, qPrintable(component.errorString()));
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(390, 844);
        m_hub->setParentItem(m_window->contentItem());
        m_hub->setSize(QSizeF(390, 844));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));

        // The hub loads the status as it appears; the button waits for that load.
        QQuickItem *button = findHubItem(m_hub.get(), QStringLiteral("trailingButton"));
        QVERIFY(button);
        QQuickItem *page = button->parentItem()->parentItem();
        QCOMPARE(statusCalls(), 1);
        QVERIFY(!button->isEnabled());
        p.clock->advance(1000);
        QTRY_VERIFY(button->isEnabled());
        QVERIFY(!page->property("trailingTurning").toBool());

        tapRefresh(button);
        QCOMPARE(statusCalls(), 2);
        QVERIFY(page->property("trailingTurning").toBool());
        QVERIFY(!button->isEnabled());

        // A second tap while the reload runs sends nothing; the turn ends once the reload has.
        tapRefresh(button);
        QCOMPARE(statusCalls(), 2);
        p.clock->advance(1000);
        QTRY_VERIFY(button->isEnabled());
        QTRY_VERIFY(!page->property("trailingTurning").toBool());
        QCOMPARE(statusCalls(), 2);
    }
};

QUILLMERE_TEST_MAIN(SafetyHubRefreshTest)
#include "tst_safety_hub_refresh.moc"
