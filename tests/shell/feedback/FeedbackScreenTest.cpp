/*
 * Shows the feedback QML view in a real window, once as administrator and once as an ordinary
 * user, and checks what is visible after text, clicks and keys. The backend functions are replaced
 * by handlers, and the list handler serves whatever m_items holds at the time of the call, so a
 * test fills m_items before it calls show. The helpers at the end look items up by name in the
 * tree of the shown screen, so they work only after show. The view updates asynchronously after
 * backend calls, which is why many checks poll with the QTRY macros.
 */
#include "Platform.h"
#include "backend/local/LocalFunctions.h"
#include "testing/TestPlatform.h"
#include "TestRunner.h"

#include "QmlScreen.h"

#include <QQuickItem>
#include <QTest>

#include <memory>

namespace {

const QString screenListFunction = QStringLiteral("listFeedback");

// The text is derived from the id, so the item with id "a" reads "Text a".
QVariantMap screenFeedbackItem(const QString &id, const QString &status)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("user"), QStringLiteral("mara")},
            {QStringLiteral("text"), QStringLiteral("Text ") + id},
            {QStringLiteral("category"), QStringLiteral("bug")},
            {QStringLiteral("createdAt"), 1.7e12},
            {QStringLiteral("status"), status}};
}

} // namespace

// The feedback tab as the rider and the administrator see it.
class FeedbackScreenTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_platform = TestPlatform::install();
        m_platform.setLanguage(QStringLiteral("en"));
        m_items = std::make_shared<QVariantList>();
        // The handler captures this local copy of the pointer, which keeps the list alive without
        // capturing the test object.
        auto items = m_items;
        // The list is read anew on every call, so items set after init still reach the view.
        m_platform.functions->setHandler(screenListFunction, LocalFunctions::PlainHandler([items](const QVariantMap &, const CallContext &) {
                                             return QVariant(QVariantMap{{QStringLiteral("items"), *items}});
                                         }));
        // An empty answer counts as acceptance; acceptedSendClearsTheFieldAndReloads relies on
        // that.
        m_platform.functions->setHandler(QStringLiteral("submitFeedback"),
                                         LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) { return QVariant(); }));
        m_platform.functions->setHandler(QStringLiteral("setFeedbackStatus"),
                                         LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) { return QVariant(); }));
    }

    void cleanup()
    {
        // The screen closes while the platform its view was loaded under is still installed.
        m_screen.close();
        Platform::uninstall();
    }

    void inboxOnlyForTheAdministrator_data()
    {
        QTest::addColumn<bool>("admin");
        QTest::newRow("administrator") << true;
        QTest::newRow("moderator") << false;
    }

    void inboxOnlyForTheAdministrator()
    {
        QFETCH(bool, admin);
        *m_items = {screenFeedbackItem(QStringLiteral("a"), QStringLiteral("NEW"))};
        show(admin);

        // An administrator's view loads the list once on its own after it is shown; for others no
        // list call is expected.
        QTRY_COMPARE(m_platform.functions->callsTo(screenListFunction).size(), admin ? 1 : 0);
        QCOMPARE(find(QStringLiteral("inbox"))->isVisible(), admin);
    }

    void textFieldRules()
    {
        show(false);
        QQuickItem *editor = find(QStringLiteral("feedbackEditor"));
        QQuickItem *send = find(QStringLiteral("sendButton"));

        // The counter measures the trimmed text, so blanks and line breaks alone count as 0 and
        // leave the button disabled.
        editor->setProperty("text", QStringLiteral(" \n  \n "));
        QCOMPARE(find(QStringLiteral("counter"))->property("text").toString(), QStringLiteral("0 / 2000"));
        QVERIFY(!send->property("isEnabled").toBool());
        // Four characters are one too few; the fifth, set below, enables the button.
        editor->setProperty("text", QStringLiteral("abcd"));
        QVERIFY(!send->property("isEnabled").toBool());
        editor->setProperty("text", QStringLiteral("abcde"));
        QVERIFY(send->property("isEnabled").toBool());

        // The editor itself drops the surplus: of 2500 characters 2000 remain, and the counter
        // shows that same number.
        editor->setProperty("text", QString(2500, u'x'));
        QCOMPARE(editor->property("text").toString(), QString(2000, u'x'));
        QCOMPARE(find(QStringLiteral("counter"))->property("text").toString(), QStringLiteral("2000 / 2000"));
    }

    // A click anywhere in the text box (below the first line, or on its margin) focuses the editor,
    // and what is typed next lands in it.
    void aClickAnywhereInTheBoxFocusesTheEditor_data()
    {
        // Distance from the bottom edge of the box up to the point that is clicked.
        QTest::addColumn<qreal>("fromBottom");
        QTest::newRow("below the first line") << 30.0;
        QTest::newRow("on the margin") << 4.0;
    }

    void aClickAnywhereInTheBoxFocusesTheEditor()
    {
        QFETCH(qreal, fromBottom);
        show(false);
        QQuickItem *editor = find(QStringLiteral("feedbackEditor"));
        editor->setProperty("text", QStringLiteral("Hallo"));
        // The box is three levels above the editor in the QML. If the nesting in the view changes,
        // this chain has to change with it.
        QQuickItem *box = editor->parentItem()->parentItem()->parentItem();
        // Makes sure the test means something: in a box of only a line or so, a point 30 above the
        // bottom could lie on the text itself.
        QVERIFY(box->height() > 4 * editor->property("cursorRectangle").toRectF().height());
        // The click is sent to the window, so the point is converted from the box's coordinates to
        // those of the scene.
        const QPointF spot = box->mapToScene(QPointF(box->width() / 2, box->height() - fromBottom));
        QTest::mouseClick(m_screen.window(), Qt::LeftButton, Qt::NoModifier, spot.toPoint());
        // Keys go to the item with focus, so typing waits until the editor has it.
        QTRY_VERIFY(editor->hasActiveFocus());
        for (const char c : QByteArrayLiteral(" Welt"))
            QTest::keyClick(m_screen.window(), c);
        // The typed text follows "Hallo", so the click must also have left the cursor at the end
        // of the text.
        QCOMPARE(editor->property("text").toString(), QStringLiteral("Hallo Welt"));
    }

    // Past its tallest the box scrolls and keeps the cursor in sight, while typing and after
    // Ctrl+Home and Ctrl+End.
    void theEditorFollowsTheCursor()
    {
        show(false);
        QQuickItem *editor = find(QStringLiteral("feedbackEditor"));
        // The helper returns a description of what went wrong, or an empty string if the cursor
        // stayed in sight; the description becomes the failure message.
        const QString wrong = qmlscreen::typedCursorOutOfSight(editor, 16);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    void acceptedSendClearsTheFieldAndReloads()
    {
        show(true);
        // Waiting for the first load fixes the count at 1, so the 2 at the end can only come from
        // a reload after sending.
        QTRY_COMPARE(m_platform.functions->callsTo(screenListFunction).size(), 1);
        m_screen.root()->setProperty("category", QStringLiteral("praise"));
        find(QStringLiteral("feedbackEditor"))->setProperty("text", QStringLiteral("Tolle App!"));

        // Invokes the button's action by name, without a mouse event.
        QMetaObject::invokeMethod(find(QStringLiteral("sendButton")), "action");

        QTRY_VERIFY(find(QStringLiteral("thanksLine"))->isVisible());
        QCOMPARE(find(QStringLiteral("feedbackEditor"))->property("text").toString(), QString());
        // Only the text is cleared; the chosen category stays for the next message.
        QCOMPARE(m_screen.root()->property("category").toString(), QStringLiteral("praise"));
        QTRY_COMPARE(m_platform.functions->callsTo(screenListFunction).size(), 2);
    }

    void markReadAndArchive()
    {
        *m_items = {screenFeedbackItem(QStringLiteral("a"), QStringLiteral("NEW")), screenFeedbackItem(QStringLiteral("b"), QStringLiteral("READ"))};
        show(true);
        QTRY_COMPARE(qmlscreen::allItems(m_screen.root(), QStringLiteral("cardHeader")).size(), 2);
        QVERIFY(!find(QStringLiteral("emptyInbox"))->isVisible());

        QList<QQuickItem *> markRead = qmlscreen::allItems(m_screen.root(), QStringLiteral("markReadButton"));
        // The buttons come in the order of the list: index 0 belongs to the NEW entry, index 1 to
        // the READ one, which has nothing left to mark.
        QCOMPARE(markRead.at(0)->isVisible(), true);
        QCOMPARE(markRead.at(1)->isVisible(), false);
        const QColor accent = headerColour(0);
        QVERIFY(accent != headerColour(1));

        qmlscreen::click(markRead.at(0));
        // Equal header colours show that the first entry is now displayed as read, like the
        // second.
        QTRY_COMPARE(headerColour(0), headerColour(1));
        QVERIFY(!qmlscreen::allItems(m_screen.root(), QStringLiteral("markReadButton")).at(0)->isVisible());

        // Every change rebuilds the cards, so each button is looked up afresh.
        for (int left = 2; left > 0; --left) {
            // The first pass goes from two visible cards to one, the second from one to none.
            QCOMPARE(visibleCards(), left);
            // Takes the first visible button, passing over those of cards that are already hidden.
            qmlscreen::click(firstVisible(QStringLiteral("archiveButton")));
            QTRY_COMPARE(visibleCards(), left - 1);
        }
        // The loaded list is not empty, so the "no feedback yet" line stays hidden.
        QVERIFY(!find(QStringLiteral("emptyInbox"))->isVisible());
    }

private:
    void show(bool admin)
    {
        QVERIFY(m_screen.showFile(QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Shell/feedback/qml/FeedbackView.qml")),
                                  {{QStringLiteral("isAdmin"), admin}}, 2000));
        // Mouse and key events need a window that is really on screen, so tests continue only
        // after it is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(m_screen.window()));
    }

    // A missing item aborts the run through qFatal, so callers use the result without a null
    // check.
    QQuickItem *find(const QString &name) const
    {
        QQuickItem *found = qmlscreen::findItem(m_screen.root(), name);
        if (!found)
            qFatal("no item %s", qPrintable(name));
        return found;
    }

    // The index must be within the existing cards, so a test first waits until they have been
    // created.
    QColor headerColour(int index) const
    {
        return qmlscreen::allItems(m_screen.root(), QStringLiteral("cardHeader")).at(index)->property("color").value<QColor>();
    }

    QQuickItem *firstVisible(const QString &name) const
    {
        for (QQuickItem *item : qmlscreen::allItems(m_screen.root(), name)) {
            if (item->isVisible())
                return item;
        }
        qFatal("no visible %s", qPrintable(name));
    }

    // Counts visible headers, one for each card, because a hidden card can still be part of the
    // item tree.
    int visibleCards() const
    {
        int count = 0;
        for (QQuickItem *header : qmlscreen::allItems(m_screen.root(), QStringLiteral("cardHeader")))
            count += header->isVisible() ? 1 : 0;
        return count;
    }

    TestPlatform m_platform;
    // Shared with the list handler from init. Tests change the contents and not the pointer,
    // because a new list would not be seen by the handler.
    std::shared_ptr<QVariantList> m_items;
    qmlscreen::Screen m_screen;
};

QUILLMERE_TEST_MAIN(FeedbackScreenTest)
#include "FeedbackScreenTest.moc"
