/*
 * Runs the local safety functions as an app would call them, from the safety pass and its contacts
 * to an alert's countdown, dispatch, acknowledgement and end. The tests act as one signed-in rider
 * at a time and switch with signIn(), so the order of sign-ins decides whose call is checked. Time
 * comes from the backend's fake clock: a manual alert with nothing elapsed is dispatched after 60
 * seconds and ends two hours after its trigger. Pushes, mails and the links in them are collected
 * by the backend helper, which lets a test open a link as its recipient would. Some tests also
 * write straight into the document store to set up a state or to erase one.
 */
#include "LocalSafetyBackend.h"
#include "TestRunner.h"

#include "localserver/SafetyAdminSettings.h"

#include "backend/database/LocalDocumentDatabase.h"
#include "backend/database/Query.h"
#include "testing/ForwardingDatabase.h"

#include <QTest>

namespace {

// Serves both as Ben's sign-in and as the address Mara invites; the two must match for him to
// count as her contact.
const QString contactEmail = QStringLiteral("ben@example.com");
// The consent version the functions accept. Saving preferences without it is refused.
const QString version = QStringLiteral("safety-de-v2");

// A valid request that tests copy and change in one point. With zero milliseconds elapsed the full
// 60 seconds of countdown remain, and the position is the one the link replies print as 48.200000,
// 16.370000 (±8 m).
QVariantMap manualAlert()
{
    return {{QStringLiteral("automatic"), false},
            {QStringLiteral("localElapsedMs"), qint64(0)},
            {QStringLiteral("location"), QVariantMap{{QStringLiteral("latitude"), 48.2},
                                                     {QStringLiteral("longitude"), 16.37},
                                                     {QStringLiteral("accuracy"), 8.0}}}};
}

// The smallest request about one incident. Tests add a location or the onScreen flag to it where
// the function takes one.
QVariantMap incidentRequest(const QString &id)
{
    return {{QStringLiteral("incidentId"), id}};
}

// The local store, noting what each call reads: the collection of every document read and of every
// query with the fields it filters on, in order.
class ReadTrace final : public ForwardingDatabase
{
public:
    // The base class takes ownership of the real store. The clock is only referred to, so it has
    // to outlive this object.
    explicit ReadTrace(Clock &clock) : ForwardingDatabase(std::make_unique<LocalDocumentDatabase>(clock)) {}

    // Grows with each read until a test clears it, which it does right before the call it wants to
    // measure.
    QStringList reads;

    QCoro::Task<DocumentSnapshot> getDocument(DocumentPath path) override
    {
        // Notes the collection and not the document's id, so that reads for two different ids can
        // be compared as equal. The path is used here before it is moved into the forwarded call.
        reads.append(QStringLiteral("document in ") + path.parent().toString());
        return ForwardingDatabase::getDocument(std::move(path));
    }

    QCoro::Task<QuerySnapshot> getDocuments(Query query) override
    {
        QStringList fields;
        for (const Query::Filter &filter : query.filters())
            fields.append(filter.field);
        // Only field names are noted, not the values they are compared with, for the same reason
        // as above. This too must happen before the query is moved away.
        reads.append(QStringLiteral("query of %1 by %2").arg(query.collection().toString(), fields.join(u',')));
        return ForwardingDatabase::getDocuments(std::move(query));
    }
};

} // namespace

class LocalSafetyFunctionsTest : public QObject
{
    Q_OBJECT

private:
    // The store of a test that traces the reads; outlives the backend's functions that use it.
    std::unique_ptr<ReadTrace> traceOwner;
    // Members are destroyed in reverse order, so standing below traceOwner makes the backend go
    // first, while the store it refers to still exists.
    LocalSafetyBackend b;
    // The user ids that rider() returned, set by maraWithBen() or by the test itself.
    QString mara;
    QString ben;

    // Mara (signed in) with her pass complete and Ben as confirmed contact; both verified riders.
    void maraWithBen(bool consent = true)
    {
        // Ben comes first because the rider created last stays signed in. Swapped, the pass below
        // would be completed for Ben, and the tests that go on without a signIn() would act as
        // him.
        ben = b.rider(contactEmail);
        mara = b.rider(QStringLiteral("mara@example.com"));
        b.completePass(contactEmail, consent);
    }

private Q_SLOTS:
    void init()
    {
        // Qt Test runs all test functions on one object, so without a new backend the riders,
        // alerts and clock of one test would reach into the next.
        b = LocalSafetyBackend();
        b.setUp();
    }

    void aNewRiderHasAnEmptyPassAndNoIncident()
    {
        b.rider(QStringLiteral("mara@example.com"));
        const QVariantMap status = b.call(QStringLiteral("getSafetyStatus"));
        QCOMPARE(status.value(QStringLiteral("enabled")), QVariant(true));
        QCOMPARE(status.value(QStringLiteral("profileReady")), QVariant(false));
        QCOMPARE(status.value(QStringLiteral("consentAccepted")), QVariant(false));
        QCOMPARE(status.value(QStringLiteral("contacts")).toList().size(), 0);
        // Without an alert the key is absent altogether, not present with an empty value; other
        // tests rely on this to see that an alert is over.
        QVERIFY(!status.contains(QStringLiteral("incident")));
        // The server's time is the fake clock's, which stands still between steps, so exact
        // comparison works here and below.
        QCOMPARE(status.value(QStringLiteral("serverNow")).toLongLong(), b.p.clock->nowMs());
    }

    void everyFunctionRefusesAnAnonymousCaller_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : {"getSafetyStatus", "saveSafetyPass", "inviteSafetyContact", "removeSafetyContact",
                                 "saveSafetyPreferences", "saveEmergencyAlertPreference", "startSafetyRide",
                                 "finishSafetyRide", "triggerSafetyAlert", "updateSafetyLocation", "stopSafetyAlert",
                                 "getReceivedSafetyAlert", "getReceivedSafetyAlertEnded", "acknowledgeSafetyAlert",
                                 "inviteSafetyGuardian"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void everyFunctionRefusesAnAnonymousCaller()
    {
        QFETCH(QString, name);
        // Nobody is signed in and no arguments are passed, so the sign-in has to be checked first.
        // A function that looked at its arguments before would answer InvalidArgument to the
        // missing ones.
        QCOMPARE(b.refusal(name), BackendCode::Unauthenticated);
    }

    void theNameCompletesThePassAndBlankNamesAreRefused()
    {
        b.rider(QStringLiteral("mara@example.com"));
        // Two blanks count as no name, although the text is not empty.
        QCOMPARE(b.refusal(QStringLiteral("saveSafetyPass"),
                           {{QStringLiteral("firstName"), QStringLiteral("  ")}, {QStringLiteral("lastName"), QStringLiteral("L")}}),
                 BackendCode::InvalidArgument);
        // The blanks around the name are taken off before it is saved, as the status shows below.
        b.call(QStringLiteral("saveSafetyPass"),
               {{QStringLiteral("firstName"), QStringLiteral(" Mara ")}, {QStringLiteral("lastName"), QStringLiteral("Lindqvist")}});
        const QVariantMap status = b.call(QStringLiteral("getSafetyStatus"));
        QCOMPARE(status.value(QStringLiteral("profileReady")), QVariant(true));
        QCOMPARE(status.value(QStringLiteral("firstName")), QVariant(QStringLiteral("Mara")));
    }

    void anInvitedContactIsConfirmedByTheMailsLink()
    {
        b.rider(QStringLiteral("mara@example.com"));
        // Without a saved name the pass cannot invite anyone yet. The same invitation succeeds
        // once the name is there.
        QCOMPARE(b.refusal(QStringLiteral("inviteSafetyContact"), {{QStringLiteral("email"), contactEmail}}),
                 BackendCode::FailedPrecondition);
        b.call(QStringLiteral("saveSafetyPass"),
               {{QStringLiteral("firstName"), QStringLiteral("Mara")}, {QStringLiteral("lastName"), QStringLiteral("L")}});
        b.call(QStringLiteral("inviteSafetyContact"), {{QStringLiteral("email"), contactEmail}});
        QVariantList contacts = b.call(QStringLiteral("getSafetyStatus")).value(QStringLiteral("contacts")).toList();
        QCOMPARE(contacts.size(), 1);
        QCOMPARE(contacts.first().toMap().value(QStringLiteral("status")), QVariant(QStringLiteral("INVITED")));
        // The code travels in the mail's link only. If the status showed it, the inviting rider
        // could confirm the contact without the contact's doing.
        QVERIFY(!contacts.first().toMap().contains(QStringLiteral("code")));

        const QUrl link = b.lastLink(localContactLinkPrefix);
        QVERIFY(link.isValid());
        QUrl forged = link;
        // Puts an x before the code and leaves the rest of the link as it is, so the code alone is
        // wrong.
        forged.setQuery(link.query().replace(QStringLiteral("code="), QStringLiteral("code=x")));
        QVERIFY(b.open(forged).contains(QStringLiteral("not")));
        // The real link still works after the forged one, so a failed attempt does not use up the
        // invitation.
        QVERIFY(b.open(link).contains(QStringLiteral("confirmed")));
        contacts = b.call(QStringLiteral("getSafetyStatus")).value(QStringLiteral("contacts")).toList();
        QCOMPARE(contacts.first().toMap().value(QStringLiteral("status")), QVariant(QStringLiteral("CONFIRMED")));
    }

    void invitationsAreCheckedAsTheServerWould_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<int>("code");
        QTest::newRow("no at sign") << QStringLiteral("ben.example.com") << int(BackendCode::InvalidArgument);
        QTest::newRow("blank inside") << QStringLiteral("ben @example.com") << int(BackendCode::InvalidArgument);
        // The rider signed up in small letters, so this row is caught only if the case of an
        // address is ignored.
        QTest::newRow("own address") << QStringLiteral("MARA@example.com") << int(BackendCode::InvalidArgument);
        QTest::newRow("listed already, other case") << QStringLiteral("First@Example.com") << int(BackendCode::AlreadyExists);
    }

    void invitationsAreCheckedAsTheServerWould()
    {
        QFETCH(QString, email);
        QFETCH(int, code);
        b.rider(QStringLiteral("mara@example.com"));
        b.call(QStringLiteral("saveSafetyPass"),
               {{QStringLiteral("firstName"), QStringLiteral("Mara")}, {QStringLiteral("lastName"), QStringLiteral("L")}});
        // The contact that the last row invites again in other letters. For the other rows it
        // makes no difference.
        b.call(QStringLiteral("inviteSafetyContact"), {{QStringLiteral("email"), QStringLiteral("first@example.com")}});
        QCOMPARE(int(b.refusal(QStringLiteral("inviteSafetyContact"), {{QStringLiteral("email"), email}})), code);
    }

    void aFourthContactIsRefused()
    {
        b.rider(QStringLiteral("mara@example.com"));
        b.call(QStringLiteral("saveSafetyPass"),
               {{QStringLiteral("firstName"), QStringLiteral("Mara")}, {QStringLiteral("lastName"), QStringLiteral("L")}});
        // None of the three has confirmed, yet the fourth is refused: open invitations count
        // towards the limit as well.
        for (int i = 1; i <= 3; ++i)
            b.call(QStringLiteral("inviteSafetyContact"), {{QStringLiteral("email"), QStringLiteral("c%1@example.com").arg(i)}});
        QCOMPARE(b.refusal(QStringLiteral("inviteSafetyContact"), {{QStringLiteral("email"), QStringLiteral("c4@example.com")}}),
                 BackendCode::ResourceExhausted);
    }

    void onlyTheOwnerRemovesAContact()
    {
        maraWithBen();
        // The id has to be read while Mara is signed in, since the status lists the caller's own
        // contacts.
        const QString contactId =
            b.call(QStringLiteral("getSafetyStatus")).value(QStringLiteral("contacts")).toList().first().toMap().value(QStringLiteral("id")).toString();
        b.signIn(contactEmail);
        // Ben is the contact himself and still cannot remove the entry. He gets the answer for an
        // entry that does not exist, not one that confirms it does.
        QCOMPARE(b.refusal(QStringLiteral("removeSafetyContact"), {{QStringLiteral("contactId"), contactId}}), BackendCode::NotFound);
        // An id shaped like a path is turned away for its form, before the question of whose it
        // is.
        QCOMPARE(b.refusal(QStringLiteral("removeSafetyContact"), {{QStringLiteral("contactId"), QStringLiteral("../x")}}),
                 BackendCode::InvalidArgument);
        b.signIn(QStringLiteral("mara@example.com"));
        b.call(QStringLiteral("removeSafetyContact"), {{QStringLiteral("contactId"), contactId}});
        QCOMPARE(b.call(QStringLiteral("getSafetyStatus")).value(QStringLiteral("contacts")).toList().size(), 0);
    }

    void preferencesNeedTheCurrentConsentVersionAndRealFlags()
    {
        b.rider(QStringLiteral("mara@example.com"));
        QCOMPARE(b.refusal(QStringLiteral("saveSafetyPreferences"), {{QStringLiteral("autoOptIn"), true}}), BackendCode::InvalidArgument);
        // The version is right here, so the number 1 in place of a boolean is the one thing wrong.
        // It must not be read as true.
        QCOMPARE(b.refusal(QStringLiteral("saveSafetyPreferences"),
                           {{QStringLiteral("autoOptIn"), 1}, {QStringLiteral("consentVersion"), version}}),
                 BackendCode::InvalidArgument);
        // autoOptIn is left out on purpose. A missing flag is saved as off, as the last check
        // shows.
        b.call(QStringLiteral("saveSafetyPreferences"), {{QStringLiteral("fallDetectionOptIn"), true}, {QStringLiteral("consentVersion"), version}});
        const QVariantMap status = b.call(QStringLiteral("getSafetyStatus"));
        QCOMPARE(status.value(QStringLiteral("consentAccepted")), QVariant(true));
        QCOMPARE(status.value(QStringLiteral("fallDetectionOptIn")), QVariant(true));
        QCOMPARE(status.value(QStringLiteral("autoOptIn")), QVariant(false));
    }

    void anAlertNeedsACompletePassAndTheMatchingConsent_data()
    {
        // complete, consent and automatic describe the rider and the request, adminFallDetection
        // the backend's own switch, and accepted the outcome.
        QTest::addColumn<bool>("complete");
        QTest::addColumn<bool>("consent");
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<bool>("adminFallDetection");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("manual with consent") << true << true << false << true << true;
        QTest::newRow("manual without consent") << true << false << false << true << false;
        // Here the consent is saved but neither a name nor a contact, so the incomplete pass is
        // what stops the alert.
        QTest::newRow("no confirmed contact") << false << true << false << true << false;
        QTest::newRow("fall with both switches on") << true << true << true << true << true;
        QTest::newRow("fall with the administration's switch off") << true << true << true << false << false;
        QTest::newRow("fall without the rider's opt-in") << true << false << true << true << false;
    }

    void anAlertNeedsACompletePassAndTheMatchingConsent()
    {
        QFETCH(bool, complete);
        QFETCH(bool, consent);
        QFETCH(bool, automatic);
        QFETCH(bool, adminFallDetection);
        QFETCH(bool, accepted);
        // init() has set up a backend already. It is replaced because the administration's switch
        // is given at setup.
        b = LocalSafetyBackend();
        b.setUp(adminFallDetection);
        b.rider(contactEmail);
        b.rider(QStringLiteral("mara@example.com"));
        if (complete)
            b.completePass(contactEmail, consent);
        else
            b.call(QStringLiteral("saveSafetyPreferences"), {{QStringLiteral("fallDetectionOptIn"), true}, {QStringLiteral("consentVersion"), version}});
        // The row's flag replaces the false of the manual request; with true the same request
        // counts as a detected fall.
        QVariantMap request = manualAlert();
        request.insert(QStringLiteral("automatic"), automatic);
        // Ok stands for a call that was not refused. The rows that are refused do not fix the
        // code, only that there is one.
        QCOMPARE(b.refusal(QStringLiteral("triggerSafetyAlert"), request) == BackendCode::Ok, accepted);
    }

    // What the SOS administration saved decides; a machine without saved settings keeps its own
    // switches. A manual SOS is never withheld.
    void theAdministrationsSavedSwitchesHold_data()
    {
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("automatic");
        // With nothing saved, the other two columns are not written anywhere; they are only what
        // the status is expected to say.
        QTest::newRow("nothing saved: the machine's own switches") << false << true << true;
        QTest::newRow("everything released") << true << true << true;
        // The two switches act apart: with the safety area off, rides are refused while a fall
        // alert still goes through, since it follows the automatic switch.
        QTest::newRow("the safety area withheld") << true << false << true;
        QTest::newRow("automatic detection withheld") << true << true << false;
    }

    void theAdministrationsSavedSwitchesHold()
    {
        QFETCH(bool, saved);
        QFETCH(bool, enabled);
        QFETCH(bool, automatic);
        // The settings go straight into their document before any rider exists, so every call
        // below already meets them.
        if (saved) {
            awaitTask(b.p.database->set(DocumentPath::parse(QLatin1String(localSafetyAdminSettingsPath)),
                                        {{QStringLiteral("enabled"), enabled},
                                         {QStringLiteral("autoDetectionEnabled"), automatic},
                                         {QStringLiteral("privacyUrl"), QString()},
                                         {QStringLiteral("termsUrl"), QString()}}));
        }
        // The pass can be completed even in the row with the safety area withheld. Otherwise the
        // alert below would fail for want of a contact and say nothing about the switches.
        maraWithBen();
        const QVariantMap status = b.call(QStringLiteral("getSafetyStatus"));
        // Unsaved, the machine's defaults release the safety area, fall detection and automatic rides.
        QCOMPARE(status.value(QStringLiteral("enabled")), QVariant(enabled));
        QCOMPARE(status.value(QStringLiteral("fallDetectionEnabled")), QVariant(automatic));
        QCOMPARE(status.value(QStringLiteral("autoDetectionEnabled")), QVariant(automatic));

        // A ride started by hand depends on the safety area's switch and not on automatic
        // detection.
        QCOMPARE(b.refusal(QStringLiteral("startSafetyRide"), {{QStringLiteral("automatic"), false}}) == BackendCode::Ok, enabled);
        QVariantMap fall = manualAlert();
        fall.insert(QStringLiteral("automatic"), true);
        // The same pass and position as a manual alert, but marked as a fall, which makes the
        // automatic switch count.
        QCOMPARE(b.refusal(QStringLiteral("triggerSafetyAlert"), fall) == BackendCode::Ok, automatic);
    }

    void manualSosIsNeverWithheldByTheSwitches()
    {
        // Both switches are off, the strictest setting there is, and the manual alert below must
        // still be accepted.
        awaitTask(b.p.database->set(DocumentPath::parse(QLatin1String(localSafetyAdminSettingsPath)),
                                    {{QStringLiteral("enabled"), false}, {QStringLiteral("autoDetectionEnabled"), false}}));
        maraWithBen();
        QCOMPARE(b.refusal(QStringLiteral("triggerSafetyAlert"), manualAlert()), BackendCode::Ok);
    }

    void savedLegalAddressesReachTheRiders()
    {
        // One address is filled and one left empty, so that both outcomes show in a single status.
        awaitTask(b.p.database->set(DocumentPath::parse(QLatin1String(localSafetyAdminSettingsPath)),
                                    {{QStringLiteral("enabled"), true},
                                     {QStringLiteral("autoDetectionEnabled"), false},
                                     {QStringLiteral("privacyUrl"), QStringLiteral("https://legal.example/privacy")},
                                     {QStringLiteral("termsUrl"), QString()}}));
        b.rider(QStringLiteral("mara@example.com"));
        const QVariantMap status = b.call(QStringLiteral("getSafetyStatus"));
        QCOMPARE(status.value(QStringLiteral("privacyUrl")), QVariant(QStringLiteral("https://legal.example/privacy")));
        // An address left empty gives none on a machine without its own.
        QVERIFY(!status.contains(QStringLiteral("termsUrl")));
    }

    void theServerTimesTheDispatchAndARetryGetsTheSameIncident()
    {
        maraWithBen();
        QVariantMap request = manualAlert();
        // The phone had counted 20 of the 60 seconds before the server heard of the alert, so 40
        // remain: dispatchAt is now + 40'000. The two hours until endsAt run from the server's now
        // in full, without taking the 20 seconds off.
        request.insert(QStringLiteral("localElapsedMs"), qint64(20'000));
        const qint64 now = b.p.clock->nowMs();
        const QVariantMap first = b.call(QStringLiteral("triggerSafetyAlert"), request);
        QCOMPARE(first.value(QStringLiteral("serverNow")).toLongLong(), now);
        QCOMPARE(first.value(QStringLiteral("dispatchAt")).toLongLong(), now + 40'000);
        QCOMPARE(first.value(QStringLiteral("endsAt")).toLongLong(), now + 7'200'000);
        const QString id = first.value(QStringLiteral("incidentId")).toString();
        // Ten to forty letters and digits. The made-up ids in later tests keep to this form where
        // they should pass for real ones.
        QVERIFY(QRegularExpression(QStringLiteral("^[A-Za-z0-9]{10,40}$")).match(id).hasMatch());
        // The retry comes 5 seconds later with the same elapsed time. Reckoned anew it would
        // dispatch at now + 45'000, so the check below proves that the first alert's time holds
        // and a retry does not delay the help.
        b.p.clock->advance(5'000);
        QCOMPARE(b.call(QStringLiteral("triggerSafetyAlert"), request).value(QStringLiteral("incidentId")).toString(), id);
        const QVariantMap incident = b.call(QStringLiteral("getSafetyStatus")).value(QStringLiteral("incident")).toMap();
        QCOMPARE(incident.value(QStringLiteral("id")).toString(), id);
        QCOMPARE(incident.value(QStringLiteral("dispatchAt")).toLongLong(), now + 40'000);
    }

    void aRelayedAlertIsTheCallersOwn()
    {
        maraWithBen();
        QVariantMap request = manualAlert();
        request.insert(QStringLiteral("source"), QStringLiteral("relay"));
        // The request names Ben as owner while Mara is signed in. The alert must end up in her
        // status: the caller decides whose it is, not the field.
        request.insert(QStringLiteral("ownerUid"), ben);
        const QString id = b.call(QStringLiteral("triggerSafetyAlert"), request).value(QStringLiteral("incidentId")).toString();
        QVERIFY(!id.isEmpty());
        QCOMPARE(b.call(QStringLiteral("getSafetyStatus")).value(QStringLiteral("incident")).toMap().value(QStringLiteral("id")).toString(), id);
        // A source that is not known is refused and not treated like a missing one.
        request.insert(QStringLiteral("source"), QStringLiteral("somewhere"));
        QCOMPARE(b.refusal(QStringLiteral("triggerSafetyAlert"), request), BackendCode::InvalidArgument);
    }

    void onlyTheOwnerUpdatesOrStopsAnIncident()
    {
        maraWithBen();
        const QString id = b.call(QStringLiteral("triggerSafetyAlert"), manualAlert()).value(QStringLiteral("incidentId")).toString();
        b.signIn(contactEmail);
        QVariantMap update = incidentRequest(id);
        update.insert(QStringLiteral("location"), QVariantMap{{QStringLiteral("latitude"), 1.0}, {QStringLiteral("longitude"), 2.0}});
        // For Ben, a confirmed contact, the incident is not there to change. The same request
        // succeeds as soon as Mara sends it.
        QCOMPARE(b.refusal(QStringLiteral("updateSafetyLocation"), update), BackendCode::NotFound);
        QCOMPARE(b.refusal(QStringLiteral("stopSafetyAlert"), incidentRequest(id)), BackendCode::NotFound);
        b.signIn(QStringLiteral("mara@example.com"));
        QCOMPARE(b.call(QStringLiteral("updateSafetyLocation"), update).value(QStringLiteral("active")), QVariant(true));
        // Latitudes end at 90 degrees, so 91 is refused although the alert is running and the
        // caller owns it.
        update.insert(QStringLiteral("location"), QVariantMap{{QStringLiteral("latitude"), 91.0}, {QStringLiteral("longitude"), 2.0}});
        QCOMPARE(b.refusal(QStringLiteral("updateSafetyLocation"), update), BackendCode::InvalidArgument);
        // An empty id is an error in the request, unlike the id of somebody else's alert above.
        QCOMPARE(b.refusal(QStringLiteral("stopSafetyAlert"), incidentRequest(QString())), BackendCode::InvalidArgument);
        b.call(QStringLiteral("stopSafetyAlert"), incidentRequest(id));
        QVERIFY(!b.call(QStringLiteral("getSafetyStatus")).contains(QStringLiteral("incident")));
        update.insert(QStringLiteral("location"), QVariantMap{{QStringLiteral("latitude"), 1.0}, {QStringLiteral("longitude"), 2.0}});
        // An update after the end is no error. The answer active = false lets a phone that is
        // still sending learn that the alert is over.
        QCOMPARE(b.call(QStringLiteral("updateSafetyLocation"), update).value(QStringLiteral("active")), QVariant(false));
    }

    void onlyConfirmedContactsReadAnIncidentAndSeeNoPositionBeforeTheDispatch()
    {
        const QString stranger = QStringLiteral("eve@example.com");
        // The stranger is created before maraWithBen(), which has to leave Mara signed in for the
        // trigger.
        b.rider(stranger);
        maraWithBen();
        const QString id = b.call(QStringLiteral("triggerSafetyAlert"), manualAlert()).value(QStringLiteral("incidentId")).toString();

        b.signIn(stranger);
        QCOMPARE(b.refusal(QStringLiteral("getReceivedSafetyAlert"), incidentRequest(id)), BackendCode::PermissionDenied);
        QCOMPARE(b.refusal(QStringLiteral("acknowledgeSafetyAlert"), incidentRequest(id)), BackendCode::PermissionDenied);

        b.signIn(contactEmail);
        // During the countdown a contact learns whose alert it is, but the position is missing
        // from the answer and not just marked as hidden.
        QVariantMap seen = b.call(QStringLiteral("getReceivedSafetyAlert"), incidentRequest(id));
        QCOMPARE(seen.value(QStringLiteral("displayName")), QVariant(QStringLiteral("Mara Lindqvist")));
        QCOMPARE(seen.value(QStringLiteral("pending")), QVariant(true));
        QVERIFY(!seen.contains(QStringLiteral("location")));

        // Exactly the length of the countdown, so the alert counts as dispatched from this moment
        // and the position appears.
        b.p.clock->advance(60'000);
        seen = b.call(QStringLiteral("getReceivedSafetyAlert"), incidentRequest(id));
        QCOMPARE(seen.value(QStringLiteral("pending")), QVariant(false));
        QCOMPARE(seen.value(QStringLiteral("location")).toMap().value(QStringLiteral("latitude")).toDouble(), 48.2);

        // Acknowledging as Ben adds him to the caretakers, which both he and Mara see afterwards.
        b.call(QStringLiteral("acknowledgeSafetyAlert"), incidentRequest(id));
        seen = b.call(QStringLiteral("getReceivedSafetyAlert"), incidentRequest(id));
        QCOMPARE(seen.value(QStringLiteral("iAmCaring")), QVariant(true));
        QCOMPARE(seen.value(QStringLiteral("caretakers")).toList().size(), 1);

        b.signIn(QStringLiteral("mara@example.com"));
        const QVariantMap incident = b.call(QStringLiteral("getSafetyStatus")).value(QStringLiteral("incident")).toMap();
        // Ben's app fetched the position, but never said he had it before his eyes.
        QCOMPARE(incident.value(QStringLiteral("viewerOpenedAt")).toLongLong(), 0);
        // Shows that the mail to Ben was handed over at the dispatch.
        QCOMPARE(incident.value(QStringLiteral("deliveryState")), QVariant(QStringLiteral("ACCEPTED_BY_MAIL_PROVIDER")));
        QCOMPARE(incident.value(QStringLiteral("caretakers")).toList().size(), 1);
    }

    // Mara's hub says a contact opened her position only once a contact's app showed it to them: a
    // poll that was not looked at, a look before the position is shared, a look by somebody who is
    // not her contact, or a flag that is not a real boolean leave the mark off.
    void theOpenedMarkIsAContactLookingAtThePosition_data()
    {
        QTest::addColumn<QString>("asker");
        QTest::addColumn<QVariant>("onScreen");
        // Milliseconds from the trigger to the look: 60'000 is the moment of dispatch, 5'000 lies
        // in the countdown, when no position is shared.
        QTest::addColumn<qint64>("sinceTrigger");
        QTest::addColumn<bool>("marked");
        QTest::newRow("Ben looks at the shared position") << contactEmail << QVariant(true) << qint64(60'000) << true;
        // An invalid QVariant means that the poll leaves the flag out, which is a different case
        // from the explicit false in the next row.
        QTest::newRow("Ben's app polls unseen") << contactEmail << QVariant() << qint64(60'000) << false;
        QTest::newRow("Ben's app says it is hidden") << contactEmail << QVariant(false) << qint64(60'000) << false;
        QTest::newRow("Ben looks during the countdown") << contactEmail << QVariant(true) << qint64(5'000) << false;
        QTest::newRow("a number is not a look") << contactEmail << QVariant(1) << qint64(60'000) << false;
        QTest::newRow("a text is not a look") << contactEmail << QVariant(QStringLiteral("true")) << qint64(60'000) << false;
        QTest::newRow("a stranger claims to look") << QStringLiteral("eve@example.com") << QVariant(true) << qint64(60'000) << false;
    }

    void theOpenedMarkIsAContactLookingAtThePosition()
    {
        QFETCH(QString, asker);
        QFETCH(QVariant, onScreen);
        QFETCH(qint64, sinceTrigger);
        QFETCH(bool, marked);
        b.rider(QStringLiteral("eve@example.com"));
        maraWithBen();
        const QString id = b.call(QStringLiteral("triggerSafetyAlert"), manualAlert()).value(QStringLiteral("incidentId")).toString();
        b.p.clock->advance(sinceTrigger);

        b.signIn(asker);
        QVariantMap poll = incidentRequest(id);
        // Leaves the field out of the request for the row without a value, rather than sending an
        // empty one.
        if (onScreen.isValid())
            poll.insert(QStringLiteral("onScreen"), onScreen);
        // A contact's poll has to be answered even when its flag is a number or a text: a wrong
        // kind of flag only fails to set the mark, it does not cost the contact the alert.
        if (asker == contactEmail)
            b.call(QStringLiteral("getReceivedSafetyAlert"), poll);
        else
            QCOMPARE(b.refusal(QStringLiteral("getReceivedSafetyAlert"), poll), BackendCode::PermissionDenied);

        b.signIn(QStringLiteral("mara@example.com"));
        const QVariantMap incident = b.call(QStringLiteral("getSafetyStatus")).value(QStringLiteral("incident")).toMap();
        // Without this check a missing incident would read as viewerOpenedAt 0, and the rows that
        // expect no mark would pass for the wrong reason.
        QVERIFY(!incident.isEmpty());
        QCOMPARE(incident.value(QStringLiteral("viewerOpenedAt")).toLongLong() > 0, marked);
    }

    // The mail's link opened before Mara's phone shared a position shows none: her hub must not say
    // a contact opened it. Once the link shows her position, it does.
    void theMailLinkMarksTheAlertOpenedOnlyWithAPosition()
    {
        maraWithBen();
        // An alert from a phone that has no position yet. It is still accepted and dispatched.
        QVariantMap noFix = manualAlert();
        noFix.remove(QStringLiteral("location"));
        const QString id = b.call(QStringLiteral("triggerSafetyAlert"), noFix).value(QStringLiteral("incidentId")).toString();
        // The mail with the alert's link is looked for only after the countdown has run out.
        b.p.clock->advance(60'000);
        const QUrl link = b.lastLink(localAlertLinkPrefix);
        // Asks as Mara, who stays signed in throughout; opening the link needs no sign-in by Ben.
        // An alert that nobody opened gives 0.
        const auto openedAt = [this] {
            return b.call(QStringLiteral("getSafetyStatus")).value(QStringLiteral("incident")).toMap().value(
                QStringLiteral("viewerOpenedAt")).toLongLong();
        };

        QVERIFY2(b.open(link).contains(QStringLiteral("no position")), qPrintable(b.open(link)));
        QCOMPARE(openedAt(), 0);

        QVariantMap update = incidentRequest(id);
        // The position arrives after the dispatch, and the link from the same mail must show it
        // from then on.
        update.insert(QStringLiteral("location"), manualAlert().value(QStringLiteral("location")));
        QCOMPARE(b.call(QStringLiteral("updateSafetyLocation"), update).value(QStringLiteral("active")), QVariant(true));
        // Moves on by a second so that the mark can be matched to the moment of opening. At the
        // old time it could not be told from one made when the position arrived.
        b.p.clock->advance(1'000);
        QVERIFY2(b.open(link).contains(QStringLiteral("48.200000")), qPrintable(b.open(link)));
        QCOMPARE(openedAt(), b.p.clock->nowMs());
    }

    // A contact's device asks whether the alert behind a kept notification is over. Asking is not
    // looking: Mara is not told that a contact opened her position.
    void aKeptAlertLearnsWhetherItEndedWithoutOpeningIt_data()
    {
        // How the alert ends before Ben asks; the empty text leaves it running.
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("ended");
        QTest::newRow("running, position shared") << QString() << false;
        QTest::newRow("called off by Mara") << QStringLiteral("stop") << true;
        QTest::newRow("two hours over") << QStringLiteral("expire") << true;
        // With the incident's document deleted, Ben still gets a proper answer instead of a
        // refusal, so what entitles him to ask cannot be read from that document.
        QTest::newRow("erased with Mara's account") << QStringLiteral("erase") << true;
    }

    void aKeptAlertLearnsWhetherItEndedWithoutOpeningIt()
    {
        QFETCH(QString, end);
        QFETCH(bool, ended);
        maraWithBen();
        QString id = b.call(QStringLiteral("triggerSafetyAlert"), manualAlert()).value(QStringLiteral("incidentId")).toString();
        // The countdown runs out first in every row, so the alert has reached Ben before it ends.
        b.p.clock->advance(60'000);
        // The expired row adds two hours to the minute already gone, which puts it past the end.
        // The erased row removes the document alone and calls no function for it.
        if (end == QLatin1String("stop"))
            b.call(QStringLiteral("stopSafetyAlert"), incidentRequest(id));
        else if (end == QLatin1String("expire"))
            b.p.clock->advance(7'200'000);
        else if (end == QLatin1String("erase"))
            awaitTask(b.p.database->deleteDocument(DocumentPath(QStringLiteral("safetyIncidents"), id)));

        b.signIn(contactEmail);
        const QVariantMap answer = b.call(QStringLiteral("getReceivedSafetyAlertEnded"), incidentRequest(id));
        // Compares the whole answer, so a name or position added to it would fail here. The extra
        // brackets keep the commas of the braces from splitting the macro's arguments.
        QCOMPARE(answer, (QVariantMap{{QStringLiteral("ended"), ended}}));

        // An alert that has ended is gone from Mara's status, so there is no mark left to look at.
        if (ended)
            return;
        b.signIn(QStringLiteral("mara@example.com"));
        const QVariantMap incident = b.call(QStringLiteral("getSafetyStatus")).value(QStringLiteral("incident")).toMap();
        QVERIFY(!incident.isEmpty());
        QCOMPARE(incident.value(QStringLiteral("viewerOpenedAt")).toLongLong(), 0);
    }

    void whetherAnAlertEndedIsTheContactsAlone()
    {
        const QString stranger = QStringLiteral("eve@example.com");
        b.rider(stranger);
        maraWithBen();
        const QString id = b.call(QStringLiteral("triggerSafetyAlert"), manualAlert()).value(QStringLiteral("incidentId")).toString();
        // Mara is still signed in: even the owner is refused, because the question belongs to
        // those who were alerted.
        QCOMPARE(b.refusal(QStringLiteral("getReceivedSafetyAlertEnded"), incidentRequest(id)), BackendCode::PermissionDenied);
        b.signIn(stranger);
        QCOMPARE(b.refusal(QStringLiteral("getReceivedSafetyAlertEnded"), incidentRequest(id)), BackendCode::PermissionDenied);
        // An id shaped like a path gets the same refusal as a real one here, not the
        // InvalidArgument that would set it apart.
        QCOMPARE(b.refusal(QStringLiteral("getReceivedSafetyAlertEnded"), incidentRequest(QStringLiteral("../users"))),
                 BackendCode::PermissionDenied);
    }

    // Asking whether an alert ended tells nobody which ids are incidents: a stranger, and a contact
    // about an alert that never reached them, get one refusal for a real incident, an erased one and
    // an id that never was one.
    void whetherAnIdIsAnIncidentStaysHidden()
    {
        const QString stranger = QStringLiteral("eve@example.com");
        b.rider(stranger);
        maraWithBen();
        const QString running =
            b.call(QStringLiteral("triggerSafetyAlert"), manualAlert()).value(QStringLiteral("incidentId")).toString();
        // Lets the alert reach Ben before it is stopped. An alert called off during the countdown
        // would be a different case.
        b.p.clock->advance(60'000);
        // The first alert has to end before the next trigger, which would otherwise return the
        // running one's id again.
        b.call(QStringLiteral("stopSafetyAlert"), incidentRequest(running));
        const QString erased =
            b.call(QStringLiteral("triggerSafetyAlert"), manualAlert()).value(QStringLiteral("incidentId")).toString();
        b.p.clock->advance(60'000);
        b.call(QStringLiteral("stopSafetyAlert"), incidentRequest(erased));
        awaitTask(b.p.database->deleteDocument(DocumentPath(QStringLiteral("safetyIncidents"), erased)));

        // Puts code and message into one text, since a different wording would give an incident
        // away just as a different code would. A call that is not refused gives "answered", which
        // matches no refusal.
        const auto refusalOf = [this](const QString &id) {
            try {
                awaitTask(b.p.functions->call(QStringLiteral("getReceivedSafetyAlertEnded"), incidentRequest(id)));
            } catch (const BackendError &error) {
                return QStringLiteral("%1 %2").arg(error.code()).arg(error.message());
            }
            return QStringLiteral("answered");
        };
        // In this order: an alert that took place and was stopped, one whose document is gone, and
        // an id of the right form that never was one.
        const QStringList ids{running, erased, QStringLiteral("Unknown0123456789abc")};
        b.signIn(stranger);
        const QString strangers = refusalOf(ids.first());
        // Fixes the code once. The other refusals are then compared with this text in full.
        QVERIFY2(strangers.startsWith(QString::number(int(BackendCode::PermissionDenied))), qPrintable(strangers));
        for (const QString &id : ids)
            QCOMPARE(refusalOf(id), strangers);
        b.signIn(contactEmail);
        // Being somebody's contact does not help with an id that never reached him: Ben reads the
        // very words the stranger got.
        QCOMPARE(refusalOf(QStringLiteral("Unknown0123456789abc")), strangers);
        // For the erased alert that did reach him, Ben gets an answer where the stranger was
        // refused.
        QCOMPARE(b.call(QStringLiteral("getReceivedSafetyAlertEnded"), incidentRequest(erased)),
                 (QVariantMap{{QStringLiteral("ended"), true}}));
    }

    // A stranger's refusal for a real incident and for an id that names none takes the same path:
    // the same reads in the same order, not a shortcut for the made-up id that its speed would tell.
    void aRefusalReadsAlikeForARealAndAMadeUpIncident_data()
    {
        QTest::addColumn<QString>("function");
        QTest::newRow("whether it ended") << QStringLiteral("getReceivedSafetyAlertEnded");
        QTest::newRow("the alert") << QStringLiteral("getReceivedSafetyAlert");
        QTest::newRow("I'm on it") << QStringLiteral("acknowledgeSafetyAlert");
    }

    void aRefusalReadsAlikeForARealAndAMadeUpIncident()
    {
        QFETCH(QString, function);
        // A plain pointer for reading the trace. traceOwner owns the object and keeps it beyond
        // this test function.
        ReadTrace *trace = nullptr;
        // The former backend has to go before the new trace is set: resetting traceOwner below
        // destroys the trace of the previous row, which that backend was using.
        b = LocalSafetyBackend();
        // Gives the backend the tracing store in place of its usual one. It receives a reference
        // only, so the store's life stays in the hands of traceOwner.
        b.setUp(true, [this, &trace](TestPlatform &platform) -> DocumentDatabase & {
            trace = new ReadTrace(*platform.clock);
            traceOwner.reset(trace);
            return *trace;
        });
        const QString stranger = QStringLiteral("eve@example.com");
        b.rider(stranger);
        maraWithBen();
        const QString real =
            b.call(QStringLiteral("triggerSafetyAlert"), manualAlert()).value(QStringLiteral("incidentId")).toString();
        b.signIn(stranger);

        const auto refusal = [&](const QString &id) {
            // Drops the reads of the setup and of the previous refusal, so the list holds those of
            // this one call.
            trace->reads.clear();
            QString answer = QStringLiteral("answered");
            try {
                awaitTask(b.p.functions->call(function, incidentRequest(id)));
            } catch (const BackendError &error) {
                answer = QStringLiteral("%1 %2").arg(error.code()).arg(error.message());
            }
            return QPair<QString, QStringList>(answer, trace->reads);
        };
        const QPair<QString, QStringList> forReal = refusal(real);
        QVERIFY2(forReal.first.startsWith(QString::number(int(BackendCode::PermissionDenied))), qPrintable(forReal.first));
        // Two empty lists would be equal as well, so the comparison below means something only if
        // the refusal did read.
        QVERIFY(!forReal.second.isEmpty());
        // The first id has the form of a real one, the second is too short for it. Even the
        // malformed one must take the whole path.
        for (const QString &madeUp : {QStringLiteral("Unknown0123456789abc"), QStringLiteral("x")}) {
            const QPair<QString, QStringList> forMadeUp = refusal(madeUp);
            QCOMPARE(forMadeUp.first, forReal.first);
            // Compares the lists entry by entry, so a read left out, added or moved to another
            // place fails.
            QCOMPARE(forMadeUp.second, forReal.second);
        }
    }

    void anUnverifiedAccountWithTheContactsAddressReadsNothing()
    {
        maraWithBen();
        const QString id = b.call(QStringLiteral("triggerSafetyAlert"), manualAlert()).value(QStringLiteral("incidentId")).toString();
        b.signIn(contactEmail);
        // Takes the verification away while Ben is signed in; the reload brings the change to his
        // session. His address still matches Mara's contact, so the missing verification alone
        // must lead to the refusal.
        b.p.auth->markEmailVerified(ben, false);
        awaitTask(b.p.auth->reload());
        QCOMPARE(b.refusal(QStringLiteral("getReceivedSafetyAlert"), incidentRequest(id)), BackendCode::PermissionDenied);
    }

    void theContactsAreAlertedAtTheDispatchTime()
    {
        maraWithBen();
        // The preference is saved for the caller, hence once as Mara and once as Ben, before Mara
        // signs in again to trigger.
        b.call(QStringLiteral("saveEmergencyAlertPreference"), {{QStringLiteral("enabled"), true}});
        b.signIn(contactEmail);
        b.call(QStringLiteral("saveEmergencyAlertPreference"), {{QStringLiteral("enabled"), true}});
        b.signIn(QStringLiteral("mara@example.com"));
        const QVariantMap answer = b.call(QStringLiteral("triggerSafetyAlert"), manualAlert());
        const QString id = answer.value(QStringLiteral("incidentId")).toString();
        // The trigger itself already sends one push, the countdown to Ben. The alert proper
        // follows at the dispatch.
        QCOMPARE(b.pushes->size(), 1);
        QCOMPARE(b.pushes->first().recipientUid, ben);
        QCOMPARE(b.pushes->first().payload.value(QStringLiteral("type")), QVariant(QStringLiteral("safety_countdown")));
        // The push carries the time as text, so the number from the answer is turned into text for
        // the comparison.
        QCOMPARE(b.pushes->first().payload.value(QStringLiteral("dispatchAt")),
                 QVariant(QString::number(answer.value(QStringLiteral("dispatchAt")).toLongLong())));

        // One millisecond before the end of the countdown nothing more may have been sent; the
        // next millisecond brings the alert.
        b.p.clock->advance(59'999);
        QCOMPARE(b.pushes->size(), 1);
        b.p.clock->advance(1);
        QCOMPARE(b.pushes->size(), 2);
        QCOMPARE(b.pushes->last().payload.value(QStringLiteral("type")), QVariant(QStringLiteral("safety_alert")));
        QCOMPARE(b.pushes->last().payload.value(QStringLiteral("incidentId")), QVariant(id));
        const QUrl location = b.lastLink(localAlertLinkPrefix);
        QVERIFY(b.open(location).contains(QStringLiteral("48.200000")));

        // Stopping after the dispatch tells Ben with a push of its own, and the link he already
        // has turns from the position to the end.
        b.call(QStringLiteral("stopSafetyAlert"), incidentRequest(id));
        QCOMPARE(b.pushes->last().payload.value(QStringLiteral("type")), QVariant(QStringLiteral("safety_cancelled")));
        QVERIFY(b.open(location).contains(QStringLiteral("ended")));
        b.signIn(contactEmail);
        // A contact who was entitled to the alert gets NotFound once it is over, where a stranger
        // gets PermissionDenied.
        QCOMPARE(b.refusal(QStringLiteral("getReceivedSafetyAlert"), incidentRequest(id)), BackendCode::NotFound);
    }

    // What the terminal says for a mail's link reads in the device's language, as the app does; the
    // mails' own link lines stay as they are for scripts/open-link.
    void linkRepliesSpeakTheDevicesLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("confirmed");
        QTest::addColumn<QString>("position");
        QTest::addColumn<QString>("ended");

        // Only the sentences change with the language. The coordinates keep the decimal point in
        // German too.
        QTest::newRow("German device") << "de" << "ben@example.com ist jetzt ein bestätigter Notfallkontakt."
                                       << "letzte Position 48.200000, 16.370000 (±8 m)." << "Dieser Alarm ist beendet.";
        QTest::newRow("English device") << "en" << "ben@example.com is now a confirmed emergency contact."
                                        << "latest position 48.200000, 16.370000 (±8 m)." << "this alert has ended.";
    }

    void linkRepliesSpeakTheDevicesLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, confirmed);
        QFETCH(QString, position);
        QFETCH(QString, ended);
        // Set before the first link is opened, so that all three replies are made in the row's
        // language.
        b.p.setLanguage(language);
        // Ben gets no account in this test. Opening the mail's link is enough to make his address
        // a confirmed contact, and the alert below is accepted with it.
        mara = b.rider(QStringLiteral("mara@example.com"));
        b.call(QStringLiteral("saveSafetyPass"),
               {{QStringLiteral("firstName"), QStringLiteral("Mara")}, {QStringLiteral("lastName"), QStringLiteral("L")}});
        b.call(QStringLiteral("inviteSafetyContact"), {{QStringLiteral("email"), contactEmail}});
        // The line that carries the link must be the same in both languages, or lastLink() would
        // not find it.
        QVERIFY(b.mails->last().contains(localContactLinkPrefix));
        const QString reply = b.open(b.lastLink(localContactLinkPrefix));
        // Only the end is compared; what the reply puts before the sentence is left open.
        QVERIFY2(reply.endsWith(confirmed), qPrintable(reply));
        b.call(QStringLiteral("saveSafetyPreferences"), {{QStringLiteral("autoOptIn"), false},
                                                         {QStringLiteral("fallDetectionOptIn"), true},
                                                         {QStringLiteral("consentVersion"), QStringLiteral("safety-de-v2")}});

        const QString id = b.call(QStringLiteral("triggerSafetyAlert"), manualAlert()).value(QStringLiteral("incidentId")).toString();
        // Runs out the countdown, after which the alert's link shows the position.
        b.p.clock->advance(60'000);
        const QUrl location = b.lastLink(localAlertLinkPrefix);
        QVERIFY2(b.open(location).endsWith(position), qPrintable(b.open(location)));
        b.call(QStringLiteral("stopSafetyAlert"), incidentRequest(id));
        // The same link as before, now opened after the stop.
        QVERIFY2(b.open(location).endsWith(ended), qPrintable(b.open(location)));
    }

    void anIncidentEndsAfterTwoHours()
    {
        maraWithBen();
        const QString id = b.call(QStringLiteral("triggerSafetyAlert"), manualAlert()).value(QStringLiteral("incidentId")).toString();
        // Exactly the two hours counted from the trigger: the alert is already over at the moment
        // of endsAt, not just after it.
        b.p.clock->advance(7'200'000);
        QVERIFY(!b.call(QStringLiteral("getSafetyStatus")).contains(QStringLiteral("incident")));
        QVariantMap update = incidentRequest(id);
        update.insert(QStringLiteral("location"), QVariantMap{{QStringLiteral("latitude"), 1.0}, {QStringLiteral("longitude"), 2.0}});
        // An alert that ran out answers a late position the way a stopped one does.
        QCOMPARE(b.call(QStringLiteral("updateSafetyLocation"), update).value(QStringLiteral("active")), QVariant(false));
    }

    void aGuardianMustApproveBeforeTheNameIsSaved()
    {
        const QString uid = b.rider(QStringLiteral("kid@example.com"));
        // The age mode is written directly into the user's document. It alone makes the status ask
        // for a guardian.
        awaitTask(b.p.database->set(DocumentPath(QStringLiteral("users"), uid), {{QStringLiteral("ageMode"), QStringLiteral("kids")}}));
        QVariantMap status = b.call(QStringLiteral("getSafetyStatus"));
        QCOMPARE(status.value(QStringLiteral("guardianRequired")), QVariant(true));
        QCOMPARE(status.value(QStringLiteral("guardianApproved")), QVariant(false));
        const QVariantMap name{{QStringLiteral("firstName"), QStringLiteral("Kim")}, {QStringLiteral("lastName"), QStringLiteral("K")}};
        // The name itself is valid, as its acceptance at the end shows, so the refusal is due to
        // the missing approval.
        QCOMPARE(b.refusal(QStringLiteral("saveSafetyPass"), name), BackendCode::FailedPrecondition);
        b.call(QStringLiteral("inviteSafetyGuardian"), {{QStringLiteral("email"), QStringLiteral("parent@example.com")}});
        // Opening the link from the guardian's mail is the approval. The child stays signed in and
        // only sees the result in the status.
        QVERIFY(b.open(b.lastLink(localGuardianLinkPrefix)).contains(QStringLiteral("recorded")));
        QCOMPARE(b.call(QStringLiteral("getSafetyStatus")).value(QStringLiteral("guardianApproved")), QVariant(true));
        b.call(QStringLiteral("saveSafetyPass"), name);
    }

    void ridesStartAndFinishForTheCaller()
    {
        b.rider(QStringLiteral("mara@example.com"));
        // A ride needs the name in the pass first, even when it is started by hand.
        QCOMPARE(b.refusal(QStringLiteral("startSafetyRide"), {{QStringLiteral("automatic"), false}}), BackendCode::FailedPrecondition);
        b.call(QStringLiteral("saveSafetyPass"),
               {{QStringLiteral("firstName"), QStringLiteral("Mara")}, {QStringLiteral("lastName"), QStringLiteral("L")}});
        // The name is enough for a manual ride: this rider has neither a contact nor a saved
        // consent.
        QVERIFY(!b.call(QStringLiteral("startSafetyRide"), {{QStringLiteral("automatic"), false}}).value(QStringLiteral("rideId")).toString().isEmpty());
        // The automatic start is refused at this point, with no opt-in saved and the manual ride
        // not yet finished.
        QCOMPARE(b.refusal(QStringLiteral("startSafetyRide"), {{QStringLiteral("automatic"), true}}), BackendCode::FailedPrecondition);
        // The request carries a summary but no ride id, so the ride to finish is found through the
        // caller.
        b.call(QStringLiteral("finishSafetyRide"), {{QStringLiteral("summary"), QVariantMap{{QStringLiteral("movingSeconds"), 600.0}}}});
    }
};

QUILLMERE_TEST_GUILESS_MAIN(LocalSafetyFunctionsTest)
#include "tst_local_safety_functions.moc"
