#include "JourneyTestCase.h"
#include "SafetyJourneySteps.h"
#include "TestRunner.h"

#include "backend/DocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "JourneyTask.h"

#include <QTest>

// Mara asks to delete her account while her own SOS runs: the app tells her the alert must end
// first, and her account, pass and contacts stay so the alert keeps reaching Ben. She goes back to
// the hub, ends the alert with "I am safe", asks again, and the app lets her go: the sign-in screen,
// which says her account was deleted.
class DeletionJourneyTest : public JourneyTestCase
{
    Q_OBJECT

    bool stored(JourneyApp &app, const DocumentPath &path)
    {
        return awaitUnhindered(app.backend().database->getDocument(path)).exists;
    }

    // From any tab: the profile's menu, "Konto löschen", and the sheet's confirming button.
    void askToDeleteTheAccount(JourneyApp &app)
    {
        JOURNEY_STEP(app, app.tap(QStringLiteral("tabButton5")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("menuButton")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("deleteRow")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("deleteConfirmation/confirm")));
    }

private Q_SLOTS:
    void aRunningAlertHoldsTheDeletion()
    {
        JourneyApp &app = this->app();
        letMarasSosReachBen(app, QStringLiteral("ben@example.com"));
        if (QTest::currentTestFailed())
            return;
        const QString mara = app.backend().auth->currentAccount()->uid;

        // The deletion while the alert runs: refused, saying why and what to do.
        askToDeleteTheAccount(app);
        if (QTest::currentTestFailed())
            return;
        JOURNEY_STEP(app, app.waitUntil(
                              [&app] { return app.findTextContaining(QStringLiteral("Dein SOS-Alarm läuft noch")); },
                              QStringLiteral("the app says the running SOS keeps the account")));
        QVERIFY(!app.findTextContaining(QStringLiteral("neu anmelden")));
        // The confirming tap closed the sheet for good: it reached nothing beneath it.
        QVERIFY2(!app.find(QStringLiteral("deleteConfirmation/confirm")), "the deletion's sheet is open again");
        QVERIFY(app.backend().auth->account(mara));
        QVERIFY(stored(app, DocumentPath(QStringLiteral("users"), mara)));
        QVERIFY(stored(app, DocumentPath(QStringLiteral("safetyProfiles"), mara)));
        QCOMPARE(awaitUnhindered(app.backend().database->getDocuments(
                               Query(CollectionPath(QStringLiteral("safetyContacts")))
                                   .where(QStringLiteral("ownerUid"), Query::Op::Equal, mara)))
                     .documents.size(),
                 1);

        // Back out of the menu, "I am safe" on the hub, and the deletion goes through.
        JOURNEY_STEP(app, app.tap(QStringLiteral("backButton")));
        endMarasAlertOnTheHub(app);
        if (QTest::currentTestFailed())
            return;
        askToDeleteTheAccount(app);
        if (QTest::currentTestFailed())
            return;
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("signInButton")));
        JOURNEY_STEP(app, app.waitUntil([&app] { return app.findTextContaining(QStringLiteral("Dein Konto wurde gelöscht.")); },
                                        QStringLiteral("the sign-in screen says the account was deleted")));
        QVERIFY(!app.backend().auth->account(mara));
    }
};

QUILLMERE_TEST_MAIN(DeletionJourneyTest)
#include "DeletionJourneyTest.moc"
