// The chat screen over its view model: when the send button takes a tap, the draft's limit, the
// error line with the screen's own notices, the three bottom states and the history rows.
#include "TestRunner.h"

#include "chat/AiChatViewModel.h"

#include "backend/local/LocalFunctions.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace {

void collectShownItems(QQuickItem *item, const QString &objectName, QList<QQuickItem *> &found)
{
    for (QQuickItem *child : item->childItems()) {
        if (!child->isVisible())
            continue;
        if (child->objectName() == objectName)
            found.append(child);
        collectShownItems(child, objectName, found);
    }
}

// The one visible item named `objectName`; null when there is none or more than one.
QQuickItem *shown(QQuickItem *root, const QString &objectName)
{
    QList<QQuickItem *> found;
    collectShownItems(root, objectName, found);
    return found.size() == 1 ? found.first() : nullptr;
}

int shownCount(QQuickItem *root, const QString &objectName)
{
    QList<QQuickItem *> found;
    collectShownItems(root, objectName, found);
    return int(found.size());
}

QVariantMap chatStatus(bool available, qint64 imagesLeft, qint64 messageMaxChars = 1500)
{
    return {{QStringLiteral("available"), available},
            {QStringLiteral("chatTokenLimit"), qint64(4000)},
            {QStringLiteral("messageMaxChars"), messageMaxChars},
            {QStringLiteral("messagesLeftToday"), qint64(9)},
            {QStringLiteral("imagesLeft"), imagesLeft},
            {QStringLiteral("maxImagesPerMessage"), qint64(3)}};
}

QCoro::Task<QVariant> statusLater(Clock *clock, QVariant answer)
{
    co_await clock->sleep(1000);
    co_return answer;
}

} // namespace

class AiChatViewQmlTest : public QObject
{
    Q_OBJECT

private:
    TestPlatform p;
    std::unique_ptr<AiChatViewModel> vm;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQuickItem> screen;

    void answer(const QString &name, const QVariant &value)
    {
        p.functions->setHandler(name, LocalFunctions::PlainHandler([value](const QVariantMap &, const CallContext &) { return value; }));
    }

    QQuickItem *showChat()
    {
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QObject::connect(engine.get(), &QQmlEngine::warnings, [](const QList<QQmlError> &warnings) {
            for (const QQmlError &warning : warnings)
                qWarning().noquote() << warning.toString();
        });
        QQmlComponent component(engine.get());
        component.setData("import QtQuick\nimport Quillmere.Assistant\nAiChatView {}", QUrl(QStringLiteral("qrc:/AiChatViewQmlTest.qml")));
        screen.reset(qobject_cast<QQuickItem *>(
            component.createWithInitialProperties({{QStringLiteral("model"), QVariant::fromValue(static_cast<QObject *>(vm.get()))}})));
        if (!screen) {
            qWarning().noquote() << component.errorString();
            return nullptr;
        }
        window = std::make_unique<QQuickWindow>();
        window->resize(390, 844);
        screen->setParentItem(window->contentItem());
        screen->setSize(QSizeF(390, 844));
        window->show();
        return screen.get();
    }

    // Lets the window lay out and draw: positioners and lists place their items then.
    void drawn()
    {
        QTest::qWait(50);
    }

    void click(QQuickItem *item)
    {
        drawn();
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }

    // Lets a status the screen asked for on its appearance arrive.
    void settle()
    {
        p.clock->advance(1000);
        QTest::qWait(20);
    }

private Q_SLOTS:
    void init()
    {
        p = TestPlatform::install();
        vm = std::make_unique<AiChatViewModel>();
    }

    void cleanup()
    {
        screen.reset();
        window.reset();
        engine.reset();
        vm.reset();
        p.clock->advance(10'000);
        QCoreApplication::processEvents();
    }

    void sendNeedsAnAvailableStatusAndText()
    {
        Clock *clock = p.clock;
        p.functions->setHandler(QStringLiteral("aiStatus"), LocalFunctions::Handler([clock](QVariantMap, CallContext) {
                                    return statusLater(clock, chatStatus(false, 3));
                                }));
        QQuickItem *view = showChat();
        QVERIFY(view);
        QQuickItem *draft = shown(view, QStringLiteral("draftField"));
        QQuickItem *send = shown(view, QStringLiteral("sendButton"));
        QVERIFY(draft && send);
        draft->setProperty("text", QStringLiteral("Hallo"));
        QVERIFY(!send->isEnabled()); // no status yet
        QVERIFY(!shown(view, QStringLiteral("imageCounter")));
        QVERIFY(!shown(view, QStringLiteral("readAloudButton")));

        settle();
        QVERIFY(vm->hasStatus());
        QVERIFY(shown(view, QStringLiteral("notSwitchedOn")));
        QVERIFY(!send->isEnabled());
        QVERIFY(shown(view, QStringLiteral("imageCounter")));

        answer(QStringLiteral("aiStatus"), chatStatus(true, 3));
        awaitTask(vm->refreshStatus());
        QVERIFY(!shown(view, QStringLiteral("notSwitchedOn")));
        QVERIFY(send->isEnabled());
        draft->setProperty("text", QStringLiteral("  \n "));
        QVERIFY(!send->isEnabled());
    }

    void draftIsCutAtTheMessageLimit()
    {
        answer(QStringLiteral("aiStatus"), chatStatus(true, 3, 5));
        QQuickItem *view = showChat();
        QVERIFY(view);
        QTRY_VERIFY(vm->hasStatus());
        QQuickItem *draft = shown(view, QStringLiteral("draftField"));
        draft->setProperty("text", QStringLiteral("Bremsscheibe"));
        QCOMPARE(draft->property("text").toString(), QStringLiteral("Brems"));
    }

    void usedUpImagesShowANoticeThatAnErrorHidesAndOneTapClears()
    {
        answer(QStringLiteral("aiStatus"), chatStatus(true, 0));
        QQuickItem *view = showChat();
        QVERIFY(view);
        QTRY_VERIFY(vm->hasStatus());
        QQuickItem *photo = shown(view, QStringLiteral("photoButton"));
        QCOMPARE(photo->property("tint"), shown(view, QStringLiteral("sendButton"))->property("tint"));
        click(photo);
        QQuickItem *line = shown(view, QStringLiteral("errorLine"));
        QVERIFY(line);
        QCOMPARE(line->property("text").toString(), QStringLiteral("Deine drei Bilder sind für die nächsten Stunden verbraucht."));

        vm->setError(QStringLiteral("Bitte einen Moment warten."));
        QCOMPARE(line->property("text").toString(), QStringLiteral("Bitte einen Moment warten."));
        click(line);
        QCOMPARE(vm->error(), QString());
        QVERIFY(!shown(view, QStringLiteral("errorLine")));
    }

    void bottomShowsTheTokenBarOrTheFullChatFooter()
    {
        answer(QStringLiteral("aiStatus"), chatStatus(true, 3));
        QQuickItem *view = showChat();
        QVERIFY(view);
        QVERIFY(shown(view, QStringLiteral("intro")));
        QVERIFY(!shown(view, QStringLiteral("tokenBar")));
        QVERIFY(!shown(view, QStringLiteral("fullChatFooter")));

        answer(QStringLiteral("aiChatSend"), QVariantMap{{QStringLiteral("chatId"), QStringLiteral("c")},
                                                         {QStringLiteral("reply"), QStringLiteral("Antwort")},
                                                         {QStringLiteral("tokens"), qint64(4100)},
                                                         {QStringLiteral("tokenLimit"), qint64(4000)},
                                                         {QStringLiteral("closed"), true}});
        QVERIFY(awaitTask(vm->sendMessage(QStringLiteral("Frage"))));
        drawn();
        QVERIFY(shown(view, QStringLiteral("fullChatFooter")));
        QVERIFY(!shown(view, QStringLiteral("inputBar")));
        QVERIFY(!shown(view, QStringLiteral("tokenBar")));
        QCOMPARE(shownCount(view, QStringLiteral("riderBubble")), 1);
        QCOMPARE(shownCount(view, QStringLiteral("readAloudButton")), 1);

        vm->newChat();
        QVERIFY(shown(view, QStringLiteral("inputBar")));
        QVERIFY(shown(view, QStringLiteral("intro")));
    }

    void historyRowsNameUntitledChatsAndFullOnes()
    {
        answer(QStringLiteral("aiStatus"), chatStatus(true, 3));
        answer(QStringLiteral("aiChatList"), QVariantMap{{QStringLiteral("chats"), QVariantList()}});
        QQuickItem *view = showChat();
        QVERIFY(view);
        awaitTask(vm->toggleHistory());
        QVERIFY(shown(view, QStringLiteral("noChats")));
        QVERIFY(!shown(view, QStringLiteral("conversation")));

        answer(QStringLiteral("aiChatList"),
               QVariantMap{{QStringLiteral("chats"), QVariantList{QVariantMap{{QStringLiteral("id"), QStringLiteral("a")},
                                                                              {QStringLiteral("title"), QString()},
                                                                              {QStringLiteral("closed"), true}}}}});
        awaitTask(vm->toggleHistory());
        awaitTask(vm->toggleHistory());
        drawn();
        QVERIFY(!shown(view, QStringLiteral("noChats")));
        bool sawChat = false;
        bool sawFull = false;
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
};

QUILLMERE_TEST_MAIN(AiChatViewQmlTest)

#include "AiChatViewQmlTest.moc"
