#include "ConsoleCards.h"
#include "JourneyTestCase.h"
#include "QmlScreen.h"
#include "TestRunner.h"

#include "backend/DocumentDatabase.h"
#include "testing/TaskProbe.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace {

using consolecards::onUserCard;
using consolecards::userCardOf;

const QString consoleAdmin = QStringLiteral("chief@example.com");
// More riders than one search lists (30), so that the console's list scrolls.
constexpr int listedRiders = 34;

QString riderName(int number)
{
    return QStringLiteral("rider%1").arg(number, 2, 10, QLatin1Char('0'));
}

// Where the rider sees the card of `username`: its top edge in the window.
qreal cardTop(JourneyApp &app, const QString &username)
{
    QQuickItem *card = userCardOf(app, username);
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
        awaitTask(app.backend().database->set(DocumentPath(collection, id), fields));
    }

    bool openMenuRow(JourneyApp &app, const QString &row)
    {
        return app.tap(QStringLiteral("tabButton5")) && app.tap(QStringLiteral("menuButton")) && app.tapRow(row);
    }

    // Taps `button` on the card of `username`, answers the moderator question where one comes, and
    // waits for the toast `said`; the card must stay where the rider saw it.
    void actOnCard(JourneyApp &app, const QString &username, const QString &button, const QString &said)
    {
        QQuickItem *control = onUserCard(app, username, button);
        QVERIFY2(control, qPrintable(QStringLiteral("%1's card shows no %2").arg(username, button)));
        QQuickItem *list = app.find(QStringLiteral("userList"));
        QVERIFY(list);
        // The rider has the button in sight before tapping it.
        const QRectF shown = sceneRect(list);
        const QRectF at = sceneRect(control);
        if (at.bottom() > shown.bottom())
            list->setProperty("contentY", list->property("contentY").toReal() + at.bottom() - shown.bottom() + 8);
        else if (at.top() < shown.top())
            list->setProperty("contentY", list->property("contentY").toReal() + at.top() - shown.top() - 8);
        app.advance(100);
        const qreal top = cardTop(app, username);
        const qreal contentY = list->property("contentY").toReal();
        JOURNEY_STEP(app, app.tap(control, username + QStringLiteral("'s ") + button));
        if (button == QStringLiteral("moderatorButton"))
            JOURNEY_STEP(app, app.tap(QStringLiteral("moderatorDialog/confirmModerator")));
        JOURNEY_STEP(app, app.waitUntil([&app, said] { return app.findText(said); }, QStringLiteral("the toast \"%1\"").arg(said)));
        app.advance(500);
        QCOMPARE(list->property("contentY").toReal(), contentY);
        QCOMPARE(cardTop(app, username), top);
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
        JOURNEY_STEP(app, app.waitUntil(
                              [&app, list, rider] {
                                  if (userCardOf(app, rider))
                                      return true;
                                  list->setProperty("contentY", list->property("contentY").toReal() + list->height() / 2);
                                  return false;
                              },
                              QStringLiteral("%1's card comes into sight").arg(rider)));
        actOnCard(app, rider, QStringLiteral("tickButton"), QStringLiteral("Häkchen vergeben."));
        if (QTest::currentTestFailed())
            return;
        QVERIFY(userCardOf(app, rider)->property("user").toMap().value(QStringLiteral("isVerified")).toBool());
        actOnCard(app, rider, QStringLiteral("moderatorButton"), QStringLiteral("Zum Moderator ernannt."));
        if (QTest::currentTestFailed())
            return;
        QVERIFY(onUserCard(app, rider, QStringLiteral("moderatorChip")));
        actOnCard(app, rider, QStringLiteral("banButton"), QStringLiteral("Nutzer gesperrt."));
        if (QTest::currentTestFailed())
            return;
        QVERIFY(onUserCard(app, rider, QStringLiteral("bannedMark")));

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
