// The weekly suggestion and its review as the rider and the moderator see them: the editor's limits
// and counter, the picker that disappears at the maximum, the question card with its round, the
// reply that leaves the editor at once, and review buttons that all wait while one decision runs.
#include "TestRunner.h"
#include "WishTestFixtures.h"

#include "review/AiWishReviewViewModel.h"
#include "wish/AiWishViewModel.h"

#include "PickedPhoto.h"
#include "Platform.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"

#include "QmlScreen.h"

#include <QAbstractItemModelTester>
#include <QQuickItem>
#include <QTest>

#include <memory>

namespace {

// Without a follow-up the form is open; with one, the wish is reported as unavailable and carries
// the question. The limits 40, 2000 and 3 differ from the view model's own defaults of 60, 1500
// and 2, so a screen that ignored the status would show the wrong numbers.
QVariantMap screenStatus(const QVariantMap &followUp = {})
{
    QVariantMap wish{{QStringLiteral("available"), followUp.isEmpty()},
                     {QStringLiteral("minChars"), 40},
                     {QStringLiteral("maxChars"), 2000},
                     {QStringLiteral("maxImages"), 3}};
    if (!followUp.isEmpty())
        wish.insert(QStringLiteral("followUp"), followUp);
    return {{QStringLiteral("available"), true}, {QStringLiteral("wish"), wish}};
}

// Only the id and the number of screenshots vary, as the review tests tell cards apart by the one
// and show or hide the screenshot line by the other.
QVariantMap screenItem(const QString &id, int imageCount)
{
    return {{QStringLiteral("id"), id},        {QStringLiteral("category"), QStringLiteral("IDEA")},
            {QStringLiteral("score"), 7},      {QStringLiteral("summary"), QStringLiteral("Kurz")},
            {QStringLiteral("text"), QStringLiteral("Lang")}, {QStringLiteral("imageCount"), imageCount},
            {QStringLiteral("user"), QStringLiteral("mara")}};
}


} // namespace

class AiWishScreensTest : public QObject
{
    Q_OBJECT

private:
    TestPlatform p;
    WishServerDouble server;
    qmlscreen::Screen screen;

    void show(const QString &qml)
    {
        QVERIFY(screen.showFile(QUrl(qml), {}, 1600));
        // Visibility and mouse clicks are only meaningful once the window is exposed, so no test
        // goes on before that.
        QVERIFY(QTest::qWaitForWindowExposed(screen.window()));
    }

    void showWish() { show(QStringLiteral("qrc:/qt/qml/Quillmere/Assistant/wish/qml/AiWishView.qml")); }
    void showReview() { show(QStringLiteral("qrc:/qt/qml/Quillmere/Assistant/review/qml/AiWishReviewView.qml")); }

    QQuickItem *find(const QString &name) const
    {
        QQuickItem *found = qmlscreen::findItem(screen.root(), name);
        // A missing item ends the whole run with its name, so callers can use the result without a
        // null check.
        if (!found)
            qFatal("no item %s", qPrintable(name));
        return found;
    }

    template<typename Model>
    Model *model() const
    {
        // The screen's root item offers its view model as the property "vm". The cast gives null
        // when the shown screen has a different type of model, so the type asked for must match
        // the screen.
        return qobject_cast<Model *>(screen.root()->property("vm").value<QObject *>());
    }

private Q_SLOTS:
    void init()
    {
        p = TestPlatform::install();
        p.setLanguage(QStringLiteral("de"));
        server = WishServerDouble();
        server.install(p);
    }

    void cleanup()
    {
        // The screen closes while the platform is still installed, because its view model was
        // built on that platform.
        screen.close();
        Platform::uninstall();
    }

    void formFollowsTheStatusLimits()
    {
        server.script->status = screenStatus();
        showWish();
        // The screen starts its own load, so the limits can be checked only after loading has
        // ended.
        QTRY_VERIFY(!model<AiWishViewModel>()->loading());
        QQuickItem *editor = find(QStringLiteral("editor"));
        QQuickItem *send = find(QStringLiteral("sendButton"));
        QCOMPARE(find(QStringLiteral("counter"))->property("text").toString(), QStringLiteral("0 / 2000 · mindestens 40"));
        // The text is 42 characters long, but the two blanks and the line break around it do not
        // count. That leaves 39, one short of the minimum.
        editor->setProperty("text", QStringLiteral("  ") + QString(39, u'a') + QStringLiteral("\n"));
        QVERIFY(!send->property("isEnabled").toBool());
        editor->setProperty("text", QString(40, u'a'));
        QVERIFY(send->property("isEnabled").toBool());
        // Text over the maximum is cut in the editor itself, not just refused on sending: of 2500
        // characters 2000 remain, and the counter follows.
        editor->setProperty("text", QString(2500, u'b'));
        QCOMPARE(editor->property("text").toString(), QString(2000, u'b'));
        QCOMPARE(find(QStringLiteral("counter"))->property("text").toString(), QStringLiteral("2000 / 2000 · mindestens 40"));
    }

    void pickerDisappearsAtTheMaximum()
    {
        server.script->status = screenStatus();
        // The source has to be in place before anything is picked, since the pictures come from
        // it.
        PhotoPicker::current().setSource(std::make_unique<FixturePhotoSource>(wishTestPicture(QSize(30, 20))));
        showWish();
        QTRY_VERIFY(!model<AiWishViewModel>()->loading());
        QQuickItem *picker = find(QStringLiteral("screenshotPicker"));
        QVERIFY(picker->isVisible());
        // Three pictures reach the status's maximum of 3, which hides the picker. Removing one
        // brings the count to 2 and the picker back.
        model<AiWishViewModel>()->pickImages({QUrl(QStringLiteral("file:///a.png")), QUrl(QStringLiteral("file:///b.png")),
                                              QUrl(QStringLiteral("file:///c.png"))});
        QTRY_COMPARE(model<AiWishViewModel>()->imageCount(), 3);
        QVERIFY(!picker->isVisible());
        const QList<QQuickItem *> removers = qmlscreen::allItems(screen.root(), QStringLiteral("removeScreenshot"));
        QCOMPARE(removers.size(), 3);
        // The row lays its thumbnails out on the next frame.
        QTRY_VERIFY(removers.at(1)->mapToScene(QPointF()).x() > removers.at(0)->mapToScene(QPointF()).x());
        qmlscreen::click(removers.at(1));
        QTRY_COMPARE(model<AiWishViewModel>()->imageCount(), 2);
        QVERIFY(picker->isVisible());
    }

    void openQuestionShowsItsRoundAndTheReplyLeavesTheEditor()
    {
        // Rounds count from 0 on the server and from 1 on the screen, so round 0 of 3 reads
        // "Nachricht 1 von 3".
        server.script->status = screenStatus({{QStringLiteral("question"), QStringLiteral("Wo genau?")},
                                              {QStringLiteral("round"), 0},
                                              {QStringLiteral("maxMessages"), 3}});
        // The held reply keeps the submission open, so the empty editor and the disabled reply
        // button can be seen before any result arrives.
        server.script->hold = true;
        showWish();
        QTRY_VERIFY(find(QStringLiteral("questionCard"))->isVisible());
        QCOMPARE(find(QStringLiteral("question"))->property("text").toString(), QStringLiteral("Wo genau?"));
        QCOMPARE(find(QStringLiteral("round"))->property("text").toString(), QStringLiteral("Nachricht 1 von 3"));
        // While a question is open, the reply button takes the place of the send button.
        QVERIFY(!find(QStringLiteral("sendButton"))->isVisible());
        QCOMPARE(find(QStringLiteral("editor"))->property("text").toString(), QString());

        find(QStringLiteral("editor"))->setProperty("text", QStringLiteral("Im Kartenbereich"));
        QMetaObject::invokeMethod(find(QStringLiteral("replyButton")), "action");
        // The editor is empty right after the action, before the server has answered.
        QCOMPARE(find(QStringLiteral("editor"))->property("text").toString(), QString());
        QTRY_COMPARE(p.functions->callsTo(QStringLiteral("aiWishSubmit")).size(), 1);
        QCOMPARE(p.functions->callsTo(QStringLiteral("aiWishSubmit")).first().data.value(QStringLiteral("followUp")).toBool(), true);
        QVERIFY(!find(QStringLiteral("replyButton"))->property("isEnabled").toBool());
        // The failure is set while the call is still held, so the call ends with it once the clock
        // moves.
        server.script->failure = BackendError(ErrorDomain::functions, BackendCode::Internal, QStringLiteral("Serverfehler"));
        p.clock->advance(1000);
        QTRY_VERIFY(find(QStringLiteral("errorText"))->isVisible());
        QCOMPARE(find(QStringLiteral("errorText"))->property("text").toString(), QStringLiteral("Serverfehler"));
        // A failed reply does not put the text back into the editor. The question card stays,
        // because the status still carries the question.
        QCOMPARE(find(QStringLiteral("editor"))->property("text").toString(), QString());
        QVERIFY(find(QStringLiteral("questionCard"))->isVisible());
    }

    // "Ablehnen" is also a key of the chat's tables, whose English declines a request.
    void reviewButtonsReadAsTheReviewsOwnWords_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("reject");
        QTest::addColumn<QString>("approve");
        QTest::newRow("German") << QStringLiteral("de") << QStringLiteral("Ablehnen") << QStringLiteral("Zustimmen");
        QTest::newRow("English") << QStringLiteral("en") << QStringLiteral("Reject") << QStringLiteral("Approve");
    }

    void reviewButtonsReadAsTheReviewsOwnWords()
    {
        QFETCH(QString, language);
        QFETCH(QString, reject);
        QFETCH(QString, approve);
        // This replaces the German set by init and has to happen before the screen is shown, so
        // that its labels are built in the row's language.
        p.setLanguage(language);
        server.script->items = {screenItem(QStringLiteral("a"), 0)};
        showReview();
        QTRY_COMPARE(qmlscreen::allItems(screen.root(), QStringLiteral("reviewCard")).size(), 1);
        const auto label = [this](const QString &button) {
            // The visible label is a child item of the button, named "title", so it is searched
            // for inside the button.
            return qmlscreen::findItem(find(button), QStringLiteral("title"))->property("text").toString();
        };
        QCOMPARE(label(QStringLiteral("rejectButton")), reject);
        QCOMPARE(label(QStringLiteral("approveButton")), approve);
    }

    void reviewWaitsForTheDecisionBeforeACardLeaves()
    {
        // Card a has two screenshots and b none, so one list covers both the shown and the hidden
        // screenshot line.
        server.script->items = {screenItem(QStringLiteral("a"), 2), screenItem(QStringLiteral("b"), 0)};
        server.script->hold = true;
        showReview();
        QTRY_COMPARE(qmlscreen::allItems(screen.root(), QStringLiteral("reviewCard")).size(), 2);
        AiWishReviewViewModel *vm = model<AiWishReviewViewModel>();
        QAbstractItemModelTester tester(vm->itemList(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(find(QStringLiteral("cardTitle"))->property("text").toString(), QStringLiteral("mara · IDEA · 7/10"));
        QCOMPARE(find(QStringLiteral("screenshotLine"))->property("text").toString(),
                 QStringLiteral("2 Screenshot(s) wurden ausgewertet, aber nicht gespeichert."));
        // Each card has its own line item; the second belongs to b and is hidden because its count
        // is 0.
        QCOMPARE(qmlscreen::allItems(screen.root(), QStringLiteral("screenshotLine")).at(1)->isVisible(), false);

        QMetaObject::invokeMethod(qmlscreen::allItems(screen.root(), QStringLiteral("approveButton")).at(0), "action");
        QCOMPARE(vm->busyIdText(), QStringLiteral("a"));
        // The decision on a blocks the buttons of both cards, not just its own.
        for (const QString &button : {QStringLiteral("approveButton"), QStringLiteral("rejectButton")}) {
            for (QQuickItem *item : qmlscreen::allItems(screen.root(), button))
                QVERIFY(!item->property("isEnabled").toBool());
        }
        // This call goes past the disabled buttons straight to the view model, which has to refuse
        // it by itself. Otherwise the server would see a second decision at the end.
        vm->startDecide(QStringLiteral("b"), false);
        QCOMPARE(qmlscreen::allItems(screen.root(), QStringLiteral("reviewCard")).size(), 2);

        p.clock->advance(1000);
        // The card leaves only after the clock has released the reply; the buttons of the
        // remaining card then work again.
        QTRY_COMPARE(qmlscreen::allItems(screen.root(), QStringLiteral("reviewCard")).size(), 1);
        QCOMPARE(p.functions->callsTo(QStringLiteral("aiWishReviewDecide")).size(), 1);
        QVERIFY(qmlscreen::allItems(screen.root(), QStringLiteral("approveButton")).at(0)->property("isEnabled").toBool());
    }
};

QUILLMERE_TEST_MAIN(AiWishScreensTest)

#include "AiWishScreensTest.moc"
