#include "JourneyTestCase.h"
#include "TestRunner.h"

#include <QQuickItem>

// A rider puts a scooter in the garage, makes it the active one and opens the scooter connection
// from the list's footer.
class GarageJourneyTest : public JourneyTestCase
{
    Q_OBJECT

private Q_SLOTS:
    void addAVehicleMakeItActiveAndConnect()
    {
        JourneyApp &app = this->app();
        JOURNEY_STEP(app, app.start());
        JOURNEY_STEP(app, app.signUp(QStringLiteral("owner@example.com"), QStringLiteral("Owner")));

        JOURNEY_STEP(app, app.tap(QStringLiteral("tabButton1")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("emptyAddButton")));
        JOURNEY_STEP(app, app.type(QStringLiteral("addSheet/brandField"), QStringLiteral("Voltaro")));
        JOURNEY_STEP(app, app.type(QStringLiteral("addSheet/modelField"), QStringLiteral("V1")));
        JOURNEY_STEP(app, app.type(QStringLiteral("addSheet/nicknameField"), QStringLiteral("Flitzer")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("addSheet/addButton")));
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("addSheet/addButton")));
        JOURNEY_STEP(app, app.waitUntil([&app] { return app.findText(QStringLiteral("Flitzer")); },
                                        QStringLiteral("the new vehicle shows in the garage")));

        JOURNEY_STEP(app, app.tap(QStringLiteral("vehicleList/selectButton")));
        JOURNEY_STEP(app, app.waitUntil(
                              [&app] {
                                  QQuickItem *card = app.find(QStringLiteral("vehicleList/selectButton"));
                                  while (card && !card->property("isSelected").isValid())
                                      card = card->parentItem();
                                  return card && card->property("isSelected").toBool();
                              },
                              QStringLiteral("the vehicle is the active one")));

        JOURNEY_STEP(app, app.tap(QStringLiteral("connectionRow")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("startSearch")));
    }
};

QUILLMERE_TEST_MAIN(GarageJourneyTest)
#include "GarageJourneyTest.moc"
