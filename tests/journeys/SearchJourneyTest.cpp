#include "JourneyTestCase.h"
#include "TestRunner.h"

#include <QQuickItem>

// The feed's search as a rider uses it: a letter asks nothing, a word without hits says so, and a
// rider's name finds the rider.
class SearchJourneyTest : public JourneyTestCase
{
    Q_OBJECT

private Q_SLOTS:
    void aSearchWithoutHitsSaysSoAndANameFindsItsRider()
    {
        JourneyApp &app = this->app();
        JOURNEY_STEP(app, app.start());
        JOURNEY_STEP(app, app.signUp(QStringLiteral("ida@example.com"), QStringLiteral("Ida")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("searchButton")));

        // One letter: nothing is asked, and nothing said.
        JOURNEY_STEP(app, app.type(QStringLiteral("searchSheet/searchField"), QStringLiteral("G")));
        app.advance(2'000);
        QVERIFY(!app.find(QStringLiteral("searchSheet/noResults")));
        QVERIFY(!app.find(QStringLiteral("searchSheet/resultRow")));

        // A word nobody wrote.
        JOURNEY_STEP(app, app.type(QStringLiteral("searchSheet/searchField"), QStringLiteral("artenzaun")));
        QQuickItem *line = app.waitFor(QStringLiteral("searchSheet/noResults"));
        JOURNEY_STEP(app, line);
        QCOMPARE(line->property("text").toString(), QStringLiteral("Keine Treffer."));
        QVERIFY(!app.find(QStringLiteral("searchSheet/resultRow")));

        // Cleared, the line goes; a rider's name finds the rider, and the line stays away.
        JOURNEY_STEP(app, app.tap(QStringLiteral("searchSheet/searchField/clear")));
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("searchSheet/noResults")));
        JOURNEY_STEP(app, app.type(QStringLiteral("searchSheet/searchField"), QStringLiteral("Ida")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("searchSheet/resultRow")));
        QVERIFY(!app.find(QStringLiteral("searchSheet/noResults")));
    }
};

QUILLMERE_TEST_MAIN(SearchJourneyTest)
#include "SearchJourneyTest.moc"
