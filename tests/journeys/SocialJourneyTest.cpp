#include "JourneyTask.h"
#include "JourneyTestCase.h"
#include "TestRunner.h"

#include "backend/DocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "testing/TaskProbe.h"

#include <QQuickItem>
#include <QTest>

// Two riders meet: Anna finds Bruno, follows him and writes to him; Bruno, signed in on the same
// app afterwards, accepts the request, answers, and starts a group with her. A friendship asked for
// on a profile and accepted on the friends map. A request whose sender deleted her account. And a
// reply to a rider who blocked its writer.
class SocialJourneyTest : public JourneyTestCase
{
    Q_OBJECT

    // Bruno and Anna register; Anna finds Bruno and opens his profile.
    void annaOpensBrunosProfile(JourneyApp &app, const QString &bruno)
    {
        JOURNEY_STEP(app, app.start());
        JOURNEY_STEP(app, app.signUp(bruno, QStringLiteral("Bruno")));
        JOURNEY_STEP(app, app.signOut());
        JOURNEY_STEP(app, app.signUp(QStringLiteral("anna@example.com"), QStringLiteral("Anna")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("searchButton")));
        JOURNEY_STEP(app, app.type(QStringLiteral("searchSheet/searchField"), QStringLiteral("Bruno")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("resultRow")));
    }

private Q_SLOTS:
    void followRequestAcceptWriteAndGroup()
    {
        JourneyApp &app = this->app();
        const QString bruno = QStringLiteral("bruno@example.com");
        annaOpensBrunosProfile(app, bruno);
        if (QTest::currentTestFailed())
            return;

        // Anna follows Bruno and writes to him.
        JOURNEY_STEP(app, app.tap(QStringLiteral("followButton")));
        JOURNEY_STEP(app, app.waitUntil(
                              [&app] {
                                  QQuickItem *followers = app.find(QStringLiteral("followerCounter"));
                                  return followers && followers->property("value").toString() == QLatin1String("1");
                              },
                              QStringLiteral("Bruno has a follower")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("messageButton")));
        JOURNEY_STEP(app, app.type(QStringLiteral("composerField"), QStringLiteral("Hallo Bruno, faehrst du mit?")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("composer/sendButton")));
        JOURNEY_STEP(app, app.waitUntil([&app] { return app.findText(QStringLiteral("Hallo Bruno, faehrst du mit?")); },
                                        QStringLiteral("the request shows in the chat")));
        JOURNEY_STEP(app, app.signOut());

        // Bruno accepts, answers and starts a group with Anna.
        JOURNEY_STEP(app, app.signIn(bruno));
        JOURNEY_STEP(app, app.tap(QStringLiteral("chatEntryButton")));
        JOURNEY_STEP(app, app.tapText(QStringLiteral("Anfragen (1)")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("requestsList/acceptButton")));
        JOURNEY_STEP(app, app.tapText(QStringLiteral("Chats")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("chatsList/preview")));
        JOURNEY_STEP(app, app.type(QStringLiteral("composerField"), QStringLiteral("Klar, um sechs am See")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("composer/sendButton")));
        JOURNEY_STEP(app, app.waitUntil([&app] { return app.findText(QStringLiteral("Klar, um sechs am See")); },
                                        QStringLiteral("the answer shows in the chat")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("backButton")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("newGroupButton")));
        JOURNEY_STEP(app, app.type(QStringLiteral("nameField"), QStringLiteral("Feierabendrunde")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("contactRow")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("createButton")));
        JOURNEY_STEP(app, app.type(QStringLiteral("composerField"), QStringLiteral("Wer kommt noch?")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("composer/sendButton")));
        JOURNEY_STEP(app, app.waitUntil([&app] { return app.findText(QStringLiteral("Wer kommt noch?")); },
                                        QStringLiteral("the message shows in the group")));

        // Back from the new group leads to the chat list: the form that made it is gone.
        JOURNEY_STEP(app, app.tap(QStringLiteral("backButton")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("newGroupButton")));
        QVERIFY2(!app.find(QStringLiteral("chatStack/nameField")), "back from the new group returned to the filled form");
        QCOMPARE(awaitUnhindered(app.backend().database->getDocuments(Query(CollectionPath(QStringLiteral("groups"))))).documents.size(),
                 1);
    }

    // Anna asks Bruno for friendship on his profile; Bruno accepts on the friends map's card, and the
    // text under the map stops saying that he has no confirmed friends in the same second.
    void aFriendAcceptedOnTheCardCountsUnderTheMapAtOnce()
    {
        JourneyApp &app = this->app();
        const QString bruno = QStringLiteral("bruno@example.com");
        annaOpensBrunosProfile(app, bruno);
        if (QTest::currentTestFailed())
            return;
        JOURNEY_STEP(app, app.tap(QStringLiteral("friendButton")));
        JOURNEY_STEP(app, app.waitUntil([&app] { return app.findText(QStringLiteral("Angefragt – zurückziehen")); },
                                        QStringLiteral("Anna's request is on its way")));
        JOURNEY_STEP(app, app.signOut());

        JOURNEY_STEP(app, app.signIn(bruno));
        JOURNEY_STEP(app, app.tap(QStringLiteral("tabButton3")));
        JOURNEY_STEP(app, app.tapRow(QStringLiteral("Freunde-Karte")));
        const QString noFriends = QStringLiteral("Noch keine bestätigten Freunde.");
        JOURNEY_STEP(app, app.waitUntil(
                              [&] {
                                  QQuickItem *empty = app.find(QStringLiteral("friendsMapEmpty"));
                                  return app.find(QStringLiteral("incomingSection")) && empty
                                      && empty->property("text").toString().startsWith(noFriends);
                              },
                              QStringLiteral("the card shows Anna's request and the map no confirmed friend")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("incomingSection/friendAction")));

        // The same second: the test clock stands still while both are read.
        app.setClockStep(0);
        JOURNEY_STEP(app, app.waitUntil(
                              [&] {
                                  QQuickItem *empty = app.find(QStringLiteral("friendsMapEmpty"));
                                  return app.find(QStringLiteral("friendsSection")) && !app.find(QStringLiteral("incomingSection"))
                                      && empty && !empty->property("text").toString().startsWith(noFriends);
                              },
                              QStringLiteral("the card lists Anna as a friend and the map no longer says there are none"), 2'000));
        QCOMPARE(app.find(QStringLiteral("friendsMapEmpty"))->property("text").toString(),
                 QStringLiteral("Gerade teilt kein Freund seinen Standort."));
    }

    // Anna writes to a rider whose long name makes the notice under her request take two lines, then
    // deletes her account before he answers: her request goes with it, and he finds none to accept.
    void aDeletedRidersWaitingRequestGoesWithHerAccount()
    {
        JourneyApp &app = this->app();
        const QString bruno = QStringLiteral("bruno@example.com");
        JOURNEY_STEP(app, app.start());
        JOURNEY_STEP(app, app.signUp(bruno, QStringLiteral("Bartholomaeus_Schrauber")));
        JOURNEY_STEP(app, app.signOut());
        JOURNEY_STEP(app, app.signUp(QStringLiteral("anna@example.com"), QStringLiteral("Anna")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("searchButton")));
        JOURNEY_STEP(app, app.type(QStringLiteral("searchSheet/searchField"), QStringLiteral("Bartholomaeus")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("resultRow")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("messageButton")));
        JOURNEY_STEP(app, app.type(QStringLiteral("composerField"), QStringLiteral("Faehrst du Sonntag mit?")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("composer/sendButton")));
        QQuickItem *notice = app.waitFor(QStringLiteral("requestNotice"));
        QVERIFY(notice);
        QVERIFY2(notice->property("lineCount").toInt() > 1, "the notice fits one line: the journey no longer tries a wrapping one");
        QVERIFY(notice->property("text").toString().startsWith(QStringLiteral("Anfrage gesendet.")));

        JOURNEY_STEP(app, app.tap(QStringLiteral("tabButton5")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("menuButton")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("deleteRow")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("deleteConfirmation/confirm")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("signInButton")));

        JOURNEY_STEP(app, app.signIn(bruno));
        JOURNEY_STEP(app, app.tap(QStringLiteral("tabButton0")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("chatEntryButton")));
        JOURNEY_STEP(app, app.tapText(QStringLiteral("Anfragen")));
        JOURNEY_STEP(app, app.waitUntil([&app] { return app.findText(QStringLiteral("Keine Chat-Anfragen.")); },
                                        QStringLiteral("Bruno has no request to answer")));
        QVERIFY(!app.findText(QStringLiteral("Anfragen (1)")));
    }

    // Anna blocked Cyrus. Under Bruno's post Cyrus answers Anna's comment, typing as soon as he has
    // tapped "Antworten": the sheet says the reply was not taken and why that may be, and keeps the
    // typed answer and whom it answers for another try.
    void aReplyToARiderWhoBlockedTheWriterIsRefusedAndKept()
    {
        JourneyApp &app = this->app();
        JOURNEY_STEP(app, app.start());
        JOURNEY_STEP(app, app.signUp(QStringLiteral("cyrus@example.com"), QStringLiteral("Cyrus")));
        const QString cyrus = app.backend().auth->currentAccount()->uid;
        JOURNEY_STEP(app, app.signOut());
        JOURNEY_STEP(app, app.signUp(QStringLiteral("bruno@example.com"), QStringLiteral("Bruno")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("createButton")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("kind_Text")));
        JOURNEY_STEP(app, app.type(QStringLiteral("captionField"), QStringLiteral("Runde um den See")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("publishButton")));
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("composerPanel")));
        JOURNEY_STEP(app, app.signOut());

        JOURNEY_STEP(app, app.signUp(QStringLiteral("anna@example.com"), QStringLiteral("Anna")));
        const QString anna = app.backend().auth->currentAccount()->uid;
        JOURNEY_STEP(app, app.tap(QStringLiteral("postsTab")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("commentButton")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("commentsPanel")));
        JOURNEY_STEP(app, app.type(QStringLiteral("commentInput"), QStringLiteral("Schoene Runde!")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("commentsPanel/sendButton")));
        JOURNEY_STEP(app, app.waitUntil([&app] { return app.findText(QStringLiteral("Schoene Runde!")); },
                                        QStringLiteral("Anna's comment shows under the post")));
        awaitTask(app.backend().database->set(DocumentPath(QStringLiteral("blockedUsers"), anna + QLatin1Char('_') + cyrus),
                                              {{QStringLiteral("currentUserId"), anna},
                                               {QStringLiteral("blockedUserId"), cyrus},
                                               {QStringLiteral("createdAtEpochMillis"), qint64(1)}}));
        app.tapAt(QPoint(app.window()->width() / 2, 60));
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("commentsPanel")));
        JOURNEY_STEP(app, app.signOut());

        JOURNEY_STEP(app, app.signIn(QStringLiteral("cyrus@example.com")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("postsTab")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("commentButton")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("commentsPanel")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("commentsPanel/replyButton")));
        // "Antworten" hands the field the keyboard: what is typed at once goes into the reply.
        for (const char key : {'S', 't', 'i', 'm', 'm', 't'})
            QTest::keyClick(app.window(), key);
        JOURNEY_STEP(app, app.waitUntil(
                              [&app] {
                                  QQuickItem *input = app.find(QStringLiteral("commentInput"));
                                  return input && input->property("text").toString() == QLatin1String("Stimmt");
                              },
                              QStringLiteral("the typed answer is in the field")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("commentsPanel/sendButton")));
        JOURNEY_STEP(app, app.waitUntil(
                              [&app] { return app.findTextContaining(QStringLiteral("Deine Antwort wurde nicht angenommen.")); },
                              QStringLiteral("the sheet says the reply was not taken")));
        QCOMPARE(app.find(QStringLiteral("commentInput"))->property("text").toString(), QStringLiteral("Stimmt"));
        QVERIFY2(app.findTextContaining(QStringLiteral("Antwort an ")), "the reply still answers Anna");
    }
};

QUILLMERE_TEST_MAIN(SocialJourneyTest)
#include "SocialJourneyTest.moc"
