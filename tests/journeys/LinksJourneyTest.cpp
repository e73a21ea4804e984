#include "JourneyTestCase.h"
#include "TestRunner.h"

#include "testing/FakeClipboard.h"
#include "testing/RecordingUrlOpener.h"

#include <QQuickItem>

// A desktop without a browser: the terms on the consent cover and the privacy policy of the help
// page open nothing, and each time the rider is told so and given the address to copy.
class LinksJourneyTest : public JourneyTestCase
{
    Q_OBJECT

    // The address the notice shows, once it is up.
    static QString shownAddress(JourneyApp &app)
    {
        QQuickItem *address = app.waitFor(QStringLiteral("unopenedAddress"));
        return address ? address->property("text").toString() : QString();
    }

private Q_SLOTS:
    void legalDocumentsWithoutABrowser()
    {
        JourneyApp &app = this->app();
        JOURNEY_STEP(app, app.start());
        app.devices().urlOpener->setAnswer(false);
        JOURNEY_STEP(app, app.signUpUntilConsent(QStringLiteral("ohne-browser@example.com"), QStringLiteral("Ohnebrowser")));

        // The terms on the consent cover: the notice names the address that was refused.
        JOURNEY_STEP(app, app.tap(QStringLiteral("termsLink")));
        const QString terms = shownAddress(app);
        QVERIFY2(terms.endsWith(QStringLiteral("/nutzungsbedingungen")), qPrintable(terms));
        QCOMPARE(app.devices().urlOpener->opened().last().toString(), terms);
        JOURNEY_STEP(app, app.tap(QStringLiteral("unopenedCopy")));
        QCOMPARE(app.devices().clipboard->text(), terms);
        // The dimmed area takes a tap without closing the notice or reaching the cover below.
        app.tapAt(QPoint(20, 60));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("unopenedAddress")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("unopenedClose")));
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("unopenedAddress")));
        // Nothing beneath took the notice's taps: the terms are not ticked yet.
        QCOMPARE(app.find(QStringLiteral("acceptRow"))->property("checked"), QVariant(false));
        JOURNEY_STEP(app, app.acceptTerms());

        // The privacy policy on the help page.
        JOURNEY_STEP(app, app.tap(QStringLiteral("tabButton5")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("menuButton")));
        JOURNEY_STEP(app, app.tapRow(QStringLiteral("Hilfe & Über Quillmere")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("legal_datenschutz")));
        const QString privacy = shownAddress(app);
        QVERIFY2(privacy.endsWith(QStringLiteral("/quillmereLegal/datenschutz")), qPrintable(privacy));
        JOURNEY_STEP(app, app.tap(QStringLiteral("unopenedClose")));
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("unopenedAddress")));
        QVERIFY(app.find(QStringLiteral("legal_datenschutz")));
    }
};

QUILLMERE_TEST_MAIN(LinksJourneyTest)
#include "LinksJourneyTest.moc"
