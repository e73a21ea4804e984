#include "JourneyApp.h"
#include "TestRunner.h"

#include "testing/FakeLocationService.h"

#include <QQuickItem>

// A rider standing at the roadside reports an obstacle, and finds it on the map of reports.
class HazardsJourneyTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<JourneyApp> m_app;

private Q_SLOTS:
    void init() { m_app = std::make_unique<JourneyApp>(); }

    void cleanup()
    {
        const QStringList warnings = m_app->qmlWarnings();
        m_app.reset();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void reportAHazardAndSeeItOnTheMap()
    {
        JourneyApp &app = *m_app;
        // Standing still by the road, with a good fix.
        FakeLocationService &location = *app.devices().location;
        location.presetAuthorization(LocationService::Authorization::AuthorizedWhenInUse);
        location.setRequestAnswer(LocationOutcome(location.fixNow(52.5200, 13.4050, 8, 0)));
        JOURNEY_STEP(app, app.start());
        JOURNEY_STEP(app, app.signUp(QStringLiteral("spotter@example.com"), QStringLiteral("Spotter")));

        JOURNEY_STEP(app, app.tap(QStringLiteral("tabButton3")));
        JOURNEY_STEP(app, app.tapRow(QStringLiteral("Meldungen")));
        JOURNEY_STEP(app, app.type(QStringLiteral("reportText"), QStringLiteral("Schlagloch am Radweg")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("sendReport")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("ownReport")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("mapCard/mapAnnotation")));
    }
};

QUILLMERE_TEST_MAIN(HazardsJourneyTest)
#include "HazardsJourneyTest.moc"
