/*
 * Drives one app through the screens for both riders, so whoever acts must be signed in at that
 * moment. The helpers build on each other: the alert starts from the finished pass, and ending it
 * needs an alert that is still running. They return nothing; a failure shows only in the test's
 * state, and the app is left at the step that failed.
 */
#include "SafetyJourneySteps.h"

#include "JourneyApp.h"

#include "device/LocalNotificationCenter.h"
#include "testing/FakeLocationService.h"

#include <QQuickItem>
#include <QTest>

void setUpMarasPassWithBen(JourneyApp &app, const QString &ben)
{
    // Both permissions are set before the start, as no step below answers a permission prompt.
    app.devices().location->presetAuthorization(LocationService::Authorization::AuthorizedAlways);
    app.devices().notifications->presetPermission(Notifications::Permission::Authorized);
    JOURNEY_STEP(app, app.start());
    JOURNEY_STEP(app, app.signUp(ben, QStringLiteral("Ben")));
    // Ben signs out to free the app for Mara, who stays signed in when the helper returns.
    JOURNEY_STEP(app, app.signOut());
    JOURNEY_STEP(app, app.signUp(QStringLiteral("mara@example.com"), QStringLiteral("Mara")));

    JOURNEY_STEP(app, app.tap(QStringLiteral("tabButton3")));
    JOURNEY_STEP(app, app.tap(QStringLiteral("setUpPass")));
    JOURNEY_STEP(app, app.type(QStringLiteral("firstName"), QStringLiteral("Mara")));
    JOURNEY_STEP(app, app.type(QStringLiteral("lastName"), QStringLiteral("Lindqvist")));
    JOURNEY_STEP(app, app.tap(QStringLiteral("saveName")));
    JOURNEY_STEP(app, app.type(QStringLiteral("contactEmail"), ben));
    // The button may be missing or still disabled, so the wait checks both before the tap.
    JOURNEY_STEP(app, app.waitUntil(
                          [&app] {
                              QQuickItem *invite = app.find(QStringLiteral("inviteContact"));
                              return invite && invite->isEnabled();
                          },
                          QStringLiteral("the pass takes the contact once the name is saved")));
    JOURNEY_STEP(app, app.tap(QStringLiteral("inviteContact")));
    // Ben's link is opened while Mara is signed in, with her pass still on screen.
    JOURNEY_STEP(app, app.openMailLink(app.mailLink(ben)));
    JOURNEY_STEP(app, app.waitUntil([&app] { return app.findText(QStringLiteral("Kontakt bestätigt")); },
                                    QStringLiteral("the open pass shows the contact confirmed")));
    JOURNEY_STEP(app, app.tap(QStringLiteral("backButton")));
}

void letMarasSosReachBen(JourneyApp &app, const QString &ben)
{
    setUpMarasPassWithBen(app, ben);
    if (QTest::currentTestFailed())
        return;
    JOURNEY_STEP(app, app.startManualSos());
    // Steps of 1000 instead of 100 bring the countdown to its end in a tenth of the steps.
    app.setClockStep(1000);
    JOURNEY_STEP(app, app.waitGone(QStringLiteral("countdownCover/secondsLeft"), 90'000));
    app.setClockStep(100);
    JOURNEY_STEP(app, app.waitFor(QStringLiteral("sosCard/stopSharing")));
}

void endMarasAlertOnTheHub(JourneyApp &app)
{
    // Callers may come from another tab, for instance straight after a sign-in.
    JOURNEY_STEP(app, app.tap(QStringLiteral("tabButton3")));
    JOURNEY_STEP(app, app.tap(QStringLiteral("sosCard/stopSharing")));
    JOURNEY_STEP(app, app.waitUntil([&app] { return app.findText(QStringLiteral("Sicherheitsmeldung beendet.")); },
                                    QStringLiteral("the hub says the safety alert has ended")));
    JOURNEY_STEP(app, app.waitFor(QStringLiteral("sosCard/sosButton")));
}
