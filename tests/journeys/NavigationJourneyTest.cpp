#include "ConsoleCards.h"
#include "JourneyTestCase.h"
#include "QmlScreen.h"
#include "TestRunner.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <utility>

namespace {

using consolecards::onUserCard;
using consolecards::userCardOf;

const QString navigationAdmin = QStringLiteral("chief@example.com");

// How many back buttons the rider sees at once.
int visibleBackButtons(JourneyApp &app)
{
    return int(qmlscreen::visibleItems(app.window()->contentItem(), QStringLiteral("backButton")).size());
}

// A text cut short in the title bar at the top of the window; null when every one is whole.
QQuickItem *cutTitle(JourneyApp &app)
{
    const QList<QQuickItem *> cut = qmlscreen::visibleItems(app.window()->contentItem(), [](QQuickItem *item) {
        return item->inherits("QQuickText") && item->property("truncated").toBool()
            && item->mapToScene(QPointF(0, item->height())).y() <= 44 + 8;
    });
    return cut.isEmpty() ? nullptr : cut.first();
}

// Something on screen turns as if work were under way: an activity indicator, or a page's refresh
// symbol.
bool somethingTurns(JourneyApp &app)
{
    return !qmlscreen::visibleItems(app.window()->contentItem(), [](QQuickItem *item) {
                return QString::fromLatin1(item->metaObject()->className()).startsWith(QLatin1String("QMActivityIndicator"))
                    || item->property("trailingTurning").toBool();
            }).isEmpty();
}

// The profile tab's stack holds `depth` screens and has stopped moving them.
bool profileStackSettlesAt(JourneyApp &app, int depth)
{
    return app.waitUntil(
        [&app, depth] {
            QQuickItem *stack = app.find(QStringLiteral("profileStack"));
            return stack && stack->property("depth").toInt() == depth && !stack->property("busy").toBool();
        },
        QStringLiteral("the profile tab shows %1 screens").arg(depth));
}

// The centre of `beneath` in the window, when it lies above the top edge of `panel` (on the dimmed
// part of the screen around a sheet rising from the bottom); a null point otherwise.
QPoint pointBesidePanel(JourneyApp &app, const QString &panel, const QString &beneath)
{
    QQuickItem *sheet = app.find(panel);
    QQuickItem *control = app.find(beneath);
    if (!sheet || !control)
        return {};
    const QPointF centre = control->mapToScene(QPointF(control->width() / 2, control->height() / 2));
    return centre.y() < sheet->mapToScene(QPointF(0, 0)).y() ? centre.toPoint() : QPoint();
}

} // namespace

// The ways back: a tap beside a sheet closes it and reaches nothing beneath, every screen the
// settings menu pushes has one title bar whose back arrow returns to the menu, and a tab tapped
// again returns to its first screen.
class NavigationJourneyTest : public JourneyTestCase
{
    Q_OBJECT

protected:
    QStringList adminEmails() const override { return {navigationAdmin}; }

private Q_SLOTS:
    void tapBesideASheetClosesItAndReachesNothingBeneath()
    {
        JourneyApp &app = this->app();
        JOURNEY_STEP(app, app.start());
        JOURNEY_STEP(app, app.signUp(QStringLiteral("storyteller@example.com"), QStringLiteral("Storyteller")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("ownStoryTile")));
        // Should a tap slip through to "Your story", its picker would take this picture.
        JOURNEY_STEP(app, app.choosePictureNext());

        JOURNEY_STEP(app, app.tap(QStringLiteral("createButton")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("composerPanel")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("kind_Text")));
        const QPoint besideComposer = pointBesidePanel(app, QStringLiteral("composerPanel"), QStringLiteral("searchButton"));
        QVERIFY2(!besideComposer.isNull(), "the search button lies beneath the dimmed part around the composer");
        app.tapAt(besideComposer);
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("composerPanel")));
        QVERIFY2(!app.find(QStringLiteral("searchSheet/searchField")), "the tap beside the composer opened the search");

        JOURNEY_STEP(app, app.tap(QStringLiteral("createButton")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("kind_Text")));
        JOURNEY_STEP(app, app.type(QStringLiteral("captionField"), QStringLiteral("Erste Runde am See")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("publishButton")));
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("composerPanel")));
        JOURNEY_STEP(app, app.tapText(QStringLiteral("Beiträge")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("commentButton")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("commentsPanel")));
        const QPoint besideComments = pointBesidePanel(app, QStringLiteral("commentsPanel"), QStringLiteral("ownStoryTile"));
        QVERIFY2(!besideComments.isNull(), "the story tile lies beneath the dimmed part around the comments");
        app.tapAt(besideComments);
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("commentsPanel")));
        JOURNEY_STEP(app, app.pictureStillQueued());
        QVERIFY(!app.find(QStringLiteral("storyCover")));
    }

    void everyScreenOfTheMenuHasOneBarAndAWayBack()
    {
        JourneyApp &app = this->app();
        JOURNEY_STEP(app, app.start());
        JOURNEY_STEP(app, app.signUp(navigationAdmin, QStringLiteral("Chief")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("tabButton5")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("menuButton")));
        JOURNEY_STEP(app, profileStackSettlesAt(app, 2));

        // The administrator sees every row of the menu; the privacy settings leave by "Abbrechen".
        const QString back = QStringLiteral("backButton");
        const QList<std::pair<QString, QString>> rows{
            {QStringLiteral("Nachrichten"), back},
            {QStringLiteral("Anzeigename ändern"), back},
            {QStringLiteral("Meine Fahrzeuge"), back},
            {QStringLiteral("Privatsphäre"), QStringLiteral("cancelButton")},
            {QStringLiteral("Blockierte Nutzer"), back},
            {QStringLiteral("Hilfe & Über Quillmere"), back},
            {QStringLiteral("Gemeldete Inhalte"), back},
            {QStringLiteral("Meldungen moderieren"), back},
            {QStringLiteral("Vorschläge prüfen"), back},
            {QStringLiteral("Moderation"), back},
            {QStringLiteral("Community-Abzeichen"), back},
            {QStringLiteral("SOS-Verwaltung"), back},
            {QStringLiteral("API-Anträge"), back},
        };
        for (const auto &[row, wayBack] : rows) {
            JOURNEY_STEP(app, app.tapRow(row));
            JOURNEY_STEP(app, profileStackSettlesAt(app, 3));
            const int expectedBackButtons = wayBack == back ? 1 : 0;
            QVERIFY2(visibleBackButtons(app) == expectedBackButtons,
                     qPrintable(QStringLiteral("\"%1\" shows %2 back buttons").arg(row).arg(visibleBackButtons(app))));
            QQuickItem *cut = cutTitle(app);
            QVERIFY2(!cut, qPrintable(QStringLiteral("\"%1\" cuts its title \"%2\"").arg(row, cut ? cut->property("text").toString() : QString())));
            JOURNEY_STEP(app, app.tap(wayBack));
            JOURNEY_STEP(app, profileStackSettlesAt(app, 2));
        }

        // Nothing turns over the administrator's empty list of applications once it has loaded.
        JOURNEY_STEP(app, app.tapRow(QStringLiteral("API-Anträge")));
        JOURNEY_STEP(app, profileStackSettlesAt(app, 3));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("emptyText")));
        JOURNEY_STEP(app, app.waitUntil([&app] { return !somethingTurns(app); }, QStringLiteral("nothing turns over the empty list")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("backButton")));
        JOURNEY_STEP(app, profileStackSettlesAt(app, 2));

        // The profile tab tapped again leaves the pushed screens.
        JOURNEY_STEP(app, app.tapRow(QStringLiteral("Blockierte Nutzer")));
        JOURNEY_STEP(app, profileStackSettlesAt(app, 3));
        JOURNEY_STEP(app, app.tap(QStringLiteral("tabButton5")));
        JOURNEY_STEP(app, profileStackSettlesAt(app, 1));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("menuButton")));
    }

    void theAdministratorsConsoleOffersNoBanOfOneself()
    {
        JourneyApp &app = this->app();
        const QString mira = QStringLiteral("Mira");
        JOURNEY_STEP(app, app.start());
        JOURNEY_STEP(app, app.signUp(QStringLiteral("mira@example.com"), mira));
        JOURNEY_STEP(app, app.signOut());
        JOURNEY_STEP(app, app.signUp(navigationAdmin, QStringLiteral("Chief")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("tabButton5")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("menuButton")));
        JOURNEY_STEP(app, app.tapRow(QStringLiteral("Moderation")));
        JOURNEY_STEP(app, app.waitUntil([&] { return userCardOf(app, mira) && userCardOf(app, QStringLiteral("Chief")); },
                                        QStringLiteral("both accounts are listed")));
        QVERIFY(onUserCard(app, mira, QStringLiteral("banButton")));
        QVERIFY(!onUserCard(app, QStringLiteral("Chief"), QStringLiteral("banButton")));
        QVERIFY(onUserCard(app, QStringLiteral("Chief"), QStringLiteral("tickButton")));

        // A tap beside the moderator question closes it and gives no tick.
        JOURNEY_STEP(app, app.tap(onUserCard(app, mira, QStringLiteral("moderatorButton")), QStringLiteral("Mira's moderator button")));
        QQuickItem *dialog = app.waitFor(QStringLiteral("moderatorDialog/dialogTitle"));
        QVERIFY(dialog);
        QQuickItem *tick = onUserCard(app, QStringLiteral("Chief"), QStringLiteral("tickButton"));
        QVERIFY(tick);
        const QPointF onTick = tick->mapToScene(QPointF(tick->width() / 2, tick->height() / 2));
        QVERIFY2(onTick.y() < dialog->mapToScene(QPointF(0, 0)).y() - 32, "the own tick button lies beside the question");
        app.tapAt(onTick.toPoint());
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("moderatorDialog/dialogTitle")));
        app.advance(1'000);
        QVERIFY2(!userCardOf(app, QStringLiteral("Chief"))->property("user").toMap().value(QStringLiteral("isVerified")).toBool(),
                 "the tap beside the question gave a tick");

        // The toast of a tick leaves the card's buttons in sight, the one that takes it back above all.
        JOURNEY_STEP(app, app.tap(onUserCard(app, mira, QStringLiteral("tickButton")), QStringLiteral("Mira's tick button")));
        QQuickItem *toast = app.waitFor(QStringLiteral("toast"));
        QVERIFY(toast);
        const QRectF toastArea = toast->mapRectToScene(QRectF(0, 0, toast->width(), toast->height()));
        for (const QString &button : {QStringLiteral("moderatorButton"), QStringLiteral("tickButton"), QStringLiteral("banButton")}) {
            QQuickItem *control = onUserCard(app, mira, button);
            QVERIFY(control);
            QVERIFY2(!toastArea.intersects(control->mapRectToScene(QRectF(0, 0, control->width(), control->height()))),
                     qPrintable(QStringLiteral("the toast covers Mira's %1").arg(button)));
        }
    }

    void theScooterConnectionLeadsBackToTheGarage()
    {
        JourneyApp &app = this->app();
        JOURNEY_STEP(app, app.start());
        JOURNEY_STEP(app, app.signUp(QStringLiteral("tinkerer@example.com"), QStringLiteral("Tinkerer")));
        JOURNEY_STEP(app, app.addFirstVehicle(QStringLiteral("Ondra"), QStringLiteral("E2")));

        // By its back arrow, and by the garage tab tapped again.
        JOURNEY_STEP(app, app.tap(QStringLiteral("connectionRow")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("startSearch")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("backButton")));
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("startSearch")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("connectionRow")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("startSearch")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("tabButton1")));
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("startSearch")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("vehicleList")));
    }
};

QUILLMERE_TEST_MAIN(NavigationJourneyTest)
#include "NavigationJourneyTest.moc"
