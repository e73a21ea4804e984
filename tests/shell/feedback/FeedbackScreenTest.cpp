#include "Platform.h"
#include "backend/local/LocalFunctions.h"
#include "testing/TestPlatform.h"
#include "TestRunner.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <memory>

namespace {

const QString screenListFunction = QStringLiteral("listFeedback");

QVariantMap screenFeedbackItem(const QString &id, const QString &status)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("user"), QStringLiteral("mara")},
            {QStringLiteral("text"), QStringLiteral("Text ") + id},
            {QStringLiteral("category"), QStringLiteral("bug")},
            {QStringLiteral("createdAt"), 1.7e12},
            {QStringLiteral("status"), status}};
}

QQuickItem *findIn(QQuickItem *item, const QString &name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findIn(child, name))
            return found;
    }
    return nullptr;
}

QList<QQuickItem *> allNamed(QQuickItem *item, const QString &name)
{
    QList<QQuickItem *> found;
    if (item->objectName() == name)
        found.append(item);
    for (QQuickItem *child : item->childItems())
        found.append(allNamed(child, name));
    return found;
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
        auto items = m_items;
        m_platform.functions->setHandler(screenListFunction, LocalFunctions::PlainHandler([items](const QVariantMap &, const CallContext &) {
                                             return QVariant(QVariantMap{{QStringLiteral("items"), *items}});
                                         }));
        m_platform.functions->setHandler(QStringLiteral("submitFeedback"),
                                         LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) { return QVariant(); }));
        m_platform.functions->setHandler(QStringLiteral("setFeedbackStatus"),
                                         LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) { return QVariant(); }));
    }

    void cleanup()
    {
        m_view.reset();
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

        QTRY_COMPARE(m_platform.functions->callsTo(screenListFunction).size(), admin ? 1 : 0);
        QCOMPARE(find(QStringLiteral("inbox"))->isVisible(), admin);
    }

    void textFieldRules()
    {
        show(false);
        QQuickItem *editor = find(QStringLiteral("feedbackEditor"));
        QQuickItem *send = find(QStringLiteral("sendButton"));

        editor->setProperty("text", QStringLiteral(" \n  \n "));
        QCOMPARE(find(QStringLiteral("counter"))->property("text").toString(), QStringLiteral("0 / 2000"));
        QVERIFY(!send->property("isEnabled").toBool());
        editor->setProperty("text", QStringLiteral("abcd"));
        QVERIFY(!send->property("isEnabled").toBool());
        editor->setProperty("text", QStringLiteral("abcde"));
        QVERIFY(send->property("isEnabled").toBool());

        editor->setProperty("text", QString(2500, u'x'));
        QCOMPARE(editor->property("text").toString(), QString(2000, u'x'));
        QCOMPARE(find(QStringLiteral("counter"))->property("text").toString(), QStringLiteral("2000 / 2000"));
    }

    // A click anywhere in the text box (below the first line, or on its margin) focuses the editor,
    // and what is typed next lands in it.
    void aClickAnywhereInTheBoxFocusesTheEditor_data()
    {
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
        QQuickItem *box = editor->parentItem()->parentItem()->parentItem();
        QVERIFY(box->height() > 4 * editor->property("cursorRectangle").toRectF().height());
        const QPointF spot = box->mapToScene(QPointF(box->width() / 2, box->height() - fromBottom));
        QTest::mouseClick(m_view.get(), Qt::LeftButton, Qt::NoModifier, spot.toPoint());
        QTRY_VERIFY(editor->hasActiveFocus());
        for (const char c : QByteArrayLiteral(" Welt"))
            QTest::keyClick(m_view.get(), c);
        QCOMPARE(editor->property("text").toString(), QStringLiteral("Hallo Welt"));
    }

    void acceptedSendClearsTheFieldAndReloads()
    {
        show(true);
        QTRY_COMPARE(m_platform.functions->callsTo(screenListFunction).size(), 1);
        m_view->rootObject()->setProperty("category", QStringLiteral("praise"));
        find(QStringLiteral("feedbackEditor"))->setProperty("text", QStringLiteral("Tolle App!"));

        QMetaObject::invokeMethod(find(QStringLiteral("sendButton")), "action");

        QTRY_VERIFY(find(QStringLiteral("thanksLine"))->isVisible());
        QCOMPARE(find(QStringLiteral("feedbackEditor"))->property("text").toString(), QString());
        QCOMPARE(m_view->rootObject()->property("category").toString(), QStringLiteral("praise"));
        QTRY_COMPARE(m_platform.functions->callsTo(screenListFunction).size(), 2);
    }

    void markReadAndArchive()
    {
        *m_items = {screenFeedbackItem(QStringLiteral("a"), QStringLiteral("NEW")), screenFeedbackItem(QStringLiteral("b"), QStringLiteral("READ"))};
        show(true);
        QTRY_COMPARE(allNamed(m_view->rootObject(), QStringLiteral("cardHeader")).size(), 2);
        QVERIFY(!find(QStringLiteral("emptyInbox"))->isVisible());

        QList<QQuickItem *> markRead = allNamed(m_view->rootObject(), QStringLiteral("markReadButton"));
        QCOMPARE(markRead.at(0)->isVisible(), true);
        QCOMPARE(markRead.at(1)->isVisible(), false);
        const QColor accent = headerColour(0);
        QVERIFY(accent != headerColour(1));

        tap(markRead.at(0));
        QTRY_COMPARE(headerColour(0), headerColour(1));
        QVERIFY(!allNamed(m_view->rootObject(), QStringLiteral("markReadButton")).at(0)->isVisible());

        // Every change rebuilds the cards, so each button is looked up afresh.
        for (int left = 2; left > 0; --left) {
            QCOMPARE(visibleCards(), left);
            tap(firstVisible(QStringLiteral("archiveButton")));
            QTRY_COMPARE(visibleCards(), left - 1);
        }
        // The loaded list is not empty, so the "no feedback yet" line stays hidden.
        QVERIFY(!find(QStringLiteral("emptyInbox"))->isVisible());
    }

private:
    void show(bool admin)
    {
        m_view = std::make_unique<QQuickView>();
        m_view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_view->setInitialProperties({{QStringLiteral("isAdmin"), admin}});
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->resize(390, 2000);
        m_view->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Shell/feedback/qml/FeedbackView.qml")));
        QVERIFY2(m_view->status() == QQuickView::Ready,
                 qPrintable(m_view->errors().isEmpty() ? QString() : m_view->errors().first().toString()));
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }

    QQuickItem *find(const QString &name) const
    {
        QQuickItem *found = findIn(m_view->rootObject(), name);
        if (!found)
            qFatal("no item %s", qPrintable(name));
        return found;
    }

    QColor headerColour(int index) const
    {
        return allNamed(m_view->rootObject(), QStringLiteral("cardHeader")).at(index)->property("color").value<QColor>();
    }

    QQuickItem *firstVisible(const QString &name) const
    {
        for (QQuickItem *item : allNamed(m_view->rootObject(), name)) {
            if (item->isVisible())
                return item;
        }
        qFatal("no visible %s", qPrintable(name));
    }

    int visibleCards() const
    {
        int count = 0;
        for (QQuickItem *header : allNamed(m_view->rootObject(), QStringLiteral("cardHeader")))
            count += header->isVisible() ? 1 : 0;
        return count;
    }

    void tap(QQuickItem *item)
    {
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(m_view.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }

    TestPlatform m_platform;
    std::shared_ptr<QVariantList> m_items;
    std::unique_ptr<QQuickView> m_view;
};

QUILLMERE_TEST_MAIN(FeedbackScreenTest)
#include "FeedbackScreenTest.moc"
