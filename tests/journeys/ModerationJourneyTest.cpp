#include "ConsoleCards.h"
#include "JourneyTestCase.h"
#include "QmlScreen.h"
#include "TestRunner.h"

#include "backend/DocumentDatabase.h"
#include "JourneyTask.h"

#include <QAbstractItemModel>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {

using consolecards::userCardOf;

const QString consoleAdmin = QStringLiteral("chief@example.com");
// More riders than one search lists (30), so that the console's list scrolls.
constexpr int listedRiders = 34;

QString riderName(int number)
{
    return QStringLiteral("rider%1").arg(number, 2, 10, QLatin1Char('0'));
}

// The row of the rider `username` in the console's list; -1 when it lists none.
int rowOf(QQuickItem *list, const QString &username)
{
    const auto *model = list->property("model").value<QAbstractItemModel *>();
    if (!model)
        return -1;
    const int role = model->roleNames().key(QByteArrayLiteral("user"), -1);
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data(role).toMap().value(QStringLiteral("username")).toString() == username)
            return row;
    }
    return -1;
}

// The card the list shows for the rider `username`, once it has moved it into sight as a swipe would
// (the list builds its cards as they come: one found among the window's items may be one still
// being built, not yet in its place); null when it shows none.
QQuickItem *cardOf(JourneyApp &app, QQuickItem *list, const QString &username)
{
    const int row = rowOf(list, username);
    if (row < 0)
        return nullptr;
    QQuickItem *card = nullptr;
    app.waitUntil(
        [&] {
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, card), Q_ARG(int, row));
            if (card && QRectF(QPointF(0, 0), list->size()).contains(card->mapRectToItem(list, QRectF(0, 0, card->width(), card->height()))))
                return true;
            // ListView.Contain
            QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 4));
            return false;
        },
        QStringLiteral("%1's card comes into sight").arg(username));
    return card;
}

// Where the rider sees the card of `username` now (the list is not moved): its top edge in the
// window; -1 while the list has no card of that rider built.
qreal cardTop(QQuickItem *list, const QString &username)
{
    QQuickItem *card = nullptr;
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, card), Q_ARG(int, rowOf(list, username)));
    return card ? card->mapToScene(QPointF(0, 0)).y() : -1;
}

QRectF sceneRect(QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

} // namespace

// The administrator works through the moderation console: with more riders than fit the screen,
// each tick, moderator role and ban leaves the list where it was, the toast that answers leaves the
// hazard reports' link in sight and within reach, and a report card says what was reported and who
// reported it.
class ModerationJourneyTest : public JourneyTestCase
{
    Q_OBJECT

protected:
    QStringList adminEmails() const override { return {consoleAdmin}; }

private:
    void store(JourneyApp &app, const QString &collection, const QString &id, const QVariantMap &fields)
    {
        awaitUnhindered(app.backend().database->set(DocumentPath(collection, id), fields));
    }

    bool openMenuRow(JourneyApp &app, const QString &row)
    {
        return app.tap(QStringLiteral("tabButton5")) && app.tap(QStringLiteral("menuButton")) && app.tapRow(row);
    }

    // Taps `button` on the card of `username`, answers the moderator question where one comes, and
    // waits for the toast `said`; the card must stay where the rider saw it.
    void actOnCard(JourneyApp &app, const QString &username, const QString &button, const QString &said)
    {
        // The toast of the step before has gone: a message that comes while another shows replaces it
        // unread.
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("toast")));
        QQuickItem *list = app.find(QStringLiteral("userList"));
        QVERIFY(list);
        QQuickItem *control = cardOf(app, list, username);
        QVERIFY2(control, qPrintable(QStringLiteral("%1's card does not come into sight").arg(username)));
        control = qmlscreen::theVisible(control, button);
        QVERIFY2(control, qPrintable(QStringLiteral("%1's card shows no %2").arg(username, button)));
        const qreal top = cardTop(list, username);
        const qreal contentY = list->property("contentY").toReal();
        JOURNEY_STEP(app, app.tap(control, username + QStringLiteral("'s ") + button));
        if (button == QStringLiteral("moderatorButton")) {
            // Escape leaves the role as it is, as "Abbrechen" does; asked again, the moderator confirms.
            JOURNEY_STEP(app, app.waitFor(QStringLiteral("moderatorDialog/confirmModerator")));
            QTest::keyClick(app.window(), Qt::Key_Escape);
            JOURNEY_STEP(app, app.waitGone(QStringLiteral("moderatorDialog/confirmModerator")));
            app.advance(500);
            QVERIFY2(!app.findText(said), "Escape changed the moderator role");
            JOURNEY_STEP(app, app.tap(control, username + QStringLiteral("'s ") + button));
            JOURNEY_STEP(app, app.tap(QStringLiteral("moderatorDialog/confirmModerator")));
        }
        JOURNEY_STEP(app, app.waitUntil([&app, said] { return app.findText(said); }, QStringLiteral("the toast \"%1\"").arg(said)));
        app.advance(500);
        QCOMPARE(list->property("contentY").toReal(), contentY);
        QCOMPARE(cardTop(list, username), top);
    }

private Q_SLOTS:
    void theConsoleKeepsItsPlaceAndTheLinkInReach()
    {
        JourneyApp &app = this->app();
        JOURNEY_STEP(app, app.start());
        JOURNEY_STEP(app, app.signUp(consoleAdmin, QStringLiteral("Chief")));
        for (int number = 1; number <= listedRiders; ++number) {
            const QString name = riderName(number);
            store(app, QStringLiteral("users"), QStringLiteral("uid-") + name,
                  {{QStringLiteral("username"), name}, {QStringLiteral("usernameLower"), name},
                   {QStringLiteral("email"), name + QStringLiteral("@example.com")}, {QStringLiteral("role"), QStringLiteral("MEMBER")}});
        }
        JOURNEY_STEP(app, openMenuRow(app, QStringLiteral("Moderation")));
        JOURNEY_STEP(app, app.waitUntil([&app] { return userCardOf(app, riderName(1)); }, QStringLiteral("the first riders are listed")));

        // Far down the list: its card's buttons, one after the other.
        const QString rider = riderName(20);
        QQuickItem *list = app.find(QStringLiteral("userList"));
        QVERIFY(list);
        actOnCard(app, rider, QStringLiteral("tickButton"), QStringLiteral("Häkchen vergeben."));
        if (QTest::currentTestFailed())
            return;
        QVERIFY(cardOf(app, list, rider)->property("user").toMap().value(QStringLiteral("isVerified")).toBool());
        actOnCard(app, rider, QStringLiteral("moderatorButton"), QStringLiteral("Zum Moderator ernannt."));
        if (QTest::currentTestFailed())
            return;
        QVERIFY(qmlscreen::theVisible(cardOf(app, list, rider), QStringLiteral("moderatorChip")));
        actOnCard(app, rider, QStringLiteral("banButton"), QStringLiteral("Nutzer gesperrt."));
        if (QTest::currentTestFailed())
            return;
        QVERIFY(qmlscreen::theVisible(cardOf(app, list, rider), QStringLiteral("bannedMark")));

        // The toast of the ban still shows: the hazard reports' link lies beside it and opens.
        QQuickItem *toast = app.find(QStringLiteral("toast"));
        QQuickItem *link = app.find(QStringLiteral("hazardModerationLink"));
        QVERIFY(toast && toast->isVisible());
        QVERIFY(link);
        QVERIFY2(!sceneRect(toast).intersects(sceneRect(link)), "the toast covers the link to the hazard reports");
        QVERIFY2(!sceneRect(toast).intersects(sceneRect(app.find(QStringLiteral("searchField")))), "the toast covers the search");
        JOURNEY_STEP(app, app.tap(link, QStringLiteral("the link to the hazard reports")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("hazardModerationList")));
    }

    void aReportCardSaysWhatWasReportedAndByWhom()
    {
        JourneyApp &app = this->app();
        JOURNEY_STEP(app, app.start());
        JOURNEY_STEP(app, app.signUp(consoleAdmin, QStringLiteral("Chief")));
        store(app, QStringLiteral("contentReports"), QStringLiteral("report1"),
              {{QStringLiteral("reporterUid"), QStringLiteral("uid-carl")},
               {QStringLiteral("reporterUsername"), QStringLiteral("carl")},
               {QStringLiteral("targetType"), QStringLiteral("post")},
               {QStringLiteral("targetId"), QStringLiteral("p1")},
               {QStringLiteral("reason"), QStringLiteral("Spam")},
               {QStringLiteral("status"), QStringLiteral("OPEN")},
               {QStringLiteral("createdAtEpochMillis"), qint64(1)}});
        JOURNEY_STEP(app, openMenuRow(app, QStringLiteral("Gemeldete Inhalte")));
        QQuickItem *subject = app.waitFor(QStringLiteral("reportCard/reportSubject"));
        QVERIFY(subject);
        QCOMPARE(subject->property("text").toString(), QStringLiteral("Beitrag · gemeldet von @carl"));

        // Dismissed: the card goes and the queue says it is empty.
        JOURNEY_STEP(app, app.tap(QStringLiteral("reportCard/action_dismiss")));
        JOURNEY_STEP(app, app.waitUntil([&app] { return app.findText(QStringLiteral("Meldung bearbeitet.")); },
                                        QStringLiteral("the toast says the report was handled")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("emptyQueue")));
    }
};

QUILLMERE_TEST_MAIN(ModerationJourneyTest)
#include "ModerationJourneyTest.moc"
