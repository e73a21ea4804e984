#include "JourneyTestCase.h"
#include "TestRunner.h"

#include "testing/FakeLocationService.h"

#include <QQuickItem>

// A rider standing at the roadside reports an obstacle, and finds it on the map of reports, where
// its age goes on counting while the rider looks.
class HazardsJourneyTest : public JourneyTestCase
{
    Q_OBJECT

private Q_SLOTS:
    void reportAHazardAndSeeItOnTheMap()
    {
        JourneyApp &app = this->app();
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
        JOURNEY_STEP(app, app.waitUntil([&app] { return app.findTextContaining(QStringLiteral("km · vor ")); },
                                        QStringLiteral("the report's age shows in the list")));

        app.advance(61'000);
        JOURNEY_STEP(app, app.waitUntil([&app] { return app.findTextContaining(QStringLiteral("km · vor 1 Minute")); },
                                        QStringLiteral("a minute later the report is a minute old")));
    }
};

QUILLMERE_TEST_MAIN(HazardsJourneyTest)
#include "HazardsJourneyTest.moc"
