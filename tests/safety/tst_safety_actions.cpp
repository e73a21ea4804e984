/*
 * Runs the safety card's actions against a local backend and a clock that the tests move by hand.
 * MonitorFixture holds the status the backend serves, the answers to its functions and a record of
 * the calls; SafetyViewModel loads that status, SafetyActions acts on it, and HubIncident and
 * SafetyStatusPoller follow both the model and the phone's own monitor. A test therefore sets
 * status and answers first, then loads the model, acts, moves the clock, and checks the monitor,
 * the model and the recorded calls.
 */
#include "MonitorFixture.h"
#include "TestRunner.h"

#include "HubIncident.h"
#include "SafetyActions.h"
#include "SafetyStatusPoller.h"

#include "SafetyViewModel.h"

#include <QSignalSpy>
#include <memory>
#include <QTest>

class SafetyActionsTest : public QObject
{
    Q_OBJECT

private:
    // Shared by the tests, but init() and cleanup() run around each test and each data row, so
    // status, answers and calls do not carry over.
    MonitorFixture f;

    // Needs at least one recorded call of that name, since last() must not be used on an empty
    // list.
    QVariantMap lastRequest(const QString &name) const { return f.callsTo(name).last().data; }

    // The hub's model with the served status loaded, and the card's actions on it.
    struct Card
    {
        // Declared before the actions, so it is destroyed after them: they were given its address.
        SafetyViewModel vm;
        SafetyActions actions;
    };

    // The card lives on the heap, so the address passed to setVm stays the same when the pointer
    // is returned. The status is read here, so f.status has to be filled in before this call.
    std::unique_ptr<Card> loadedCard()
    {
        auto card = std::make_unique<Card>();
        awaitTask(card->vm.refreshNow());
        card->actions.setVm(&card->vm);
        return card;
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        // Saving the preferences also changes the served status, so a status fetched afterwards
        // shows the consent.
        f.answer(QStringLiteral("saveSafetyPreferences"), [this](const QVariantMap &) {
            f.status.insert(QStringLiteral("consentAccepted"), true);
            return QVariant(QVariantMap());
        });
        // This answer carries no incidentId; tests that need one set their own answer.
        f.answer(QStringLiteral("triggerSafetyAlert"), [](const QVariantMap &) { return QVariant(QVariantMap()); });
    }

    void cleanup() { f.tearDown(); }

    void theHubFollowsAnAlertOfThisPhoneBeforeItsStatusShowsIt()
    {
        f.status.insert(QStringLiteral("consentAccepted"), true);
        // The server refuses the alert, so the served status does not come to show it. The poller
        // can learn of it only from the phone.
        f.refuse(QStringLiteral("triggerSafetyAlert"), BackendCode::Unavailable);
        SafetyViewModel vm;
        SafetyStatusPoller poller;
        poller.setVm(&vm);
        poller.setActive(true);
        f.p.clock->advance(12'000);
        const auto fetches = [this] { return f.callsTo(QStringLiteral("getSafetyStatus")).size(); };
        // Without an incident or an alert the hub only waits.
        const qsizetype idle = fetches();
        QCOMPARE(idle, 1);

        // (The monitor asks the status once itself, for the server's clock.)
        f.begin(RideSafetyMonitor::Mode::alert);
        // Read after begin(), so that the monitor's own request is not counted among the poller's.
        const qsizetype alerting = fetches();
        // The alert begins at 12 s and this moves the clock to 22 s, so the rounds at 15 s and 20
        // s fall in between.
        f.p.clock->advance(10'000);
        QCOMPARE(fetches(), alerting + 2);

        // The countdown ends at 72 s: the rider reads what became of the alert at once, not at the
        // next round (75 s).
        f.p.clock->advance(48'500);
        // The clock is at 70.5 s, past the round at 70 s. The next step ends at 72.5 s, before the
        // round at 75 s, so the one extra fetch must come from the end of the countdown.
        const qsizetype beforeTheEnd = fetches();
        f.p.clock->advance(2'000);
        QVERIFY(!f.monitor().countdownEndsAt().isValid());
        QCOMPARE(fetches(), beforeTheEnd + 1);
    }

    void withoutConsentTheCardAsksFirst()
    {
        const std::unique_ptr<Card> card = loadedCard();
        SafetyActions &actions = card->actions;
        QVERIFY(!actions.startSos());
        // Moving the clock by zero lets no time pass: the checks hold for the present moment, not
        // for a later round.
        f.p.clock->advance(0);
        QVERIFY(!f.monitor().hasAlert());
        QVERIFY(f.callsTo(QStringLiteral("triggerSafetyAlert")).isEmpty());
    }

    void withConsentOnRecordTheAlertStartsAtOnce()
    {
        f.status.insert(QStringLiteral("consentAccepted"), true);
        const std::unique_ptr<Card> card = loadedCard();
        SafetyActions &actions = card->actions;
        QVERIFY(actions.startSos());
        f.p.clock->advance(0);
        QVERIFY(f.monitor().hasAlert());
        QVERIFY(!f.monitor().countdownIsFall());
    }

    void consentIsRecordedWithTheRidersSettingBeforeTheAlertStarts_data()
    {
        QTest::addColumn<QVariant>("autoOptIn");
        QTest::addColumn<bool>("sent");
        // Giving consent must not switch the setting on. Only a real true is sent as true; the
        // number 1, which converts to true, must be sent as false.
        QTest::newRow("true stays true") << QVariant(true) << true;
        QTest::newRow("false") << QVariant(false) << false;
        QTest::newRow("missing") << QVariant() << false;
        QTest::newRow("not a flag") << QVariant(1) << false;
    }

    void consentIsRecordedWithTheRidersSettingBeforeTheAlertStarts()
    {
        QFETCH(QVariant, autoOptIn);
        QFETCH(bool, sent);
        // An invalid QVariant stands for a missing key, so nothing is inserted; storing it would
        // test an empty value instead.
        if (autoOptIn.isValid())
            f.status.insert(QStringLiteral("autoOptIn"), autoOptIn);
        const std::unique_ptr<Card> card = loadedCard();
        SafetyViewModel &vm = card->vm;
        SafetyActions &actions = card->actions;
        awaitTask(actions.consentAndStart());
        f.p.clock->advance(0);
        const QVariantMap request = lastRequest(QStringLiteral("saveSafetyPreferences"));
        QCOMPARE(request.value(QStringLiteral("autoOptIn")), QVariant(sent));
        QCOMPARE(request.value(QStringLiteral("consentVersion")), QVariant(QStringLiteral("safety-de-v2")));
        QCOMPARE(vm.safety().value(QStringLiteral("consentAccepted")), QVariant(true));
        QVERIFY(f.monitor().hasAlert());
    }

    void aRefusedConsentStartsNothing()
    {
        // Replaces the answer from init(), so the consent does not reach the served status either.
        f.refuse(QStringLiteral("saveSafetyPreferences"), BackendCode::FailedPrecondition);
        const std::unique_ptr<Card> card = loadedCard();
        SafetyViewModel &vm = card->vm;
        SafetyActions &actions = card->actions;
        awaitTask(actions.consentAndStart());
        f.p.clock->advance(0);
        QVERIFY(!f.monitor().hasAlert());
        QCOMPARE(vm.message(), QStringLiteral("This action could not be completed. Please check the setup and try again."));
        QVERIFY(!vm.busy());
    }

    // "I am safe" on the countdown: the hub drops the incident the status still lists at once, and
    // keeps it dropped while a status fetched before the stop landed still lists it. Only a stop the
    // server refused brings it back, for the rider to try again; another incident always shows.
    void theHubDropsAnIncidentEndedHereUnlessTheStopFails_data()
    {
        QTest::addColumn<bool>("serverEnds");
        QTest::newRow("the server ends the alert") << true;
        QTest::newRow("the server refuses the stop") << false;
    }

    void theHubDropsAnIncidentEndedHereUnlessTheStopFails()
    {
        QFETCH(bool, serverEnds);
        const QVariantMap listed{{QStringLiteral("id"), QStringLiteral("Inc1234567")}};
        f.status.insert(QStringLiteral("consentAccepted"), true);
        // Gives the phone's alert the same id as the listed incident, so that the two can be
        // recognised as one.
        f.answer(QStringLiteral("triggerSafetyAlert"), [](const QVariantMap &) {
            return QVariant(QVariantMap{{QStringLiteral("incidentId"), QStringLiteral("Inc1234567")}});
        });
        // The server answers the stop a second later, so that the hub can be read while it is on its way.
        TestClock *clock = f.p.clock;
        f.p.functions->setHandler(QStringLiteral("stopSafetyAlert"),
                                  LocalFunctions::Handler([clock, serverEnds](QVariantMap, CallContext) -> QCoro::Task<QVariant> {
                                      // The captures belong to the handler object, not to the
                                      // coroutine, and serverEnds is read after this wait. The
                                      // handler must therefore stay in place until the stop has
                                      // been answered.
                                      co_await clock->sleep(1000);
                                      if (!serverEnds)
                                          throw BackendError(ErrorDomain::functions, BackendCode::PermissionDenied,
                                                             QStringLiteral("refused by the server"));
                                      co_return QVariant(QVariantMap());
                                  }));
        SafetyViewModel vm;
        HubIncident shown;
        shown.setVm(&vm);
        f.begin(RideSafetyMonitor::Mode::alert);
        f.status.insert(QStringLiteral("incident"), listed);
        awaitTask(vm.refreshNow());
        QCOMPARE(shown.incident(), listed);

        // Started without waiting for its end, because the ENDING state exists only until the
        // answer arrives a second later.
        TaskProbe<void> cancelled(f.monitor().cancelAlert());
        QCOMPARE(f.monitor().alertStop(), QStringLiteral("ENDING"));
        QVERIFY(shown.incident().isEmpty());
        // A status fetched while the stop is on its way still lists the incident.
        awaitTask(vm.refreshNow());
        QVERIFY(shown.incident().isEmpty());
        f.p.clock->advance(1000);
        QVERIFY(cancelled.waitDone());
        QCOMPARE(f.monitor().alertStop(), serverEnds ? QStringLiteral("ENDED") : QStringLiteral("NOT_ENDED"));
        // A status that still lists the incident: a late copy, or the truth after a refusal.
        awaitTask(vm.refreshNow());
        // The served status was not changed by the stop, so both rows fetch the same incident.
        // Only the outcome of the stop decides whether it is shown.
        QCOMPARE(shown.incident().isEmpty(), serverEnds);

        // Any other incident shows whatever became of this one.
        const QVariantMap another{{QStringLiteral("id"), QStringLiteral("Inc7654321")}};
        f.status.insert(QStringLiteral("incident"), another);
        awaitTask(vm.refreshNow());
        QCOMPARE(shown.incident(), another);
    }

    void iAmSafeStopsTheIncidentTheStatusStillLists_data()
    {
        QTest::addColumn<QVariantMap>("incident");
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<QString>("incidentId");
        QTest::newRow("an incident with its id") << QVariantMap{{QStringLiteral("id"), QStringLiteral("Inc1234567")}} << true
                                                 << QStringLiteral("Inc1234567");
        // A missing id does not prevent the stop: the request goes out with an empty incidentId.
        // Only an empty incident sends nothing.
        QTest::newRow("an incident without id") << QVariantMap{{QStringLiteral("dispatchAt"), 5}} << true << QString();
        QTest::newRow("no incident") << QVariantMap() << false << QString();
    }

    void iAmSafeStopsTheIncidentTheStatusStillLists()
    {
        QFETCH(QVariantMap, incident);
        QFETCH(bool, stopped);
        QFETCH(QString, incidentId);
        if (!incident.isEmpty())
            f.status.insert(QStringLiteral("incident"), incident);
        SafetyViewModel vm;
        awaitTask(vm.refreshNow());
        // Forgets the fetch made by loading the model, so the status request checked below must
        // come from cancel().
        f.p.functions->clearCalls();
        SafetyActions actions;
        actions.setVm(&vm);
        awaitTask(actions.cancel());
        f.p.clock->advance(0);
        const QList<RecordedCall> stops = f.callsTo(QStringLiteral("stopSafetyAlert"));
        QCOMPARE(stops.isEmpty(), !stopped);
        if (stopped) {
            QCOMPARE(stops.last().data.value(QStringLiteral("incidentId")), QVariant(incidentId));
            QVERIFY(!f.callsTo(QStringLiteral("getSafetyStatus")).isEmpty());
        }
    }

    // The phone no longer runs the alert (it stopped on the device, as after a restart, and the
    // rider signed out and in), the status still lists it. "I am safe" on the card stops it on the
    // server, and the screens say it has ended (the card's line, the ride page's status) and drop
    // it at once; a refused stop says nothing of an end.
    void iAmSafeOnAnIncidentThisPhoneNoLongerRunsSaysItEnded_data()
    {
        QTest::addColumn<bool>("serverEnds");
        QTest::newRow("the server ends it") << true;
        QTest::newRow("the server refuses") << false;
    }

    void iAmSafeOnAnIncidentThisPhoneNoLongerRunsSaysItEnded()
    {
        QFETCH(bool, serverEnds);
        const QVariantMap listed{{QStringLiteral("id"), QStringLiteral("Inc1234567")}};
        f.status.insert(QStringLiteral("consentAccepted"), true);
        f.answer(QStringLiteral("triggerSafetyAlert"), [](const QVariantMap &) {
            return QVariant(QVariantMap{{QStringLiteral("incidentId"), QStringLiteral("Inc1234567")}});
        });
        f.begin(RideSafetyMonitor::Mode::alert);
        // The countdown lasts 60 s, so after 61 s it is over before the phone drops the alert.
        f.p.clock->advance(61'000);
        f.monitor().stopLocal();
        f.p.auth->signOut();
        awaitTask(f.p.auth->signInWithPassword(QStringLiteral("rider@example.com"), QStringLiteral("secret-123")));
        f.p.clock->advance(1'000);
        QVERIFY(!f.monitor().hasAlert());

        f.status.insert(QStringLiteral("incident"), listed);
        if (serverEnds)
            f.answer(QStringLiteral("stopSafetyAlert"), [this](const QVariantMap &) {
                f.status.remove(QStringLiteral("incident"));
                return QVariant(QVariantMap());
            });
        else
            f.refuse(QStringLiteral("stopSafetyAlert"), BackendCode::PermissionDenied);
        const std::unique_ptr<Card> card = loadedCard();
        HubIncident shown;
        shown.setVm(&card->vm);
        QCOMPARE(shown.incident(), listed);
        awaitTask(card->actions.cancel());
        f.p.clock->advance(0);
        // Calls are counted from the start of the test, so this also shows that stopLocal() and
        // signing out sent no stop of their own.
        QCOMPARE(f.callsTo(QStringLiteral("stopSafetyAlert")).size(), 1);
        QCOMPARE(f.monitor().status(), serverEnds ? QStringLiteral("Safety alert ended.") : QString());
        QCOMPARE(f.monitor().alertStop(), serverEnds ? QStringLiteral("ENDED") : QString());
        QCOMPARE(shown.incident().isEmpty(), serverEnds);
    }

    void aFailedInvitationKeepsTheAddress()
    {
        f.refuse(QStringLiteral("inviteSafetyContact"), BackendCode::InvalidArgument);
        SafetyViewModel vm;
        SafetyActions actions;
        actions.setVm(&vm);
        // The spy has to exist before the first invitation, or its signal would be missed. The
        // flag it records tells success from failure.
        QSignalSpy finished(&actions, &SafetyActions::inviteFinished);
        awaitTask(actions.invite(QStringLiteral("ben@")));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first(), QVariant(false));
        f.answer(QStringLiteral("inviteSafetyContact"), [](const QVariantMap &) { return QVariant(QVariantMap()); });
        awaitTask(actions.invite(QStringLiteral("ben@example.com")));
        QCOMPARE(finished.last().first(), QVariant(true));
    }

    void aGuardianInvitationSaysItWasSent()
    {
        f.answer(QStringLiteral("inviteSafetyGuardian"), [](const QVariantMap &) { return QVariant(QVariantMap()); });
        SafetyViewModel vm;
        SafetyActions actions;
        actions.setVm(&vm);
        actions.requestGuardianConsent(QStringLiteral("parent@example.com"));
        f.p.clock->advance(0);
        QCOMPARE(lastRequest(QStringLiteral("inviteSafetyGuardian")).value(QStringLiteral("email")), QVariant(QStringLiteral("parent@example.com")));
        QCOMPARE(vm.message(), QStringLiteral("Invitation sent."));
        // The model was not loaded in this test, so an empty list shows that the invitation itself
        // fetches no status.
        QVERIFY(f.callsTo(QStringLiteral("getSafetyStatus")).isEmpty());
    }
};

QUILLMERE_TEST_GUILESS_MAIN(SafetyActionsTest)
#include "tst_safety_actions.moc"
