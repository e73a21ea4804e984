#include "JourneyTestCase.h"
#include "TestRunner.h"

#include <QQmlEngine>
#include <QQmlIncubationController>
#include <QQuickItem>
#include <QTest>

namespace {

// QQuickLoader::Ready
constexpr int buildingJourneyLoaderReady = 1;

// What the engine of `item` is still making in the background; -1 when it makes everything at once.
int buildingJourneyObjectsInTheMaking(QQuickItem *item)
{
    const QQmlEngine *engine = item ? qmlEngine(item) : nullptr;
    const QQmlIncubationController *incubation = engine ? engine->incubationController() : nullptr;
    return incubation ? incubation->incubatingObjectCount() : -1;
}

} // namespace

// The journeys' app makes the screens it loads in the background between frames, as the app's
// window does, and its steps wait until what they use is made: a rider's finger meets a done screen.
class BuildingJourneyTest : public JourneyTestCase
{
    Q_OBJECT

private Q_SLOTS:
    // The tabs come from a file loaded in the background once the consent is given; the tab bar
    // shows while the rest of them is still being made.
    void theTabsAreReachedOnceTheyAreMade()
    {
        JourneyApp &app = this->app();
        JOURNEY_STEP(app, app.start());
        QQuickItem *strip = app.find(QStringLiteral("notificationBar"));
        QVERIFY(strip);
        QVERIFY2(buildingJourneyObjectsInTheMaking(strip) >= 0, "the journeys' engine makes its screens at once");

        JOURNEY_STEP(app, app.signUp(QStringLiteral("ida@example.com"), QStringLiteral("Ida")));
        QQuickItem *tabs = app.find(QStringLiteral("mainTabs"));
        QVERIFY(tabs);
        QCOMPARE(tabs->property("status").toInt(), buildingJourneyLoaderReady);
        QCOMPARE(buildingJourneyObjectsInTheMaking(tabs), 0);

        // The garage's first screen, made when its tab is first chosen, takes its first tap.
        JOURNEY_STEP(app, app.tap(QStringLiteral("tabButton1")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("emptyAddButton")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("addSheet/brandField")));
        QCOMPARE(buildingJourneyObjectsInTheMaking(tabs), 0);
    }
};

QUILLMERE_TEST_MAIN(BuildingJourneyTest)
#include "BuildingJourneyTest.moc"
