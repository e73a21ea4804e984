// The chat screen over its view model: when the send button takes a tap, the draft's limit, the
// error line with the screen's own notices, the three bottom states and the history rows.
#include "TestRunner.h"

#include "chat/AiChatViewModel.h"

#include "backend/local/LocalFunctions.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include "QmlScreen.h"

#include <QColor>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// Builds the server's answer to aiStatus. The tests vary three values: whether chat is available,
// how many images are left, and how long a message may be. The rest stay fixed, so a test that
// leaves out the last argument gets a limit of 1500 characters.
QVariantMap chatStatus(bool available, qint64 imagesLeft, qint64 messageMaxChars = 1500)
{
    return {{QStringLiteral("available"), available},
            {QStringLiteral("chatTokenLimit"), qint64(4000)},
            {QStringLiteral("messageMaxChars"), messageMaxChars},
            {QStringLiteral("messagesLeftToday"), qint64(9)},
            {QStringLiteral("imagesLeft"), imagesLeft},
            {QStringLiteral("maxImagesPerMessage"), qint64(3)}};
}

// Answers only once the test clock has moved 1000 on, which holds the screen in its state before
// any status. Both parameters are taken by value because the coroutine outlives the call that
// starts it; a reference to the caller's temporary map would dangle after the sleep.
QCoro::Task<QVariant> statusLater(Clock *clock, QVariant answer)
{
    co_await clock->sleep(1000);
    co_return answer;
}

} // namespace

// Qt Test runs init and cleanup around every test function, and around every row of a data-driven
// one, so each case gets a fresh platform, view model and screen. The private slots are the tests;
// the helpers above them are plain methods, so that Qt Test doesn't run them as tests.
class AiChatViewQmlTest : public QObject
{
    Q_OBJECT

private:
    TestPlatform p;
    // Built in init once the platform is installed, and lent to the screen as a raw pointer, so it
    // has to outlive what the screen shows.
    std::unique_ptr<AiChatViewModel> vm;
    qmlscreen::Screen screen;

    // Makes the named server function return this value at every call, whatever its arguments. The
    // handler keeps its own copy of the value. Calling it again in mid-test changes what later
    // calls get, which several tests use to let the server change its mind.
    void answer(const QString &name, const QVariant &value)
    {
        p.functions->setHandler(name, LocalFunctions::PlainHandler([value](const QVariantMap &, const CallContext &) { return value; }));
    }

    // Answers for what the screen asks on its appearance must be set before this call. The result
    // can be null, so tests check it before they look for items inside.
    QQuickItem *showChat()
    {
        return screen.showSource("import QtQuick\nimport Quillmere.Assistant\nAiChatView {}",
                                 {{QStringLiteral("model"), QVariant::fromValue(static_cast<QObject *>(vm.get()))}});
    }

    // Lets the window lay out and draw: positioners and lists place their items then.
    void drawn()
    {
        // This is real time, not the test clock: the wait runs the event loop, which the window
        // needs to lay out and draw.
        QTest::qWait(50);
    }

    // Waits for the layout first, since the tap goes to where the item lies at that moment and an
    // item not yet placed would be missed.
    void click(QQuickItem *item)
    {
        drawn();
        qmlscreen::click(item);
    }

    // Both pointers stay null when the screen doesn't load. Tests check the title, which covers
    // both cases, because QVERIFY returns without a value and can't be used in a helper that
    // returns one.
    struct ShownHistory
    {
        QQuickItem *view = nullptr;
        // The title of its one row.
        QQuickItem *title = nullptr;
    };

    // The history with one chat, "Bremsen", whose deletion the server grants.
    ShownHistory showHistoryOfOne()
    {
        answer(QStringLiteral("aiStatus"), chatStatus(true, 3));
        answer(QStringLiteral("aiChatList"),
               QVariantMap{{QStringLiteral("chats"), QVariantList{QVariantMap{{QStringLiteral("id"), QStringLiteral("a")},
                                                                              {QStringLiteral("title"), QStringLiteral("Bremsen")},
                                                                              {QStringLiteral("closed"), false}}}}});
        answer(QStringLiteral("aiChatDelete"), QVariantMap());
        QQuickItem *view = showChat();
        if (!view)
            return {};
        // Opens the history and waits for its list, so the row's data is there before the layout
        // pass below.
        awaitTask(vm->toggleHistory());
        drawn();
        return {view, qmlscreen::visibleWithText(view, QStringLiteral("Bremsen"))};
    }

    // A finger's pace, a frame a step of 10 pixels: `out` pixels to the leading side, then `back`
    // of them back, and lifted; `atTheFarthest` looks at the screen before the finger turns.
    void swipe(const QPoint &start, int out, int back, const std::function<void()> &atTheFarthest = {})
    {
        QQuickWindow *window = screen.window();
        QTest::mousePress(window, Qt::LeftButton, {}, start);
        QPoint at = start;
        // Takes the distance from the start, not a step: x = 60 puts the finger 60 pixels left of
        // where it was pressed. The wait gives each move its own frame, so the row sees a drag and
        // not one jump.
        const auto moveTo = [&](int x) {
            at = QPoint(start.x() - x, start.y());
            QTest::mouseMove(window, at);
            QTest::qWait(16);
        };
        // Stops short of `out`, and the line after the loop lands on it exactly, even when it is
        // no multiple of 10. For 60 the finger passes 10 to 50 and then 60.
        for (int x = 10; x < out; x += 10)
            moveTo(x);
        moveTo(out);
        if (atTheFarthest)
            atTheFarthest();
        // With out 300 and back 150 this passes 290 down to 160, and the last move lands on 150.
        // With back 0 the loop doesn't run and the last move repeats the farthest point.
        for (int x = out - 10; x > out - back; x -= 10)
            moveTo(x);
        moveTo(out - back);
        QTest::mouseRelease(window, Qt::LeftButton, {}, at);
    }

    // Lets a status the screen asked for on its appearance arrive.
    void settle()
    {
        // Matches the sleep in statusLater: a smaller step would leave the status pending. The
        // wait after it lets the screen take up the new state.
        p.clock->advance(1000);
        QTest::qWait(20);
    }

private Q_SLOTS:
    void init()
    {
        p = TestPlatform::install();
        vm = std::make_unique<AiChatViewModel>();
    }

    // The order matters. The screen goes first because its QML still points at the view model.
    // Then the clock jumps well past the 1000 of statusLater, so that a status still asleep, as
    // after a test that failed early, finishes here and not in the next test.
    void cleanup()
    {
        screen.close();
        vm.reset();
        p.clock->advance(10'000);
        QCoreApplication::processEvents();
    }

    void sendNeedsAnAvailableStatusAndText()
    {
        Clock *clock = p.clock;
        // A Handler returns a task, where the PlainHandler in answer() returns its value at once;
        // that is what keeps this first status pending until settle().
        p.functions->setHandler(QStringLiteral("aiStatus"), LocalFunctions::Handler([clock](QVariantMap, CallContext) {
                                    return statusLater(clock, chatStatus(false, 3));
                                }));
        QQuickItem *view = showChat();
        QVERIFY(view);
        QQuickItem *draft = qmlscreen::theVisible(view, QStringLiteral("draftField"));
        QQuickItem *send = qmlscreen::theVisible(view, QStringLiteral("sendButton"));
        QVERIFY(draft && send);
        draft->setProperty("text", QStringLiteral("Hallo"));
        QVERIFY(!send->isEnabled()); // no status yet
        QVERIFY(!qmlscreen::theVisible(view, QStringLiteral("imageCounter")));
        QVERIFY(!qmlscreen::theVisible(view, QStringLiteral("readAloudButton")));

        settle();
        QVERIFY(vm->hasStatus());
        QVERIFY(qmlscreen::theVisible(view, QStringLiteral("notSwitchedOn")));
        // The draft still holds "Hallo", so here it is the unavailable status alone that keeps the
        // button off.
        QVERIFY(!send->isEnabled());
        QVERIFY(qmlscreen::theVisible(view, QStringLiteral("imageCounter")));

        answer(QStringLiteral("aiStatus"), chatStatus(true, 3));
        awaitTask(vm->refreshStatus());
        QVERIFY(!qmlscreen::theVisible(view, QStringLiteral("notSwitchedOn")));
        QVERIFY(send->isEnabled());
        // Spaces and a line break alone don't count as text, even with chat available.
        draft->setProperty("text", QStringLiteral("  \n "));
        QVERIFY(!send->isEnabled());
    }

    void draftIsCutAtTheMessageLimit()
    {
        answer(QStringLiteral("aiStatus"), chatStatus(true, 3, 5));
        QQuickItem *view = showChat();
        QVERIFY(view);
        // The limit comes with the status, so the draft is filled only after that has arrived.
        QTRY_VERIFY(vm->hasStatus());
        QQuickItem *draft = qmlscreen::theVisible(view, QStringLiteral("draftField"));
        // Twelve characters against a limit of five: the first five, "Brems", remain. The text is
        // set as a property, so the cut holds for text that wasn't typed key by key.
        draft->setProperty("text", QStringLiteral("Bremsscheibe"));
        QCOMPARE(draft->property("text").toString(), QStringLiteral("Brems"));
    }

    // Past five lines the draft scrolls and keeps the cursor in sight, while typing and after
    // Ctrl+Home and Ctrl+End.
    void theDraftFollowsTheCursor()
    {
        answer(QStringLiteral("aiStatus"), chatStatus(true, 3));
        QQuickItem *view = showChat();
        QVERIFY(view);
        QQuickItem *draft = qmlscreen::theVisible(view, QStringLiteral("draftField"));
        QVERIFY(draft);
        // The helper returns a description of what went wrong, which becomes the failure message;
        // an empty string means the cursor stayed in sight.
        const QString wrong = qmlscreen::typedCursorOutOfSight(draft, 9);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    void usedUpImagesShowANoticeThatAnErrorHidesAndOneTapClears()
    {
        answer(QStringLiteral("aiStatus"), chatStatus(true, 0));
        QQuickItem *view = showChat();
        QVERIFY(view);
        QTRY_VERIFY(vm->hasStatus());
        QQuickItem *photo = qmlscreen::theVisible(view, QStringLiteral("photoButton"));
        // With no images left the photo button keeps the same tint as the send button: it isn't
        // greyed out, and its tap leads to the notice.
        QCOMPARE(photo->property("tint"), qmlscreen::theVisible(view, QStringLiteral("sendButton"))->property("tint"));
        click(photo);
        QQuickItem *line = qmlscreen::theVisible(view, QStringLiteral("errorLine"));
        QVERIFY(line);
        QCOMPARE(line->property("text").toString(), QStringLiteral("Deine drei Bilder sind für die nächsten Stunden verbraucht."));

        // The error takes over the line while the notice is still pending behind it.
        vm->setError(QStringLiteral("Bitte einen Moment warten."));
        QCOMPARE(line->property("text").toString(), QStringLiteral("Bitte einen Moment warten."));
        // One tap has to clear both. If it cleared only the view model's error, the notice would
        // come back and the line would still be visible below.
        click(line);
        QCOMPARE(vm->error(), QString());
        QVERIFY(!qmlscreen::theVisible(view, QStringLiteral("errorLine")));
    }

    void bottomShowsTheTokenBarOrTheFullChatFooter()
    {
        answer(QStringLiteral("aiStatus"), chatStatus(true, 3));
        QQuickItem *view = showChat();
        QVERIFY(view);
        QVERIFY(qmlscreen::theVisible(view, QStringLiteral("intro")));
        QVERIFY(!qmlscreen::theVisible(view, QStringLiteral("tokenBar")));
        QVERIFY(!qmlscreen::theVisible(view, QStringLiteral("fullChatFooter")));

        // The reply reports 4100 tokens against a limit of 4000 and a closed chat, which swaps the
        // input bar for the footer.
        answer(QStringLiteral("aiChatSend"), QVariantMap{{QStringLiteral("chatId"), QStringLiteral("c")},
                                                         {QStringLiteral("reply"), QStringLiteral("Antwort")},
                                                         {QStringLiteral("tokens"), qint64(4100)},
                                                         {QStringLiteral("tokenLimit"), qint64(4000)},
                                                         {QStringLiteral("closed"), true}});
        QVERIFY(awaitTask(vm->sendMessage(QStringLiteral("Frage"))));
        drawn();
        QVERIFY(qmlscreen::theVisible(view, QStringLiteral("fullChatFooter")));
        QVERIFY(!qmlscreen::theVisible(view, QStringLiteral("inputBar")));
        QVERIFY(!qmlscreen::theVisible(view, QStringLiteral("tokenBar")));
        // One question and one answer: a single rider bubble, and a single read-aloud button for
        // the reply.
        QCOMPARE(qmlscreen::visibleItems(view, QStringLiteral("riderBubble")).size(), 1);
        QCOMPARE(qmlscreen::visibleItems(view, QStringLiteral("readAloudButton")).size(), 1);

        vm->newChat();
        QVERIFY(qmlscreen::theVisible(view, QStringLiteral("inputBar")));
        QVERIFY(qmlscreen::theVisible(view, QStringLiteral("intro")));
    }

    void historyRowsNameUntitledChatsAndFullOnes()
    {
        answer(QStringLiteral("aiStatus"), chatStatus(true, 3));
        answer(QStringLiteral("aiChatList"), QVariantMap{{QStringLiteral("chats"), QVariantList()}});
        QQuickItem *view = showChat();
        QVERIFY(view);
        awaitTask(vm->toggleHistory());
        QVERIFY(qmlscreen::theVisible(view, QStringLiteral("noChats")));
        QVERIFY(!qmlscreen::theVisible(view, QStringLiteral("conversation")));

        answer(QStringLiteral("aiChatList"),
               QVariantMap{{QStringLiteral("chats"), QVariantList{QVariantMap{{QStringLiteral("id"), QStringLiteral("a")},
                                                                              {QStringLiteral("title"), QString()},
                                                                              {QStringLiteral("closed"), true}}}}});
        // The first toggle closes the history, the second opens it again and fetches the list
        // anew; without the pair the screen would still show the empty list.
        awaitTask(vm->toggleHistory());
        awaitTask(vm->toggleHistory());
        drawn();
        QVERIFY(!qmlscreen::theVisible(view, QStringLiteral("noChats")));
        bool sawChat = false;
        bool sawFull = false;
        // Walks the item tree with a stack of its own. A hidden item is skipped together with its
        // children, so only text on show counts. Items without a text property yield an empty
        // string and match neither word.
        QList<QQuickItem *> stack{view};
        while (!stack.isEmpty()) {
            QQuickItem *item = stack.takeLast();
            if (!item->isVisible())
                continue;
            const QString text = item->property("text").toString();
            sawChat = sawChat || text == QLatin1String("Chat");
            sawFull = sawFull || text == QLatin1String("Voll");
            stack.append(item->childItems());
        }
        QVERIFY(sawChat);
        QVERIFY(sawFull);
    }

    // Where a row rests when the finger lifts, by how far it went to the leading side and came back
    // (pixels of the phone-wide row): closed, with its Delete revealed, or deleted at once.
    void aSwipeLetGoClosesRevealsOrDeletes_data()
    {
        QTest::addColumn<int>("out");
        QTest::addColumn<int>("back");
        QTest::addColumn<int>("restsAt");
        QTest::addColumn<bool>("deletes");
        QTest::newRow("out and back") << 100 << 100 << 0 << false;
        // The revealed button takes 88 pixels, so the turning point lies at 44: 40 falls back to
        // closed, while 60 in the next row stays open.
        QTest::newRow("short of half the button") << 40 << 0 << 0 << false;
        QTest::newRow("past half the button") << 60 << 0 << -88 << false;
        // The finger lifts at 200 - 100 = 100 pixels, past the 44, so the row rests open at 88.
        QTest::newRow("past the button, let back some") << 200 << 100 << -88 << false;
        // The row is gone afterwards, so the test returns before it would compare restsAt.
        QTest::newRow("most of the row") << 300 << 0 << 0 << true;
        // Where the finger lifts decides, not how far it had been: 300 would delete, but letting
        // go at 150 only reveals the button.
        QTest::newRow("most of the row and back") << 300 << 150 << -88 << false;
    }

    // The Delete shows on the signal fill as soon as the row moves; only a full swipe deletes, at
    // once and without confirmation.
    void aSwipeLetGoClosesRevealsOrDeletes()
    {
        QFETCH(int, out);
        QFETCH(int, back);
        QFETCH(int, restsAt);
        QFETCH(bool, deletes);
        const ShownHistory shown = showHistoryOfOne();
        QVERIFY(shown.title);
        QQuickItem *title = shown.title;
        // Taken before the swipe, as the reference for every later position. Scene coordinates are
        // used because the title moves along with its row, so its position within the row wouldn't
        // show the shift.
        const qreal restingX = title->mapToScene(QPointF(0, 0)).x();
        const QPoint start = title->mapToScene(QPointF(title->width() / 2, title->height() / 2)).toPoint();
        // swipe() calls this before it returns, with the finger still down, so capturing `shown`
        // by reference holds.
        swipe(start, out, back, [&shown, restingX] {
            QQuickItem *remove = qmlscreen::theVisible(shown.view, QStringLiteral("swipeDelete"));
            QVERIFY(remove);
            QCOMPARE(remove->property("color").value<QColor>(), QColor(0xC8, 0x23, 0x3A));
            QVERIFY(shown.title->mapToScene(QPointF(0, 0)).x() < restingX);
        });
        // A failed QVERIFY inside the lambda leaves only the lambda, so the test has to stop
        // itself here.
        if (QTest::currentTestFailed())
            return;
        if (deletes) {
            QTRY_COMPARE(p.functions->callsTo(QStringLiteral("aiChatDelete")).size(), 1);
            // The server's list answer still contains the chat, so the empty history shows that
            // the deleted row was dropped on this side.
            QTRY_VERIFY(qmlscreen::theVisible(shown.view, QStringLiteral("noChats")));
            return;
        }
        // Retries until the row has come to rest, as it may still be moving when the finger lifts.
        QTRY_COMPARE(title->mapToScene(QPointF(0, 0)).x(), restingX + restsAt);
        // The button is visible exactly when the row rests open; a closed row must hide it again.
        QCOMPARE(qmlscreen::theVisible(shown.view, QStringLiteral("swipeDelete")) != nullptr, restsAt != 0);
        QVERIFY(qmlscreen::visibleWithText(shown.view, QStringLiteral("Bremsen")));
        QVERIFY(p.functions->callsTo(QStringLiteral("aiChatDelete")).isEmpty());
    }

    // The revealed Delete deletes with a tap; a tap on the row instead closes it and opens nothing.
    void aRevealedDeleteTakesATapAndTheRowClosesWithOne()
    {
        const auto [view, title] = showHistoryOfOne();
        QVERIFY(title);
        const qreal restingX = title->mapToScene(QPointF(0, 0)).x();
        const QPoint start = title->mapToScene(QPointF(title->width() / 2, title->height() / 2)).toPoint();
        // 120 pixels is past half the button but short of a full swipe, so the row stays open and
        // nothing is deleted yet.
        swipe(start, 120, 0);
        QTRY_COMPARE(title->mapToScene(QPointF(0, 0)).x(), restingX - 88);
        QQuickItem *remove = qmlscreen::theVisible(view, QStringLiteral("swipeDelete"));
        QVERIFY(remove);
        QCOMPARE(remove->property("color").value<QColor>(), QColor(0xC8, 0x23, 0x3A));

        // The tap is aimed at the title's present place, 88 pixels left of where it started.
        click(title);
        QTRY_COMPARE(title->mapToScene(QPointF(0, 0)).x(), restingX);
        // Opening a chat would fetch it with aiChatGet, so no such call, with the history still
        // showing, means the tap only closed the row.
        QVERIFY(p.functions->callsTo(QStringLiteral("aiChatGet")).isEmpty());
        QVERIFY(vm->showHistory());

        // The old start point fits again because the row is back at restingX.
        swipe(start, 120, 0);
        QTRY_COMPARE(title->mapToScene(QPointF(0, 0)).x(), restingX - 88);
        click(qmlscreen::theVisible(view, QStringLiteral("swipeDelete")));
        QTRY_COMPARE(p.functions->callsTo(QStringLiteral("aiChatDelete")).size(), 1);
        // The call must carry the id of the swiped row, "a" from showHistoryOfOne.
        QCOMPARE(p.functions->callsTo(QStringLiteral("aiChatDelete")).first().data.value(QStringLiteral("chatId")).toString(),
                 QStringLiteral("a"));
        QTRY_VERIFY(qmlscreen::theVisible(view, QStringLiteral("noChats")));
    }

    // Among thirty chats, a finger drawn up a row (drifting a little sideways, as a finger does)
    // scrolls the history: no row moves aside and none opens.
    void anUpwardDragScrollsAHistoryOfThirty()
    {
        QVariantList chats;
        for (int i = 1; i <= 30; ++i)
            chats.append(QVariantMap{{QStringLiteral("id"), QStringLiteral("c%1").arg(i)},
                                     {QStringLiteral("title"), QStringLiteral("Frage %1").arg(i)},
                                     {QStringLiteral("closed"), false}});
        answer(QStringLiteral("aiStatus"), chatStatus(true, 3));
        answer(QStringLiteral("aiChatList"), QVariantMap{{QStringLiteral("chats"), chats}});
        QQuickItem *view = showChat();
        QVERIFY(view);
        awaitTask(vm->toggleHistory());
        drawn();
        QQuickItem *list = qmlscreen::theVisible(view, QStringLiteral("historyList"));
        QQuickItem *title = qmlscreen::visibleWithText(view, QStringLiteral("Frage 5"));
        QVERIFY(list);
        QVERIFY(title);
        QQuickWindow *window = screen.window();
        const qreal restingX = title->mapToScene(QPointF(0, 0)).x();
        const QPoint start = title->mapToScene(QPointF(title->width() / 2, title->height() / 2)).toPoint();
        QTest::mousePress(window, Qt::LeftButton, {}, start);
        QPoint at = start;
        for (int step = 1; step <= 30; ++step) {
            // Integer division makes the drift slow: 0 for the first two steps, 1 pixel at step 3
            // and 10 at step 30, against 300 pixels upwards.
            at = start + QPoint(-step / 3, -10 * step);
            QTest::mouseMove(window, at);
            QTest::qWait(16);
        }
        QTest::qWait(100);
        QTest::mouseRelease(window, Qt::LeftButton, {}, at);
        // The finger travels 300 pixels, but a drag has to pass a threshold before the list
        // follows, so the test asks for more than 200 and not for the full distance.
        QVERIFY2(list->property("contentY").toReal() > 200, qPrintable(list->property("contentY").toString()));
        QVERIFY(!qmlscreen::theVisible(view, QStringLiteral("swipeDelete")));
        QCOMPARE(title->mapToScene(QPointF(0, 0)).x(), restingX);
        QVERIFY(p.functions->callsTo(QStringLiteral("aiChatGet")).isEmpty());
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included after it,
// as the last line does.
QUILLMERE_TEST_MAIN(AiChatViewQmlTest)

#include "AiChatViewQmlTest.moc"
