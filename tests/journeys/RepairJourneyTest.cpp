#include "JourneyTestCase.h"
#include "TestRunner.h"

#include <QQuickItem>

// A rider looks up a fault code of the scooter, then asks the assistant about it.
class RepairJourneyTest : public JourneyTestCase
{
    Q_OBJECT

private Q_SLOTS:
    void lookUpAFaultAndAskTheAssistant()
    {
        JourneyApp &app = this->app();
        JOURNEY_STEP(app, app.start());
        JOURNEY_STEP(app, app.signUp(QStringLiteral("mechanic@example.com"), QStringLiteral("Mechanic")));

        JOURNEY_STEP(app, app.tap(QStringLiteral("tabButton2")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("modeLookup")));
        JOURNEY_STEP(app, app.type(QStringLiteral("lookupSection/brandField"), QStringLiteral("Brisa")));
        JOURNEY_STEP(app, app.type(QStringLiteral("lookupSection/modelField"), QStringLiteral("50 S")));
        JOURNEY_STEP(app, app.type(QStringLiteral("lookupSection/codeField"), QStringLiteral("P0230")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("lookupButton")));
        JOURNEY_STEP(app, app.waitUntil(
                              [&app] { return app.find(QStringLiteral("lookupResultCard")) || app.find(QStringLiteral("lookupError")); },
                              QStringLiteral("the lookup answers")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("lookupResultCard")));

        JOURNEY_STEP(app, app.tap(QStringLiteral("modeAssistant")));
        JOURNEY_STEP(app, app.type(QStringLiteral("draftField"), QStringLiteral("Was bedeutet P0230 beim Moped?")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("inputBar/sendButton")));
        JOURNEY_STEP(app, app.waitUntil(
                              [&app] {
                                  QQuickItem *conversation = app.find(QStringLiteral("conversation"));
                                  return conversation && conversation->property("count").toInt() >= 2
                                      && !app.find(QStringLiteral("workingRow"));
                              },
                              QStringLiteral("the assistant answers"), 20'000));
        QVERIFY(!app.find(QStringLiteral("errorLine")));
    }

    // The knowledge base is searched anew each time the tab comes back, and its cards make way.
    void browseTheKnowledgeBaseAndComeBack()
    {
        JourneyApp &app = this->app();
        JOURNEY_STEP(app, app.start());
        JOURNEY_STEP(app, app.signUp(QStringLiteral("browser@example.com"), QStringLiteral("Browser")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("tabButton2")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("modeDatabase")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("entryList/cardHeader")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("tabButton0")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("tabButton2")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("entryList/cardHeader")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("entryList/cardHeader")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("entryList/cardDetails")));
    }
};

QUILLMERE_TEST_MAIN(RepairJourneyTest)
#include "RepairJourneyTest.moc"
