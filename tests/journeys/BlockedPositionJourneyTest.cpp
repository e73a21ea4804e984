#include "JourneyApp.h"
#include "JourneyTask.h"
#include "TestRunner.h"

#include "sensors/LocationTrack.h"

#include "backend/DocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "testing/TestClock.h"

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

// Bruno blocks Anna, and she sees nothing more of where he is: not on the friends map, not in their
// chat.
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

    // Anna and Bruno are friends, and Bruno shares his position on the friends map: Anna sees him
    // there. Then Bruno blocks Anna on her profile. Signed in, Anna no longer finds Bruno's position
    // on the map, and Bruno's card says that Anna, still listed as his friend, does not see his
    // position.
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

    // Bruno sends Anna his position in their chat. While her thread is open, Bruno blocks her from
    // his other phone: the position leaves her screen at once, before any new message, and comes back
    // when he lifts the block.
    void anOpenThreadLosesTheBlockersPositionAtOnce()
    {
        JourneyApp &app = *m_app;
        JOURNEY_STEP(app, app.start());
        JOURNEY_STEP(app, app.signUp(blockingBruno, QStringLiteral("Bruno")));
        const QString bruno = app.backend().auth->currentAccount()->uid;
        JOURNEY_STEP(app, app.signOut());
        JOURNEY_STEP(app, app.signUp(blockedAnna, QStringLiteral("Anna")));
        const QString anna = app.backend().auth->currentAccount()->uid;
        JOURNEY_STEP(app, openProfileOf(app, QStringLiteral("Bruno")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("messageButton")));
        JOURNEY_STEP(app, app.type(QStringLiteral("composerField"), QStringLiteral("Wo bist du?")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("composer/sendButton")));
        JOURNEY_STEP(app, app.waitUntil([&app] { return app.findText(QStringLiteral("Wo bist du?")); },
                                        QStringLiteral("Anna's request shows in the chat")));
        JOURNEY_STEP(app, app.signOut());

        JOURNEY_STEP(app, app.signIn(blockingBruno));
        JOURNEY_STEP(app, app.tap(QStringLiteral("chatEntryButton")));
        JOURNEY_STEP(app, app.tapText(QStringLiteral("Anfragen (1)")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("requestsList/acceptButton")));
        JOURNEY_STEP(app, app.tapText(QStringLiteral("Chats")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("chatsList/preview")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("locationShareButton")));
        JOURNEY_STEP(app, app.tapText(QStringLiteral("Einmalig senden")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("messageList/bubbleMap")));
        JOURNEY_STEP(app, app.signOut());

        JOURNEY_STEP(app, app.signIn(blockedAnna));
        JOURNEY_STEP(app, app.tap(QStringLiteral("chatEntryButton")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("chatsList/preview")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("messageList/bubbleMap")));

        // Bruno's other phone blocks Anna while her thread stays open.
        DocumentDatabase &server = *app.backend().database;
        const DocumentPath block(QStringLiteral("blockedUsers"), bruno + QLatin1Char('_') + anna);
        awaitUnhindered(server.set(block, {{QStringLiteral("currentUserId"), bruno},
                                           {QStringLiteral("blockedUserId"), anna},
                                           {QStringLiteral("createdAtEpochMillis"), app.devices().clock->nowMs()}}));
        JOURNEY_STEP(app, app.waitUntil(
                              [&app] {
                                  return app.findText(QStringLiteral("Standort nicht sichtbar"))
                                      && !app.find(QStringLiteral("messageList/bubbleMap"));
                              },
                              QStringLiteral("Anna's open thread no longer shows Bruno's position")));
        QVERIFY(app.findText(QStringLiteral("Wo bist du?")));
        // Nor does Bruno take her messages while the block stands; her draft stays.
        JOURNEY_STEP(app, app.type(QStringLiteral("composerField"), QStringLiteral("Hallo?")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("composer/sendButton")));
        JOURNEY_STEP(app, app.waitUntil(
                              [&app] {
                                  return app.findText(QStringLiteral("Nachricht konnte nicht gesendet werden. Möglicherweise hat "
                                                                     "dich diese Person blockiert."));
                              },
                              QStringLiteral("the chat says Anna's message was not sent")));
        QCOMPARE(app.find(QStringLiteral("composerField"))->property("text").toString(), QStringLiteral("Hallo?"));

        awaitUnhindered(server.deleteDocument(block));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("messageList/bubbleMap")));
        QVERIFY(!app.findText(QStringLiteral("Standort nicht sichtbar")));
    }
};

QUILLMERE_TEST_MAIN(BlockedPositionJourneyTest)
#include "BlockedPositionJourneyTest.moc"
