/*
 * Plays three garage journeys in the real window: adding and selecting a vehicle, renaming it past
 * the limit, and deleting it by swipe. Each starts the app and signs up before it touches the
 * garage, then moves on in steps that wait for the screen to catch up. The static helpers serve
 * the delete journey: one finds the card's swipe object, and others wait on its position, drag it
 * open, press its button and count what is left. They keep no state and look their items up again
 * at each call, and they assume a garage with a single vehicle.
 */
#include "JourneyTestCase.h"
#include "TestRunner.h"

#include <QQuickItem>
#include <QTest>

// A rider puts a scooter in the garage, makes it the active one and opens the scooter connection
// from the list's footer; a rider swipes a vehicle's card aside and deletes it, asked first.
class GarageJourneyTest : public JourneyTestCase
{
    Q_OBJECT

private:
    // The swipe of the garage's only vehicle card.
    static QObject *vehicleSwipe(JourneyApp &app)
    {
        // The path leads to the name label, while the swipe belongs to an item around it, so the
        // search climbs until a parent knows the property. Without a visible name or such a parent
        // the result is null.
        QQuickItem *row = app.find(QStringLiteral("vehicleList/vehicleName"));
        while (row && !row->property("swipe").isValid())
            row = row->parentItem();
        return row ? row->property("swipe").value<QObject *>() : nullptr;
    }

    static bool swipeRests(JourneyApp &app, double position, const QString &what)
    {
        // The swipe is looked up anew at each turn of the wait, so no pointer to a card is held
        // while events run. The comparison is exact: a card still sliding, say at -0.97, does not
        // count as resting at -1.0.
        return app.waitUntil(
            [&app, position] {
                QObject *swipe = vehicleSwipe(app);
                return swipe && swipe->property("position").toDouble() == position;
            },
            what);
    }

    // Drags the vehicle's card to the left with the mouse, from its name, at a finger's pace, until
    // the card rests swiped open with its "Delete" shown.
    static bool swipeVehicleOpen(JourneyApp &app)
    {
        QQuickItem *name = app.waitFor(QStringLiteral("vehicleList/vehicleName"));
        if (!name || !swipeRests(app, 0.0, QStringLiteral("the card rests closed")))
            return false;
        // The label's centre is taken only once the card rests closed; read during a slide, the
        // press could miss it.
        const QPoint start = name->mapToScene(QPointF(name->width() / 2, name->height() / 2)).toPoint();
        const QPoint travel(-180, 0);
        // The drag goes in 12 moves of 15 pixels, about 16 ms apart.
        app.drag(start, travel);
        return swipeRests(app, -1.0, QStringLiteral("the card rests swiped open"))
            && app.waitFor(QStringLiteral("vehicleList/swipeDelete"));
    }

    // Presses the swipe's "Delete" with the mouse and lets go after `holdMs`.
    static bool pressDelete(JourneyApp &app, int holdMs)
    {
        // The hold is real waiting time, during which the app's own timers run; tap() only stamps
        // its release 60 ms later. True means that the press was made, not that a dialog came, so
        // the caller waits for that.
        QQuickItem *button = app.waitFor(QStringLiteral("vehicleList/swipeDelete"));
        if (!button)
            return false;
        const QPoint centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
        QTest::mousePress(app.window(), Qt::LeftButton, Qt::NoModifier, centre);
        QTest::qWait(holdMs);
        // Released at the point worked out before the hold, whatever became of the button
        // meanwhile.
        QTest::mouseRelease(app.window(), Qt::LeftButton, Qt::NoModifier, centre, 16);
        return true;
    }

    static int vehicleCount(JourneyApp &app)
    {
        QQuickItem *list = app.find(QStringLiteral("vehicleList"));
        // A list that is not on screen counts as 0 too, as find() sees visible items only.
        return list ? list->property("count").toInt() : 0;
    }

private Q_SLOTS:
    void addAVehicleMakeItActiveAndConnect()
    {
        JourneyApp &app = this->app();
        JOURNEY_STEP(app, app.start());
        JOURNEY_STEP(app, app.signUp(QStringLiteral("owner@example.com"), QStringLiteral("Owner")));

        JOURNEY_STEP(app, app.tap(QStringLiteral("tabButton1")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("emptyAddButton")));
        JOURNEY_STEP(app, app.type(QStringLiteral("addSheet/brandField"), QStringLiteral("Voltaro")));
        // The sheet's title sits in the middle of its bar.
        QQuickItem *title = app.find(QStringLiteral("addSheet/sheetTitle"));
        QVERIFY(title && title->parentItem());
        // Both middles are taken in scene coordinates, as each item's own x counts from a
        // different origin. Typing the brand waited for the sheet to come to rest, so neither is
        // measured mid-slide. One pixel is allowed for rounding: a 101 wide title at 150 in a 400
        // wide bar has its middle at 200.5, not 200.
        const qreal titleMiddle = title->mapToScene(QPointF(title->width() / 2, 0)).x();
        const qreal barMiddle = title->parentItem()->mapToScene(QPointF(title->parentItem()->width() / 2, 0)).x();
        QVERIFY2(qAbs(titleMiddle - barMiddle) <= 1,
                 qPrintable(QStringLiteral("the title's middle lies at %1, the bar's at %2").arg(titleMiddle).arg(barMiddle)));
        JOURNEY_STEP(app, app.type(QStringLiteral("addSheet/modelField"), QStringLiteral("V1")));
        JOURNEY_STEP(app, app.type(QStringLiteral("addSheet/nicknameField"), QStringLiteral("Flitzer")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("addSheet/addButton")));
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("addSheet/addButton")));
        JOURNEY_STEP(app, app.waitUntil([&app] { return app.findText(QStringLiteral("Flitzer")); },
                                        QStringLiteral("the new vehicle shows in the garage")));

        JOURNEY_STEP(app, app.tap(QStringLiteral("vehicleList/selectButton")));
        JOURNEY_STEP(app, app.waitUntil(
                              [&app] {
                                  QQuickItem *card = app.find(QStringLiteral("vehicleList/selectButton"));
                                  // The selected state sits on an item around the button, found by
                                  // climbing as for the swipe.
                                  while (card && !card->property("isSelected").isValid())
                                      card = card->parentItem();
                                  return card && card->property("isSelected").toBool();
                              },
                              QStringLiteral("the vehicle is the active one")));

        JOURNEY_STEP(app, app.tap(QStringLiteral("connectionRow")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("startSearch")));
    }

    // The rename field refuses what goes past a name's 40 characters where it is typed and says so:
    // the name stored is the one the rider saw in the field.
    void aRenameStopsAtTheNamesLimit()
    {
        JourneyApp &app = this->app();
        JOURNEY_STEP(app, app.start());
        JOURNEY_STEP(app, app.signUp(QStringLiteral("owner@example.com"), QStringLiteral("Owner")));
        JOURNEY_STEP(app, app.addFirstVehicle(QStringLiteral("Voltaro"), QStringLiteral("V1")));

        JOURNEY_STEP(app, app.tap(QStringLiteral("vehicleList/renameButton")));
        const QString typed = QStringLiteral("Lastenrad fuer den Wocheneinkauf am Samstag");
        // Guards the test's own text: with 40 characters or fewer nothing would be cut, and the
        // checks below would pass without a limit.
        QCOMPARE(typed.size(), 43);
        JOURNEY_STEP(app, app.type(QStringLiteral("renameDialog/renameField"), typed));
        QQuickItem *field = app.find(QStringLiteral("renameDialog/renameField"));
        QVERIFY(field);
        // The first 40 characters stay, ending in "Sams"; the last three, "tag", are refused.
        QCOMPARE(field->property("text").toString(), typed.left(40));
        QQuickItem *note = app.find(QStringLiteral("renameDialog/renameLimitNote"));
        QVERIFY2(note && note->isVisible(), "the limit is not said");
        QCOMPARE(note->property("text").toString(), QStringLiteral("Höchstens 40 Zeichen."));

        JOURNEY_STEP(app, app.tap(QStringLiteral("renameDialog/confirm")));
        JOURNEY_STEP(app, app.waitUntil([&app, &typed] { return app.findText(typed.left(40)); },
                                        QStringLiteral("the garage shows the name as typed")));
    }

    void deleteAsksFirst_data()
    {
        // The column's type has to match the one QFETCH names in the test; each row is a run of
        // its own.
        QTest::addColumn<int>("holdMs");
        QTest::newRow("a quick tap") << 60;
        // Longer than a press-and-hold.
        QTest::newRow("a slow press") << 1200;
    }

    // The swipe's "Delete", tapped quickly or held, asks first: Cancel keeps the vehicle, the
    // confirmation removes it.
    void deleteAsksFirst()
    {
        QFETCH(int, holdMs);
        JourneyApp &app = this->app();
        JOURNEY_STEP(app, app.start());
        JOURNEY_STEP(app, app.signUp(QStringLiteral("owner@example.com"), QStringLiteral("Owner")));
        JOURNEY_STEP(app, app.addFirstVehicle(QStringLiteral("Voltaro"), QStringLiteral("V1")));
        QCOMPARE(vehicleCount(app), 1);

        JOURNEY_STEP(app, swipeVehicleOpen(app));
        JOURNEY_STEP(app, pressDelete(app, holdMs));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("deleteDialog/cancel")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("deleteDialog/cancel")));
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("deleteDialog/cancel")));
        // The dialog going away does not mean the card has slid back, so its rest is waited for
        // before the vehicle is counted and swiped again.
        JOURNEY_STEP(app, swipeRests(app, 0.0, QStringLiteral("the card closes again")));
        QCOMPARE(vehicleCount(app), 1);
        QVERIFY(app.find(QStringLiteral("vehicleList/vehicleName")));

        JOURNEY_STEP(app, swipeVehicleOpen(app));
        JOURNEY_STEP(app, pressDelete(app, holdMs));
        JOURNEY_STEP(app, app.tap(QStringLiteral("deleteDialog/confirm")));
        // Waited for before counting, as the removal need not be done when the tap returns. It
        // also gives the count its meaning, since a hidden list would yield 0 as well.
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("emptyGarage")));
        QCOMPARE(vehicleCount(app), 0);
    }
};

QUILLMERE_TEST_MAIN(GarageJourneyTest)
#include "GarageJourneyTest.moc"
