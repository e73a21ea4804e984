#include "JourneyTestCase.h"
#include "TestRunner.h"

#include <QQuickItem>

// A rider looks up a fault code of the scooter, then asks the assistant about it; keeps two chats
// with the assistant and clears them from its history.
class RepairJourneyTest : public JourneyTestCase
{
    Q_OBJECT

    // Sends `question` from the assistant's input bar and waits for the answer.
    static bool ask(JourneyApp &app, const QString &question)
    {
        return app.type(QStringLiteral("draftField"), question) && app.tap(QStringLiteral("inputBar/sendButton"))
            && app.waitUntil(
                [&app, &question] {
                    QQuickItem *conversation = app.find(QStringLiteral("conversation"));
                    return conversation && conversation->property("count").toInt() >= 2
                        && !app.find(QStringLiteral("workingRow")) && app.findText(question);
                },
                QStringLiteral("the assistant answers"), 20'000);
    }

    // Drags the history's row titled `title` to the leading side by `travel` pixels, from its
    // title, at a finger's pace.
    static bool swipeRow(JourneyApp &app, const QString &title, int travel)
    {
        if (!app.waitUntil([&app, &title] { return app.findText(title); }, QStringLiteral("the chat \"%1\"").arg(title)))
            return false;
        QQuickItem *text = app.findText(title);
        const QPoint start = text->mapToScene(QPointF(text->width() / 2, text->height() / 2)).toPoint();
        app.drag(start, QPoint(-travel, 0), 100);
        return true;
    }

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

    // Two chats in the history: one opened again from it, one deleted with its revealed Delete, the
    // open one with a full swipe; a swipe let go early keeps its chat.
    void keepAndClearTheAssistantsHistory()
    {
        JourneyApp &app = this->app();
        const QString brakes = QStringLiteral("Meine Bremse quietscht");
        const QString light = QStringLiteral("Das Licht flackert");
        JOURNEY_STEP(app, app.start());
        JOURNEY_STEP(app, app.signUp(QStringLiteral("historian@example.com"), QStringLiteral("Historian")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("tabButton2")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("modeAssistant")));
        JOURNEY_STEP(app, ask(app, brakes));
        JOURNEY_STEP(app, app.tap(QStringLiteral("newChatButton")));
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("assistantBubble")));
        JOURNEY_STEP(app, ask(app, light));

        JOURNEY_STEP(app, app.tap(QStringLiteral("historyButton")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("historyList")));
        JOURNEY_STEP(app, app.tapText(brakes));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("conversation/assistantBubble")));
        QVERIFY(app.findText(brakes));
        QVERIFY(!app.findText(light));

        JOURNEY_STEP(app, app.tap(QStringLiteral("historyButton")));
        JOURNEY_STEP(app, swipeRow(app, light, 30));
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("historyList/swipeDelete")));
        JOURNEY_STEP(app, swipeRow(app, light, 120));
        JOURNEY_STEP(app, app.tap(QStringLiteral("historyList/swipeDelete")));
        JOURNEY_STEP(app, app.waitUntil([&app, &light] { return !app.findText(light); }, QStringLiteral("the light's chat goes")));
        // The open chat deleted, a new one begins.
        JOURNEY_STEP(app, swipeRow(app, brakes, 300));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("intro")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("historyButton")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("historyList/noChats")));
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
