#include "JourneyTestCase.h"
#include "TestRunner.h"

#include "backend/DocumentDatabase.h"
#include "backend/Functions.h"
#include "backend/local/LocalAuth.h"
#include "device/LocalNotificationCenter.h"
#include "testing/FakeLocationService.h"
#include "testing/TaskProbe.h"

#include <QQuickItem>

// Mara asks to delete her account while her own SOS runs: the app tells her the alert must end
// first, and her account, pass and contacts stay so the alert keeps reaching Ben. (That the same
// deletion goes through once the alert is over is the account erasure test's.)
class DeletionJourneyTest : public JourneyTestCase
{
    Q_OBJECT

    bool stored(JourneyApp &app, const DocumentPath &path)
    {
        return awaitTask(app.backend().database->getDocument(path)).exists;
    }

private Q_SLOTS:
    void aRunningAlertHoldsTheDeletion()
    {
        JourneyApp &app = this->app();
        const QString ben = QStringLiteral("ben@example.com");
        app.devices().location->presetAuthorization(LocationService::Authorization::AuthorizedAlways);
        app.devices().notifications->presetPermission(Notifications::Permission::Authorized);
        JOURNEY_STEP(app, app.start());
        JOURNEY_STEP(app, app.signUp(ben, QStringLiteral("Ben")));
        JOURNEY_STEP(app, app.signOut());
        JOURNEY_STEP(app, app.signUp(QStringLiteral("mara@example.com"), QStringLiteral("Mara")));
        const QString mara = app.backend().auth->currentAccount()->uid;

        // Her pass with Ben as the contact, confirmed by his mail's link (the safety journey sets
        // up a pass on screen).
        Functions &functions = *Platform::current().backend().functions;
        awaitTask(functions.call(QStringLiteral("saveSafetyPass"),
                                 {{QStringLiteral("firstName"), QStringLiteral("Mara")},
                                  {QStringLiteral("lastName"), QStringLiteral("Lindqvist")}}));
        awaitTask(functions.call(QStringLiteral("inviteSafetyContact"), {{QStringLiteral("email"), ben}}));
        JOURNEY_STEP(app, app.openMailLink(app.mailLink(ben)));

        // An SOS by hand, whose countdown nobody cancels.
        JOURNEY_STEP(app, app.tap(QStringLiteral("tabButton3")));
        JOURNEY_STEP(app, app.startManualSos());
        app.setClockStep(1000);
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("countdownCover/secondsLeft"), 30'000));
        app.setClockStep(100);
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("sosCard/stopSharing")));

        // The deletion while the alert runs: refused, saying why and what to do.
        JOURNEY_STEP(app, app.tap(QStringLiteral("tabButton5")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("menuButton")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("deleteRow")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("deleteConfirmation/confirm")));
        JOURNEY_STEP(app, app.waitUntil(
                              [&app] { return app.findTextContaining(QStringLiteral("Dein SOS-Alarm läuft noch")); },
                              QStringLiteral("the app says the running SOS keeps the account")));
        QVERIFY(!app.findTextContaining(QStringLiteral("neu anmelden")));
        QVERIFY(app.backend().auth->account(mara));
        QVERIFY(stored(app, DocumentPath(QStringLiteral("users"), mara)));
        QVERIFY(stored(app, DocumentPath(QStringLiteral("safetyProfiles"), mara)));
        QCOMPARE(awaitTask(app.backend().database->getDocuments(
                               Query(CollectionPath(QStringLiteral("safetyContacts")))
                                   .where(QStringLiteral("ownerUid"), Query::Op::Equal, mara)))
                     .documents.size(),
                 1);
    }
};

QUILLMERE_TEST_MAIN(DeletionJourneyTest)
#include "DeletionJourneyTest.moc"
