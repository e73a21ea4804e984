/*
 * Checks the functions of SafetyRules, which turn a safety status map into answers for the screen:
 * whether SOS or a ride may start, which hint to show, which links to offer. Data functions fill
 * tables of status maps, and Qt Test runs the slot of the same name once per row, so a new case is
 * usually one more row. The helpers contact() and status() build the maps, and rows leave a key
 * out on purpose by passing an invalid QVariant. Texts are compared word for word, in English
 * unless a test switches the language of the platform `p` first.
 */
#include "SafetyRules.h"
#include "TestRunner.h"

#include "EnglishPlatformTest.h"

#include <QTest>
#include <QUrl>

namespace {

// An invalid QVariant leaves the "status" key out of the entry altogether, which is a different
// case from a status of the wrong type such as the number 1.
QVariantMap contact(const QVariant &status)
{
    QVariantMap entry{{QStringLiteral("id"), QStringLiteral("c1")}, {QStringLiteral("email"), QStringLiteral("ben@example.com")}};
    if (status.isValid())
        entry.insert(QStringLiteral("status"), status);
    return entry;
}

// A status with "enabled" and "profileReady" as given and one contact of `contactStatus`.
QVariantMap status(bool enabled, bool profileReady, const QVariant &contactStatus)
{
    QVariantMap s{{QStringLiteral("enabled"), enabled}, {QStringLiteral("profileReady"), profileReady}};
    // The list holds exactly one contact, so passing QVariant() gives a contact without a status,
    // not an empty list.
    s.insert(QStringLiteral("contacts"), QVariantList{contact(contactStatus)});
    return s;
}

// The three answers expected from setupHint(): for a status that is not enabled, for an incomplete
// pass, and for a pass without a confirmed contact.
const QString noSetUp = QStringLiteral("SOS is being set up. Find your safety pass in the overview.");
const QString completePass = QStringLiteral("First complete your safety pass.");
const QString addContact = QStringLiteral("Add at least one confirmed contact in your safety pass.");

} // namespace

// The base class supplies the platform `p`, through which a test changes the language.
class SafetyRulesTest : public EnglishPlatformTest
{
    Q_OBJECT

private Q_SLOTS:
    // Two rows may start: the one with everything in place and the one with the offline relay
    // ready. Their hint column stays empty because the test does not compare it.
    void sosStartsOnlyWithACompletePassAndAConfirmedContact_data()
    {
        QTest::addColumn<QVariantMap>("status");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<bool>("canStart");
        QTest::addColumn<QString>("hint");
        // An empty map gets the same hint as a status that says it is not enabled; setupHint() has
        // no separate loading text, unlike startHint().
        QTest::newRow("nothing loaded") << QVariantMap() << false << false << noSetUp;
        QTest::newRow("not enabled") << status(false, true, QStringLiteral("CONFIRMED")) << false << false << noSetUp;
        // QVariant::toBool() would read 1 as true, and since "profileReady" is missing the hint
        // would then ask to complete the pass. The expected hint therefore proves that the number
        // does not count as the flag; canStart alone is false either way.
        QTest::newRow("enabled as the number 1") << QVariantMap{{QStringLiteral("enabled"), 1}} << false << false << noSetUp;
        QTest::newRow("pass incomplete") << status(true, false, QStringLiteral("CONFIRMED")) << false << false << completePass;
        QTest::newRow("contact CONFIRMED") << status(true, true, QStringLiteral("CONFIRMED")) << false << true << QString();
        // Status codes are compared exactly. If letter case were ignored, this row and the next
        // would let SOS start.
        QTest::newRow("contact confirmed in lower case") << status(true, true, QStringLiteral("confirmed")) << false << false << addContact;
        QTest::newRow("contact Confirmed in mixed case") << status(true, true, QStringLiteral("Confirmed")) << false << false << addContact;
        QTest::newRow("contact INVITED") << status(true, true, QStringLiteral("INVITED")) << false << false << addContact;
        QTest::newRow("contact status not text") << status(true, true, 1) << false << false << addContact;
        QTest::newRow("contact without status") << status(true, true, QVariant()) << false << false << addContact;
        // Here the confirmed contact itself stands where a list of contacts belongs. A map is not
        // read as a list of one, so the rider counts as having no confirmed contact.
        QTest::newRow("contacts not a list")
            << QVariantMap{{QStringLiteral("enabled"), true}, {QStringLiteral("profileReady"), true},
                           {QStringLiteral("contacts"), contact(QStringLiteral("CONFIRMED"))}}
            << false << false << addContact;
        // The offline flag is enough by itself: the status is not enabled, the pass is incomplete
        // and the contact has no status, yet SOS may start.
        QTest::newRow("relay ready while not enabled") << status(false, false, QVariant()) << true << true << QString();
    }

    void sosStartsOnlyWithACompletePassAndAConfirmedContact()
    {
        // From here on `status` is the fetched map and hides the helper function of the same name.
        QFETCH(QVariantMap, status);
        QFETCH(bool, offline);
        QFETCH(bool, canStart);
        QFETCH(QString, hint);
        QCOMPARE(SafetyRules::canStart(status, offline), canStart);
        // setupHint() knows nothing of the offline flag, so for the relay row it would still
        // describe what is missing. The hint matters just where the start is refused.
        if (!canStart)
            QCOMPARE(SafetyRules::setupHint(status), hint);
    }

    // The hint and the permission to ride are separate answers. In these rows a ride may start
    // exactly when the hint is empty, with one exception: the missing guardian consent gives a
    // hint and still lets the ride start.
    void theStartHintNamesTheFirstMissingStep_data()
    {
        QTest::addColumn<QVariantMap>("status");
        QTest::addColumn<bool>("consentLocal");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<bool>("canStartRide");
        // This map has no "consentAccepted", so in rows that use it the consent comes from the
        // consentLocal column alone. The copies below detach when they are changed and leave it as
        // it is.
        QVariantMap ready = status(true, true, QStringLiteral("CONFIRMED"));
        QVariantMap guardian = ready;
        guardian.insert(QStringLiteral("guardianRequired"), true);
        guardian.insert(QStringLiteral("guardianApproved"), false);
        QVariantMap consented = ready;
        consented.insert(QStringLiteral("consentAccepted"), true);
        // Local consent does not get past an empty status: it means loading, not that the features
        // are switched off.
        QTest::newRow("empty status, even with local consent") << QVariantMap() << true << QStringLiteral("Loading safety status …") << false;
        QTest::newRow("not enabled") << status(false, true, QStringLiteral("CONFIRMED")) << true
                                     << QStringLiteral("Safety features are currently unavailable.") << false;
        // Code that disables the start button whenever a hint is present would break this case, so
        // the button has to follow canStartRide().
        QTest::newRow("guardian missing, ride still startable")
            << guardian << true
            << QStringLiteral("Your guardian's consent is still missing. Check the invitation in your safety pass.") << true;
        QTest::newRow("no name") << status(true, false, QStringLiteral("CONFIRMED")) << true
                                 << QStringLiteral("Save your first and last name in your safety pass.") << false;
        // A contact who is merely invited gets a hint of their own here, telling the rider to wait
        // for the confirmation.
        QTest::newRow("invited only") << status(true, true, QStringLiteral("INVITED")) << true
                                      << QStringLiteral("Your emergency contact must confirm the email invitation. Adding a contact alone is not enough.")
                                      << false;
        QTest::newRow("confirmed in lower case") << status(true, true, QStringLiteral("confirmed")) << true
                                                 << QStringLiteral("Your emergency contact must confirm the email invitation. Adding a contact alone is not enough.")
                                                 << false;
        // This row and the next two differ in nothing but the consent: none, given on this device,
        // or recorded in the status. Either source is enough.
        QTest::newRow("no consent yet") << ready << false << QStringLiteral("Allow location and motion for this ride.") << false;
        QTest::newRow("local consent") << ready << true << QString() << true;
        QTest::newRow("consent on record") << consented << false << QString() << true;
    }

    void theStartHintNamesTheFirstMissingStep()
    {
        QFETCH(QVariantMap, status);
        QFETCH(bool, consentLocal);
        QFETCH(QString, hint);
        QFETCH(bool, canStartRide);
        // The consent is worked out once and passed on, because startHint() and canStartRide()
        // take the result and not its two sources.
        const bool consent = SafetyRules::consent(status, consentLocal);
        QCOMPARE(SafetyRules::startHint(status, consent, false), hint);
        QCOMPARE(SafetyRules::canStartRide(status, consent, false, false, false), canStartRide);
        // Setting the third argument alone refuses the start, even in the rows where the line
        // above allowed it.
        QVERIFY(!SafetyRules::canStartRide(status, consent, true, false, false));
        // A second ride cannot start over the one that runs.
        QVERIFY(!SafetyRules::canStartRide(status, consent, false, true, false));
    }

    // The rider's own alert holds every ride back, whether this phone runs it (before the server
    // lists it, too) or the status lists it; the hint says why, the hub does not offer the button.
    void noRideStartsDuringTheRidersOwnAlert_data()
    {
        QTest::addColumn<QVariantMap>("status");
        QTest::addColumn<bool>("ownAlert");
        // Everything a ride needs is in place, consent included, so a refusal in these rows can
        // come from nothing but the alert.
        QVariantMap ready = status(true, true, QStringLiteral("CONFIRMED"));
        ready.insert(QStringLiteral("consentAccepted"), true);
        QVariantMap listed = ready;
        // The status lists the alert under "incident". In the second row ownAlert is false, so
        // this entry has to block the ride by itself.
        listed.insert(QStringLiteral("incident"), QVariantMap{{QStringLiteral("id"), QStringLiteral("Inc1234567")}});
        QTest::newRow("alert on this phone, not yet listed") << ready << true;
        QTest::newRow("incident listed by the server") << listed << false;
        QTest::newRow("both") << listed << true;
    }

    void noRideStartsDuringTheRidersOwnAlert()
    {
        QFETCH(QVariantMap, status);
        QFETCH(bool, ownAlert);
        QVERIFY(SafetyRules::alertBlocksRide(status, ownAlert));
        QVERIFY(!SafetyRules::canStartRide(status, true, false, false, ownAlert));
        QVERIFY(!SafetyRules::offersStartRide(status, false, ownAlert));
        // Without the alert this status would give an empty hint, so the text shows that
        // startHint() looks at the alert too.
        QCOMPARE(SafetyRules::startHint(status, true, ownAlert),
                 QStringLiteral("No ride starts during your safety alert. End it first with I am safe."));
    }

    void startHintsFollowTheDeviceLanguage()
    {
        // The language is set before the calls and the texts follow it. The first call gets an
        // empty status, the second a contact without a status.
        p.setLanguage(QStringLiteral("de"));
        QCOMPARE(SafetyRules::startHint({}, false, false), QStringLiteral("Sicherheitsstatus wird geladen …"));
        QCOMPARE(SafetyRules::setupHint(status(true, true, QVariant())),
                 QStringLiteral("Füge im Notfallpass mindestens einen bestätigten Kontakt hinzu."));
    }

    // offersStartRide() takes no consent argument; it looks at the status, at a running ride and
    // at the rider's own alert.
    void theHubOffersStartRide_data()
    {
        QTest::addColumn<QVariantMap>("status");
        QTest::addColumn<bool>("rideActive");
        QTest::addColumn<bool>("offered");
        QVariantMap ready = status(true, true, QStringLiteral("CONFIRMED"));
        ready.insert(QStringLiteral("consentAccepted"), true);
        QVariantMap incident = ready;
        incident.insert(QStringLiteral("incident"), QVariantMap{{QStringLiteral("id"), QStringLiteral("Inc1234567")}});
        QVariantMap invited = ready;
        // Inserting under an existing key replaces the value, so the confirmed contact is gone and
        // the invited one is alone in the list.
        invited.insert(QStringLiteral("contacts"), QVariantList{contact(QStringLiteral("INVITED"))});
        QTest::newRow("everything in place") << ready << false << true;
        QTest::newRow("no confirmed contact") << invited << false << false;
        QTest::newRow("an incident runs") << incident << false << false;
        QTest::newRow("a ride runs") << ready << true << false;
    }

    void theHubOffersStartRide()
    {
        QFETCH(QVariantMap, status);
        QFETCH(bool, rideActive);
        QFETCH(bool, offered);
        QCOMPARE(SafetyRules::offersStartRide(status, rideActive, false), offered);
    }

    // The two counts sit on both sides of the limit: 2 is not enough, 3 is.
    void automaticDetectionNeedsThreeLearningRides_data()
    {
        QTest::addColumn<QVariant>("learning");
        QTest::addColumn<bool>("offered");
        QTest::newRow("two rides") << QVariant(QVariantMap{{QStringLiteral("count"), 2}}) << false;
        QTest::newRow("three rides") << QVariant(QVariantMap{{QStringLiteral("count"), 3}}) << true;
        QTest::newRow("no learning record") << QVariant() << false;
    }

    void automaticDetectionNeedsThreeLearningRides()
    {
        QFETCH(QVariant, learning);
        QFETCH(bool, offered);
        // Both switches are on in each row, so the number of learning rides is the one thing left
        // to decide.
        QVariantMap s{{QStringLiteral("autoDetectionEnabled"), true}, {QStringLiteral("autoOptIn"), true}};
        if (learning.isValid())
            s.insert(QStringLiteral("learning"), learning);
        QCOMPARE(SafetyRules::offersAutomatic(s), offered);
    }

    // A known status code becomes a readable label, while an unknown one is shown as it came, so a
    // new code from the server does not leave the row blank.
    void aContactRowShowsItsStatusAndWhatsApp()
    {
        QCOMPARE(SafetyRules::contactStatus(contact(QStringLiteral("INVITED"))), QStringLiteral("Invitation pending"));
        QCOMPARE(SafetyRules::contactStatus(contact(QStringLiteral("SOMETHING_NEW"))), QStringLiteral("SOMETHING_NEW"));
        QVariantMap whatsapp = contact(QStringLiteral("CONFIRMED"));
        // Without the "whatsapp" flag there is no line at all. With it the number is put after a
        // fixed beginning, which stands alone while no number is known.
        QCOMPARE(SafetyRules::whatsappLine(whatsapp), QString());
        whatsapp.insert(QStringLiteral("whatsapp"), true);
        QCOMPARE(SafetyRules::whatsappLine(whatsapp), QStringLiteral("Also via WhatsApp "));
        whatsapp.insert(QStringLiteral("whatsappPhone"), QStringLiteral("+43 660 1234567"));
        QCOMPARE(SafetyRules::whatsappLine(whatsapp), QStringLiteral("Also via WhatsApp +43 660 1234567"));
    }

    // A refused address drops its own link and leaves the other one in place. The order is fixed
    // too: privacy comes before terms.
    void legalLinksAreOfferedOnlyForHttpsWithAHost_data()
    {
        QTest::addColumn<QVariant>("privacy");
        QTest::addColumn<QVariant>("terms");
        QTest::addColumn<QStringList>("titles");
        const QVariant good = QStringLiteral("https://legal.example.org/privacy");
        const QVariant goodTerms = QStringLiteral("https://legal.example.org/terms");
        QTest::newRow("both https, privacy first") << good << goodTerms << QStringList{QStringLiteral("Privacy"), QStringLiteral("Terms")};
        QTest::newRow("plain http left out") << QVariant(QStringLiteral("http://legal.example.org/p")) << goodTerms
                                             << QStringList{QStringLiteral("Terms")};
        // QUrl turns a scheme into lower case when it parses, so a test of the parsed scheme alone
        // would accept this address. The row holds the rule to the text as it was written.
        QTest::newRow("upper-case scheme left out") << QVariant(QStringLiteral("HTTPS://legal.example.org/p")) << goodTerms
                                                    << QStringList{QStringLiteral("Terms")};
        // This text parses with the scheme "https" but has no "//" part, so its host is empty.
        QTest::newRow("https without a host left out") << good << QVariant(QStringLiteral("https:terms"))
                                                       << QStringList{QStringLiteral("Privacy")};
        // The space within the host makes the address invalid for QUrl, although it begins like a
        // proper one.
        QTest::newRow("unparsable left out") << good << QVariant(QStringLiteral("https://exa mple.org/%zz"))
                                             << QStringList{QStringLiteral("Privacy")};
        QTest::newRow("javascript left out") << QVariant(QStringLiteral("javascript:alert(1)")) << QVariant()
                                             << QStringList();
        QTest::newRow("not text") << QVariant(42) << QVariant() << QStringList();
    }

    void legalLinksAreOfferedOnlyForHttpsWithAHost()
    {
        QFETCH(QVariant, privacy);
        QFETCH(QVariant, terms);
        QFETCH(QStringList, titles);
        QVariantMap dictionary;
        // An invalid column value means that the key is missing from the dictionary, as with the
        // terms in the last two rows.
        if (privacy.isValid())
            dictionary.insert(QStringLiteral("privacyUrl"), privacy);
        if (terms.isValid())
            dictionary.insert(QStringLiteral("termsUrl"), terms);
        QStringList shown;
        const QVariantList links = SafetyRules::legalLinks(dictionary);
        for (const QVariant &link : links) {
            shown.append(link.toMap().value(QStringLiteral("title")).toString());
            // Comparing the scheme of the url as well makes sure that the link carries the address
            // itself and not just a title.
            QCOMPARE(link.toMap().value(QStringLiteral("url")).toUrl().scheme(), QStringLiteral("https"));
        }
        QCOMPARE(shown, titles);
    }
};

// The class has Q_OBJECT inside a .cpp file, so its moc output is included below, after the class
// is complete.
QUILLMERE_TEST_GUILESS_MAIN(SafetyRulesTest)
#include "tst_safety_rules.moc"
