#include "JourneyApp.h"
#include "TestRunner.h"

#include "sensors/LocationTrack.h"

#include <QQuickItem>
#include <QTest>

#include <memory>

namespace {

const QString blockingBruno = QStringLiteral("bruno@example.com");
const QString blockedAnna = QStringLiteral("anna@example.com");

// Where both riders' phone rests: Leipzig's market square.
LocationTrack::Point marketSquare()
{
    LocationTrack::Point point;
    point.latitude = 51.3397;
    point.longitude = 12.3731;
    point.horizontalAccuracy = 8;
    return point;
}

} // namespace

// Anna and Bruno are friends, and Bruno shares his position on the friends map: Anna sees him there.
// Then Bruno blocks Anna on her profile. Signed in, Anna no longer finds Bruno's position on the
// map, and Bruno's card says that Anna, still listed as his friend, does not see his position.
class BlockedPositionJourneyTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<JourneyApp> m_app;

    // The safety tab's friends map, with its card loaded.
    bool openFriendsMap(JourneyApp &app)
    {
        return app.tap(QStringLiteral("tabButton3")) && app.tapRow(QStringLiteral("Freunde-Karte"))
            && app.waitFor(QStringLiteral("friendsCard/friendsSection"));
    }

    bool openProfileOf(JourneyApp &app, const QString &name)
    {
        return app.tap(QStringLiteral("tabButton0")) && app.tap(QStringLiteral("searchButton"))
            && app.type(QStringLiteral("searchSheet/searchField"), name) && app.tap(QStringLiteral("resultRow"));
    }

private Q_SLOTS:
    void init()
    {
        JourneyApp::Options options;
        options.restsAt = marketSquare();
        m_app = std::make_unique<JourneyApp>(options);
    }

    void cleanup() { endJourneyApp(m_app); }

    void aBlockedFriendSeesNothingOfTheBlockersPosition()
    {
        JourneyApp &app = *m_app;
        JOURNEY_STEP(app, app.start());
        JOURNEY_STEP(app, app.signUp(blockingBruno, QStringLiteral("Bruno")));
        JOURNEY_STEP(app, app.signOut());
        JOURNEY_STEP(app, app.signUp(blockedAnna, QStringLiteral("Anna")));
        JOURNEY_STEP(app, openProfileOf(app, QStringLiteral("Bruno")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("friendButton")));
        JOURNEY_STEP(app, app.waitUntil([&app] { return app.findText(QStringLiteral("Angefragt – zurückziehen")); },
                                        QStringLiteral("Anna's request is on its way")));
        JOURNEY_STEP(app, app.signOut());

        // Bruno accepts on the card and shares his position for the hour the map offers first.
        JOURNEY_STEP(app, app.signIn(blockingBruno));
        JOURNEY_STEP(app, app.tap(QStringLiteral("tabButton3")));
        JOURNEY_STEP(app, app.tapRow(QStringLiteral("Freunde-Karte")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("incomingSection/friendAction")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("friendsCard/friendsSection")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("startSharingButton")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("sharingForm")));
        JOURNEY_STEP(app, app.signOut());

        // While no block stands, Anna sees him.
        JOURNEY_STEP(app, app.signIn(blockedAnna));
        JOURNEY_STEP(app, openFriendsMap(app));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("sharedFriend")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("friendMarker")));
        JOURNEY_STEP(app, app.signOut());

        // Bruno blocks Anna on her profile; his map still lists her as a friend, saying what the
        // block does, and his share runs on.
        JOURNEY_STEP(app, app.signIn(blockingBruno));
        JOURNEY_STEP(app, openProfileOf(app, QStringLiteral("Anna")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("blockButton")));
        JOURNEY_STEP(app, app.waitUntil([&app] { return app.findText(QStringLiteral("Nutzer blockiert.")); },
                                        QStringLiteral("the profile says Anna is blocked")));
        JOURNEY_STEP(app, openFriendsMap(app));
        QQuickItem *note = app.waitFor(QStringLiteral("friendsSection/blockedFriendNote"));
        JOURNEY_STEP(app, note);
        QCOMPARE(note->property("text").toString(),
                 QStringLiteral("Blockiert: Ihr seht eure Standorte nicht, solange die Blockierung besteht."));
        QVERIFY(app.find(QStringLiteral("sharingForm")));
        JOURNEY_STEP(app, app.signOut());

        // Anna, still his friend, finds no position of his: the map says no friend shares now.
        JOURNEY_STEP(app, app.signIn(blockedAnna));
        JOURNEY_STEP(app, openFriendsMap(app));
        JOURNEY_STEP(app, app.waitUntil(
                              [&app] {
                                  QQuickItem *empty = app.find(QStringLiteral("friendsMapEmpty"));
                                  return empty && empty->property("text").toString()
                                                      == QLatin1String("Gerade teilt kein Freund seinen Standort.");
                              },
                              QStringLiteral("Anna's map says no friend shares now")));
        QVERIFY(!app.find(QStringLiteral("sharedFriend")));
        QVERIFY(!app.find(QStringLiteral("friendMarker")));
        // Her card lists Bruno as before: nothing tells her of the block.
        QVERIFY(app.find(QStringLiteral("friendsSection")));
        QVERIFY(!app.find(QStringLiteral("blockedFriendNote")));
    }
};

QUILLMERE_TEST_MAIN(BlockedPositionJourneyTest)
#include "BlockedPositionJourneyTest.moc"
