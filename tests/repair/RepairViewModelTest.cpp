// The repair tab's state: the lookup under the generation counter, the research it follows (with its
// time-out and a lost listener), searches that overlap, the problem hint, the history per rider and
// the prefill from the garage.
#include "ScriptedRepair.h"
#include "TestRunner.h"

#include "lookup/RepairTexts.h"
#include "lookup/RepairViewModel.h"

#include "Platform.h"
#include "backend/BackendError.h"
#include "backend/local/LocalFunctions.h"
#include "core/Clock.h"
#include "device/Settings.h"
#include "testing/InMemorySettings.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QAbstractItemModelTester>
#include <QTest>

namespace {

// Runs the repair view model on scripted answers, a scripted garage and a clock that the cases
// advance, so overlapping calls can be made to finish in a chosen order. A case queues its
// answers, starts a task, moves the clock and waits for the task; answers are used in the order
// they were queued. Research outlives the lookup task that began it: its progress is pushed in
// through the scripted listener, and its end shows in the view model's state. Cases about the
// history first call prefill with a rider, since without one nothing is remembered.
User riderFixture(const QString &uid, QList<VehicleCategory> interests = {})
{
    User user;
    user.uid = uid;
    user.username = uid;
    user.vehicleCategories = std::move(interests);
    return user;
}

// Leaves the failure text unset, which is what makes the script treat the answer as a success. The
// delay counts on the test clock from the moment of the call.
RepairScript::Answer lookupAnswer(RepairEntry entry, qint64 delayMs = 0)
{
    RepairScript::Answer answer;
    answer.entry = std::move(entry);
    answer.delayMs = delayMs;
    return answer;
}

// Serves lookups and searches alike; the message is expected back word for word in lookupError()
// or loadError().
RepairScript::Answer failingAnswer(const QString &message, qint64 delayMs = 0)
{
    RepairScript::Answer answer;
    answer.failure = message;
    answer.delayMs = delayMs;
    return answer;
}

RepairScript::Answer searchAnswer(QList<RepairEntry> entries, qint64 delayMs = 0)
{
    RepairScript::Answer answer;
    answer.entries = std::move(entries);
    answer.delayMs = delayMs;
    return answer;
}

// The entry id equals the request id, because a pending entry merely stands for its request until
// a result exists. An empty argument gives a pending answer that cannot be followed.
RepairEntry pendingEntry(const QString &requestId)
{
    RepairEntry entry;
    entry.id = requestId;
    entry.lookupPending = true;
    entry.lookupRequestId = requestId;
    return entry;
}

QVariantMap status(const QString &value, QVariantMap more = {})
{
    // Inserted last, so the given value wins even if the extra fields already hold a "status".
    more.insert(QStringLiteral("status"), value);
    return more;
}

// Keeps the order of the list, so comparing the result also checks the position of each entry.
QStringList shownEntryIds(const QList<RepairEntry> &entries)
{
    QStringList ids;
    for (const RepairEntry &entry : entries)
        ids.append(entry.id);
    return ids;
}

QStringList codesOf(const QList<RecentLookup> &lookups)
{
    QStringList codes;
    for (const RecentLookup &lookup : lookups)
        codes.append(lookup.code);
    return codes;
}

// The parameters are taken by value because a coroutine goes on after its caller's arguments may
// be gone. It sleeps on the platform clock, so the hint stays under way until the case advances
// 1000 ms.
QCoro::Task<QVariant> slowHint(QVariantMap, CallContext)
{
    co_await Platform::current().clock().sleep(1000);
    co_return QVariantMap{{QStringLiteral("answer"), QStringLiteral("Prüfe den Bremssensor.")}};
}

} // namespace

class RepairViewModelTest : public QObject
{
    Q_OBJECT

private:
    TestPlatform p;
    std::shared_ptr<RepairScript> script;
    std::shared_ptr<ScriptedGarage> garage;
    std::unique_ptr<RepairViewModel> vm;

    // The defaults make a complete scooter form, so a case names only the fields it cares about.
    // Filling the form starts no lookup.
    void fillForm(const QString &brand = QStringLiteral("Voltaro"), const QString &model = QStringLiteral("V1"),
                  const QString &code = QStringLiteral("E10"))
    {
        vm->setLookupBrand(brand);
        vm->setLookupModel(model);
        vm->setLookupCode(code);
    }

    // Starts the task first and moves the clock afterwards, so a scripted delay counts from the
    // start of the call. A failed check inside leaves just this helper; the calling case carries
    // on and may then report follow-up failures.
    void run(QCoro::Task<> task, qint64 advanceMs = 0)
    {
        TaskProbe<void> probe(std::move(task));
        p.clock->advance(advanceMs);
        QVERIFY(probe.waitDone());
    }

    // Starts a lookup that is answered as pending for `requestId`.
    void startResearch(const QString &requestId)
    {
        script->lookupAnswers.append(lookupAnswer(pendingEntry(requestId)));
        fillForm();
        // The lookup task ends here while isLookingUp() stays true, because the research now
        // depends on the listener. The answer queued above must be the next one in line, so no
        // unused lookup answer may be left over.
        run(vm->lookup());
        QVERIFY(vm->isLookingUp());
        QCOMPARE(vm->lookupStatus(), RepairTexts::researchRunning());
        QVERIFY(vm->isFollowingResearch());
    }

private Q_SLOTS:
    void init()
    {
        // The platform comes first because the view model built last relies on its clock and
        // settings.
        p = TestPlatform::install();
        script = std::make_shared<RepairScript>();
        garage = std::make_shared<ScriptedGarage>();
        vm = std::make_unique<RepairViewModel>(std::make_shared<ScriptedRepairRepository>(script), garage);
    }

    void cleanup()
    {
        // The view model goes before the clock jump, so its own time-out cannot run and the
        // answers woken by the jump have no list or form left to fill.
        vm.reset();
        // Ends every scripted answer still asleep.
        p.clock->advance(24 * 3600 * 1000);
        // Lets work queued by the jump run now and not in the middle of the next case.
        QCoreApplication::processEvents();
    }

    void lookupWithBlankInputDoesNothing_data()
    {
        QTest::addColumn<QString>("brand");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("code");
        // Spaces and tabs count as blank, so a check for an empty string alone would let this row
        // through.
        QTest::newRow("brand of spaces and tabs") << QStringLiteral(" \t ") << QStringLiteral("V1") << QStringLiteral("E10");
        QTest::newRow("empty model") << QStringLiteral("Voltaro") << QString() << QStringLiteral("E10");
        QTest::newRow("empty code") << QStringLiteral("Voltaro") << QStringLiteral("V1") << QString();
    }

    void lookupWithBlankInputDoesNothing()
    {
        QFETCH(QString, brand);
        QFETCH(QString, model);
        QFETCH(QString, code);
        // With a rider set, a lookup would be remembered. Without one the history would be empty
        // in any case and the check below would prove nothing. It has to come before fillForm,
        // since prefill writes the brand and model itself.
        run(vm->prefill(riderFixture(QStringLiteral("mara"))));
        fillForm(brand, model, code);
        run(vm->lookup());
        QVERIFY(script->lookupCalls.isEmpty());
        QVERIFY(vm->recent().isEmpty());
        QVERIFY(!vm->isLookingUp());
        // Blank input is passed over silently: no error, no call, no running state.
        QVERIFY(vm->lookupError().isEmpty());
    }

    void knownCodeShowsEntryAndIsRemembered()
    {
        run(vm->prefill(riderFixture(QStringLiteral("mara"))));
        script->searchAnswers.append(searchAnswer({repairEntryFixture(QStringLiteral("a"), QStringLiteral("E14"))}));
        run(vm->search());
        // The delay of 100 ms leaves a moment in which the running state can be seen before the
        // answer arrives.
        script->lookupAnswers.append(lookupAnswer(repairEntryFixture(QStringLiteral("e10"), QStringLiteral("E10")), 100));
        // Blanks around all three values: "  Voltaro\t" has to be sent, and also remembered, as
        // "Voltaro".
        fillForm(QStringLiteral("  Voltaro\t"), QStringLiteral("V1 "), QStringLiteral(" E10"));

        TaskProbe<void> probe(vm->lookup());
        QVERIFY(vm->isLookingUp());
        p.clock->advance(100);
        QVERIFY(probe.waitDone());

        // The case sets no category, the garage is empty and the rider names no interests, so
        // E_SCOOTER is the form's default.
        QCOMPARE(script->lookupCalls.first(), (QStringList{QStringLiteral("E_SCOOTER"), QStringLiteral("Voltaro"),
                                                           QStringLiteral("V1"), QStringLiteral("E10")}));
        QVERIFY(!vm->isLookingUp());
        QCOMPARE(vm->lookupResult()->id, QStringLiteral("e10"));
        // A known code is shown as the lookup result only and does not enter the list. An entry
        // found by research does.
        QCOMPARE(shownEntryIds(vm->entries()), QStringList{QStringLiteral("a")});
        QCOMPARE(vm->recent().first(), (RecentLookup{QStringLiteral("E_SCOOTER"), QStringLiteral("Voltaro"),
                                                     QStringLiteral("V1"), QStringLiteral("E10")}));
        // The key ends in the rider's uid, and the stored bytes must decode to exactly the list
        // that is shown.
        QCOMPARE(decodeRecentLookups(*p.settings->bytes(QStringLiteral("repair-history-mara"))), vm->recent());
    }

    void olderLookupAnswersAreDropped_data()
    {
        QTest::addColumn<bool>("firstFails");
        QTest::newRow("late entry") << false;
        QTest::newRow("late failure") << true;
    }

    void olderLookupAnswersAreDropped()
    {
        QFETCH(bool, firstFails);
        // The first answer is due at 500 ms and the second at 100 ms, so the older lookup finishes
        // last. Both a late entry and a late failure have to be dropped.
        script->lookupAnswers.append(firstFails ? failingAnswer(QStringLiteral("offline"), 500)
                                                : lookupAnswer(repairEntryFixture(QStringLiteral("old"), QStringLiteral("E10")), 500));
        script->lookupAnswers.append(lookupAnswer(repairEntryFixture(QStringLiteral("new"), QStringLiteral("E14")), 100));
        fillForm();
        TaskProbe<void> first(vm->lookup());
        // Changes the code while the first lookup is still waiting; the second call then becomes
        // the one that counts.
        vm->setLookupCode(QStringLiteral("E14"));
        TaskProbe<void> second(vm->lookup());
        p.clock->advance(100);
        QVERIFY(second.waitDone());
        QCOMPARE(vm->lookupResult()->id, QStringLiteral("new"));
        // 100 + 400 = 500 ms, the moment at which the outdated answer arrives.
        p.clock->advance(400);
        QVERIFY(first.waitDone());
        // Without a check for the latest lookup, the row with the late entry would show "old"
        // here, and the other row would show "offline" as an error.
        QCOMPARE(vm->lookupResult()->id, QStringLiteral("new"));
        QVERIFY(vm->lookupError().isEmpty());
        QVERIFY(!vm->isLookingUp());
    }

    void lookupFailureShowsItsDescription()
    {
        script->lookupAnswers.append(failingAnswer(QStringLiteral("Backend nicht erreichbar")));
        fillForm();
        run(vm->lookup());
        QCOMPARE(vm->lookupError(), QStringLiteral("Backend nicht erreichbar"));
        QVERIFY(!vm->isLookingUp());
        // After a failure there is no result, so the screen has just the error to show.
        QVERIFY(!vm->lookupResult());
    }

    void pendingAnswerWithoutIdIsNotFollowed()
    {
        // The request id is set but empty, so testing only whether it is present would not be
        // enough. Following it would leave the form searching until the time-out.
        script->lookupAnswers.append(lookupAnswer(pendingEntry(QString())));
        fillForm();
        run(vm->lookup());
        QVERIFY(script->listeners.isEmpty());
        QCOMPARE(vm->lookupError(), QStringLiteral("Ungültige Antwort der Fehlercode-Suche."));
        QVERIFY(!vm->isLookingUp());
    }

    void completedResearchShowsTheEntryOnce()
    {
        // Qt's model tester watches the signals of the entries model and fails the case when they
        // do not fit its rows, for example when a row appears without being announced.
        QAbstractItemModelTester tester(vm->entriesModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        script->searchAnswers.append(searchAnswer({repairEntryFixture(QStringLiteral("a"), QStringLiteral("E14"))}));
        run(vm->search());
        // What the repository returns when the finished research asks for its result by id.
        script->stored.insert(QStringLiteral("new"), repairEntryFixture(QStringLiteral("new"), QStringLiteral("E10"), QStringLiteral("Controller")));
        startResearch(QStringLiteral("req1"));
        QCOMPARE(script->listeners.first().requestId, QStringLiteral("req1"));

        // A status that ends nothing leaves the text and the running state as they are.
        script->update(0, status(QStringLiteral("running")));
        QVERIFY(vm->isLookingUp());
        QCOMPARE(vm->lookupStatus(), RepairTexts::researchRunning());

        const QVariantMap complete = status(QStringLiteral("complete"), {{QStringLiteral("resultEntryId"), QStringLiteral("new")}});
        script->update(0, complete);
        // The listener is removed as soon as "complete" arrives, before the entry is fetched,
        // which shortens the time in which further updates can come in.
        QVERIFY(script->removed(0));
        // A second "complete" queued before the removal fetches nothing more.
        script->listeners.first().onUpdate(complete);
        QTRY_VERIFY(!vm->isLookingUp());
        // One fetch for two "complete" updates: the second must not load the entry again or insert
        // it twice.
        QCOMPARE(script->fetchCalls, QStringList{QStringLiteral("new")});
        QCOMPARE(vm->lookupResult()->id, QStringLiteral("new"));
        QVERIFY(vm->lookupStatus().isEmpty());
        // The researched entry goes to the front of the list already loaded; nothing is searched
        // again.
        QCOMPARE(shownEntryIds(vm->entries()), (QStringList{QStringLiteral("new"), QStringLiteral("a")}));
    }

    void researchEndsInFailure_data()
    {
        QTest::addColumn<QVariantMap>("update");
        QTest::addColumn<QString>("message");
        QTest::newRow("not found") << status(QStringLiteral("not_found")) << RepairTexts::researchNotFound();
        QTest::newRow("failed with the server's reason")
            << status(QStringLiteral("failed"), {{QStringLiteral("lastError"), QStringLiteral("Quelle nicht erreichbar")}})
            << QStringLiteral("Quelle nicht erreichbar");
        // An empty reason counts as no reason, otherwise the rider would see a failure without any
        // text.
        QTest::newRow("failed without reason")
            << status(QStringLiteral("failed"), {{QStringLiteral("lastError"), QString()}}) << RepairTexts::researchFailed();
        // This row and the next two all say complete but lack a usable entry: no id, an id that
        // finds nothing, or an entry without a title. They share one message.
        QTest::newRow("complete without result id") << status(QStringLiteral("complete"))
                                                    << QStringLiteral("Ungültige Antwort der Fehlercode-Suche.");
        QTest::newRow("complete with a missing entry")
            << status(QStringLiteral("complete"), {{QStringLiteral("resultEntryId"), QStringLiteral("gone")}})
            << QStringLiteral("Ungültige Antwort der Fehlercode-Suche.");
        QTest::newRow("complete with an untitled entry")
            << status(QStringLiteral("complete"), {{QStringLiteral("resultEntryId"), QStringLiteral("untitled")}})
            << QStringLiteral("Ungültige Antwort der Fehlercode-Suche.");
    }

    void researchEndsInFailure()
    {
        QFETCH(QVariantMap, update);
        QFETCH(QString, message);
        // Inserted for each row, though only the last one asks for it; the id "gone" is
        // deliberately absent.
        script->stored.insert(QStringLiteral("untitled"), repairEntryFixture(QStringLiteral("untitled"), QStringLiteral("E10"), QString()));
        startResearch(QStringLiteral("req1"));
        script->update(0, update);
        // The rows with a result id fetch before they fail, so the end may come later than the
        // update itself and is polled.
        QTRY_VERIFY(!vm->isLookingUp());
        QCOMPARE(vm->lookupError(), message);
        QVERIFY(vm->lookupStatus().isEmpty());
        QVERIFY(!vm->lookupResult());
        QVERIFY(!vm->isFollowingResearch());
    }

    void researchThatNeverEndsTimesOut()
    {
        startResearch(QStringLiteral("req1"));
        // The boundary is exact: one millisecond before the limit the research still runs, and the
        // next millisecond ends it. The lookup was answered without delay, so the time counts from
        // the clock's present position.
        p.clock->advance(RepairViewModel::researchTimeoutMs - 1);
        QVERIFY(vm->isLookingUp());
        p.clock->advance(1);
        // Read without waiting, so the time-out has to take effect while the clock is being
        // advanced.
        QVERIFY(!vm->isLookingUp());
        QCOMPARE(vm->lookupError(), RepairTexts::researchTimedOut());
        // The listener goes with the time-out, so a result that comes later has no way in.
        QVERIFY(script->removed(0));
        QVERIFY(vm->lookupStatus().isEmpty());
    }

    void lostListenerEndsTheResearch()
    {
        startResearch(QStringLiteral("req1"));
        // The listener fails as it would when the backend stops it. No status follows after that,
        // so the research has to end here instead of waiting for the limit.
        script->fail(0);
        QVERIFY(!vm->isLookingUp());
        QCOMPARE(vm->lookupError(), RepairTexts::researchLost());
        // The time-out of the ended research stays silent.
        vm->setLookupCode(QString());
        p.clock->advance(RepairViewModel::researchTimeoutMs);
        // Had the timer kept running, its time-out text would have replaced this message.
        QCOMPARE(vm->lookupError(), RepairTexts::researchLost());
    }

    void newLookupReplacesRunningResearch()
    {
        // Stored so that an update wrongly followed would really find an entry and show it;
        // otherwise the case could pass by accident.
        script->stored.insert(QStringLiteral("late"), repairEntryFixture(QStringLiteral("late"), QStringLiteral("E10"), QStringLiteral("Spät")));
        startResearch(QStringLiteral("req1"));
        script->lookupAnswers.append(lookupAnswer(repairEntryFixture(QStringLiteral("e21"), QStringLiteral("E21"))));
        vm->setLookupCode(QStringLiteral("E21"));
        run(vm->lookup());
        // Starting a new lookup takes down the listener of the old research, even though the new
        // one is answered at once.
        QVERIFY(script->removed(0));
        // Calls the callback directly although the listener is removed, like an update that was
        // already on its way. The view model has to recognise it as outdated by itself.
        script->listeners[0].onUpdate(status(QStringLiteral("complete"), {{QStringLiteral("resultEntryId"), QStringLiteral("late")}}));
        // Passes the old research's whole time limit, so its timer gets the chance to write an
        // error over the new result.
        p.clock->advance(RepairViewModel::researchTimeoutMs);
        QCoreApplication::processEvents();
        QCOMPARE(vm->lookupResult()->id, QStringLiteral("e21"));
        QVERIFY(script->fetchCalls.isEmpty());
        QVERIFY(vm->lookupError().isEmpty());
    }

    void onlyTheLatestSearchWritesTheList()
    {
        QAbstractItemModelTester tester(vm->entriesModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Same crossing as with the lookups: the first search answers at 500 ms, the second at 100
        // ms.
        script->searchAnswers.append(searchAnswer({repairEntryFixture(QStringLiteral("old"), QStringLiteral("E1"))}, 500));
        script->searchAnswers.append(searchAnswer({repairEntryFixture(QStringLiteral("new"), QStringLiteral("E2"))}, 100));
        TaskProbe<void> first(vm->search());
        TaskProbe<void> second(vm->search());
        p.clock->advance(100);
        QVERIFY(second.waitDone());
        QCOMPARE(shownEntryIds(vm->entries()), QStringList{QStringLiteral("new")});
        // Loading ends with the latest search although the first is still waiting; the flag
        // follows the newest call and does not count open ones.
        QVERIFY(!vm->isLoading());
        p.clock->advance(400);
        QVERIFY(first.waitDone());
        QCOMPARE(shownEntryIds(vm->entries()), QStringList{QStringLiteral("new")});
        QVERIFY(!vm->isLoading());
    }

    void olderSearchFailureNeitherShowsNorStopsLoading()
    {
        // The reverse of the crossing above: the older search ends first, at 100 ms, and fails
        // while the newer one runs until 500 ms.
        script->searchAnswers.append(failingAnswer(QStringLiteral("offline"), 100));
        script->searchAnswers.append(searchAnswer({repairEntryFixture(QStringLiteral("new"), QStringLiteral("E2"))}, 500));
        TaskProbe<void> first(vm->search());
        TaskProbe<void> second(vm->search());
        p.clock->advance(100);
        QVERIFY(first.waitDone());
        QVERIFY(vm->loadError().isEmpty());
        // The older search must not clear the flag on its way out, or the spinner would vanish 400
        // ms too early.
        QVERIFY(vm->isLoading());
        p.clock->advance(400);
        QVERIFY(second.waitDone());
        QVERIFY(!vm->isLoading());
    }

    void failedSearchKeepsTheEntries()
    {
        script->searchAnswers.append(searchAnswer({repairEntryFixture(QStringLiteral("a"), QStringLiteral("E1"))}));
        script->searchAnswers.append(failingAnswer(QStringLiteral("offline")));
        run(vm->search());
        run(vm->search());
        QCOMPARE(vm->loadError(), QStringLiteral("offline"));
        // The error is set, yet the list from the first search stays, so the rider keeps what was
        // already loaded.
        QCOMPARE(shownEntryIds(vm->entries()), QStringList{QStringLiteral("a")});
        QVERIFY(!vm->isLoading());
    }

    void hintNeedsEightCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("language");
        // An empty value means that no request is expected; the case returns early for such a row.
        QTest::addColumn<QString>("sentLang");
        QTest::newRow("seven after trimming sends nothing") << QStringLiteral("  bremst\n") << QStringLiteral("de") << QString();
        // A region after the language does not matter: "de-AT" is sent as "de".
        QTest::newRow("eight on a German device") << QStringLiteral(" quietscht ") << QStringLiteral("de-AT") << QStringLiteral("de");
        QTest::newRow("eight on an English device") << QStringLiteral("quietsch") << QStringLiteral("en") << QStringLiteral("en");
        // Without a device language the request falls back to English, so "lang" is never sent
        // empty.
        QTest::newRow("eight on a device without language") << QStringLiteral("quietsch") << QString() << QStringLiteral("en");
    }

    void hintNeedsEightCharacters()
    {
        QFETCH(QString, text);
        QFETCH(QString, language);
        QFETCH(QString, sentLang);
        p.setLanguage(language);
        p.functions->setHandler(QStringLiteral("aiProblemHint"), LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) {
                                    return QVariant(QVariantMap{{QStringLiteral("answer"), QStringLiteral("Hinweis")}});
                                }));
        // The blanks and the line break must not reach the request. The code is filled in as well,
        // but it is not part of what the hint sends.
        fillForm(QStringLiteral(" Voltaro "), QStringLiteral("V1\n"), QStringLiteral("E10"));
        vm->setProblemText(text);
        run(vm->askProblemHint());
        const QList<RecordedCall> calls = p.functions->callsTo(QStringLiteral("aiProblemHint"));
        if (sentLang.isEmpty()) {
            QVERIFY(calls.isEmpty());
            QVERIFY(!vm->hasHint());
            return;
        }
        QCOMPARE(calls.size(), 1);
        // The whole map is compared, so a surplus field such as the error code would fail here.
        // The text is expected trimmed, like brand and model.
        QCOMPARE(calls.first().data, (QVariantMap{{QStringLiteral("category"), QStringLiteral("E_SCOOTER")},
                                                  {QStringLiteral("brand"), QStringLiteral("Voltaro")},
                                                  {QStringLiteral("model"), QStringLiteral("V1")},
                                                  {QStringLiteral("text"), text.trimmed()},
                                                  {QStringLiteral("lang"), sentLang}}));
        QCOMPARE(vm->hintText(), std::optional<QString>(QStringLiteral("Hinweis")));
        QVERIFY(!vm->hintLoading());
    }

    void secondHintWhileOneRunsDoesNothing()
    {
        // Registered as a Handler and not as a PlainHandler, because slowHint is a coroutine that
        // answers later.
        p.functions->setHandler(QStringLiteral("aiProblemHint"), LocalFunctions::Handler(slowHint));
        vm->setProblemText(QStringLiteral("Der Roller ruckelt beim Anfahren"));
        TaskProbe<void> first(vm->askProblemHint());
        QVERIFY(vm->hintLoading());
        // Comes back without moving the clock while the first hint still sleeps; had it sent its
        // own request, it would still be waiting for the 1000 ms.
        run(vm->askProblemHint());
        p.clock->advance(1000);
        QVERIFY(first.waitDone());
        QCOMPARE(p.functions->callsTo(QStringLiteral("aiProblemHint")).size(), 1);
        QCOMPARE(vm->hintText(), std::optional<QString>(QStringLiteral("Prüfe den Bremssensor.")));
    }

    void hintFailureShowsTheAssistantMessage()
    {
        p.setLanguage(QStringLiteral("en"));
        // The failure carries a reason in its details beside the code; the rider gets a sentence
        // in the device's language instead of the backend's own wording.
        p.functions->failNext(BackendCode::ResourceExhausted, 1, {{QStringLiteral("reason"), QStringLiteral("RATE")}});
        vm->setProblemText(QStringLiteral("Der Roller ruckelt beim Anfahren"));
        run(vm->askProblemHint());
        QCOMPARE(vm->hintError(), QStringLiteral("Please wait a moment."));
        QVERIFY(!vm->hasHint());
        QVERIFY(!vm->hintLoading());
    }

    void problemTextKeepsFiveHundredCharacters()
    {
        vm->setProblemText(QString(600, QLatin1Char('a')));
        // Longer text is cut to the limit and not refused: of 600 characters the first part stays.
        QCOMPARE(vm->problemText().size(), RepairViewModel::problemTextLimit);
    }

    void historyKeepsTenDistinctLookupsNewestFirst()
    {
        run(vm->prefill(riderFixture(QStringLiteral("mara"))));
        // Eleven lookups, E1 to E11, against a limit of ten: E1 falls out at the end, which leaves
        // E11 first and E2 last.
        for (int i = 1; i <= 11; ++i) {
            script->lookupAnswers.append(lookupAnswer(repairEntryFixture(QStringLiteral("x"), QStringLiteral("E%1").arg(i))));
            fillForm(QStringLiteral("Voltaro"), QStringLiteral("V1"), QStringLiteral("E%1").arg(i));
            run(vm->lookup());
        }
        QCOMPARE(vm->recent().size(), 10);
        QCOMPARE(vm->recent().first().code, QStringLiteral("E11"));
        QCOMPARE(vm->recent().last().code, QStringLiteral("E2"));

        // The same lookup in other letters replaces the stored one and goes to the front.
        script->lookupAnswers.append(lookupAnswer(repairEntryFixture(QStringLiteral("x"), QStringLiteral("e5"))));
        fillForm(QStringLiteral("VOLTARO"), QStringLiteral("v1"), QStringLiteral("e5"));
        run(vm->lookup());
        // One entry goes and one comes, so the size stays 10: the repeated lookup replaces E5 and
        // pushes out neither E2 nor another one.
        QCOMPARE(vm->recent().size(), 10);
        QCOMPARE(vm->recent().first(), (RecentLookup{QStringLiteral("E_SCOOTER"), QStringLiteral("VOLTARO"),
                                                     QStringLiteral("v1"), QStringLiteral("e5")}));
        // The count is case-sensitive, so the new "e5" does not match and the old spelling has to
        // be gone.
        QCOMPARE(codesOf(vm->recent()).count(QStringLiteral("E5")), 0);
    }

    void noHistoryWithoutARider()
    {
        script->lookupAnswers.append(lookupAnswer(repairEntryFixture(QStringLiteral("x"), QStringLiteral("E10"))));
        fillForm();
        run(vm->lookup());
        QVERIFY(vm->recent().isEmpty());
        // Asks for any key with the history prefix, since a history saved under an empty uid would
        // be just as wrong.
        QVERIFY(p.settings->keys(QStringLiteral("repair-history-")).isEmpty());
    }

    void matchingRecentFollowsTheForm()
    {
        const QList<RecentLookup> stored{
            {QStringLiteral("E_SCOOTER"), QStringLiteral("VOLTARO"), QStringLiteral("V1"), QStringLiteral("E10")},
            {QStringLiteral("E_SCOOTER"), QStringLiteral("Lumo"), QStringLiteral("City 8"), QStringLiteral("ERR2")},
            {QStringLiteral("E_BIKE"), QStringLiteral("Kettwerk"), QStringLiteral("Trail 7"), QStringLiteral("503")}};
        // Written before prefill, because prefill is what loads the rider's history from the
        // settings.
        p.settings->setValue(QStringLiteral("repair-history-mara"), encodeRecentLookups(stored));
        run(vm->prefill(riderFixture(QStringLiteral("mara"))));
        // Brand and model are emptied so that the category alone filters: both scooter lookups
        // remain in stored order and the E_BIKE one is left out.
        vm->setLookupBrand(QString());
        vm->setLookupModel(QString());
        QCOMPARE(codesOf(vm->matchingRecent()), (QStringList{QStringLiteral("E10"), QStringLiteral("ERR2")}));
        // Matches the stored "VOLTARO", so the brand is compared without regard to case.
        vm->setLookupBrand(QStringLiteral("voltaro"));
        QCOMPARE(codesOf(vm->matchingRecent()), QStringList{QStringLiteral("E10")});
        // The brand still matches, but the category has to match as well.
        vm->setLookupCategory(VehicleCategory::moped);
        QVERIFY(vm->matchingRecent().isEmpty());
    }

    void historyBelongsToItsRider()
    {
        p.settings->setValue(QStringLiteral("repair-history-mara"),
                             encodeRecentLookups({{QStringLiteral("E_SCOOTER"), QStringLiteral("Voltaro"), QStringLiteral("V1"), QStringLiteral("E10")}}));
        // Valid JSON whose category is a number and not a string, so decoding has to check the
        // types and not just the syntax.
        p.settings->setValue(QStringLiteral("repair-history-ben"), QByteArray("[{\"category\": 3}]"));
        run(vm->prefill(riderFixture(QStringLiteral("mara"))));
        QCOMPARE(codesOf(vm->recent()), QStringList{QStringLiteral("E10")});
        // Another rider's unreadable history reads as empty and replaces what was shown.
        run(vm->prefill(riderFixture(QStringLiteral("ben"))));
        QVERIFY(vm->recent().isEmpty());

        // Mara's lookups are loaded again: showing Ben's empty history has not overwritten what
        // was stored for her.
        run(vm->prefill(riderFixture(QStringLiteral("mara"))));
        vm->clearHistory();
        QVERIFY(vm->recent().isEmpty());
        // Clearing removes the key of the rider shown and leaves Ben's stored value in place, even
        // though it cannot be read.
        QVERIFY(!p.settings->value(QStringLiteral("repair-history-mara")).isValid());
        QVERIFY(p.settings->value(QStringLiteral("repair-history-ben")).isValid());
    }

    void prefillChoosesTheActiveVehicle_data()
    {
        QTest::addColumn<bool>("secondSelected");
        QTest::addColumn<QString>("brand");
        QTest::newRow("the selected vehicle") << true << QStringLiteral("Kettwerk");
        QTest::newRow("the first when none is selected") << false << QStringLiteral("Voltaro");
    }

    void prefillChoosesTheActiveVehicle()
    {
        QFETCH(bool, secondSelected);
        QFETCH(QString, brand);
        // The last value marks the selected vehicle. It stands second in the list, so the
        // selection has to beat the order; with no selection, the first vehicle wins.
        garage->vehicles = {{VehicleCategory::eScooter, QStringLiteral("Voltaro"), QStringLiteral("V1"), false},
                            {VehicleCategory::eBike, QStringLiteral("Kettwerk"), QStringLiteral("Trail 7"), secondSelected}};
        run(vm->prefill(riderFixture(QStringLiteral("mara"))));
        QCOMPARE(vm->lookupBrand(), brand);
        // Prefill sets the filter of the list to the same category as the form, so both start on
        // the rider's vehicle.
        QCOMPARE(vm->vehicleFilter(), std::optional<VehicleCategory>(vm->lookupCategory()));
    }

    void prefillWithTheSameVehicleKeepsTheLookup()
    {
        // The same category, brand and model that fillForm writes, so starting the research does
        // not change the vehicle in the form.
        garage->vehicles = {{VehicleCategory::eScooter, QStringLiteral("Voltaro"), QStringLiteral("V1"), true}};
        run(vm->prefill(riderFixture(QStringLiteral("mara"))));
        startResearch(QStringLiteral("req1"));
        // Moves the filter away to show that a second prefill sets it back even when it leaves the
        // running lookup alone.
        vm->setVehicleFilter(VehicleCategory::moped);
        run(vm->prefill(riderFixture(QStringLiteral("mara"))));
        QVERIFY(vm->isLookingUp());
        QVERIFY(vm->isFollowingResearch());
        QCOMPARE(vm->lookupCode(), QStringLiteral("E10"));
        QCOMPARE(vm->vehicleFilter(), std::optional<VehicleCategory>(VehicleCategory::eScooter));
    }

    void prefillWithAnotherVehicleDropsTheLookup()
    {
        // Only the model differs from the form's "V1", and that is enough to count as another
        // vehicle.
        garage->vehicles = {{VehicleCategory::eScooter, QStringLiteral("Voltaro"), QStringLiteral("V2 Pro"), true}};
        startResearch(QStringLiteral("req1"));
        run(vm->prefill(riderFixture(QStringLiteral("mara"))));
        QVERIFY(!vm->isLookingUp());
        QVERIFY(!vm->isFollowingResearch());
        // The code is cleared together with the research, as both belonged to the vehicle that was
        // in the form before.
        QVERIFY(vm->lookupCode().isEmpty());
        QVERIFY(vm->lookupStatus().isEmpty());
        QCOMPARE(vm->lookupModel(), QStringLiteral("V2 Pro"));
        // A late update of the dropped research changes nothing.
        script->listeners[0].onUpdate(status(QStringLiteral("not_found")));
        // The update of the ended research would otherwise show "not found" beneath a form that
        // now describes another vehicle.
        QVERIFY(vm->lookupError().isEmpty());
    }

    void prefillWithAnEmptyGarage_data()
    {
        QTest::addColumn<bool>("garageFails");
        QTest::newRow("no vehicles") << false;
        QTest::newRow("unreadable garage") << true;
    }

    void prefillWithAnEmptyGarage()
    {
        QFETCH(bool, garageFails);
        // A garage that cannot be read has to end like an empty one, so both rows share the checks
        // below.
        garage->fails = garageFails;
        // A failed lookup leaves an error in the form, which makes it visible whether prefill
        // keeps the lookup state.
        script->lookupAnswers.append(failingAnswer(QStringLiteral("offline")));
        fillForm();
        run(vm->lookup());
        run(vm->prefill(riderFixture(QStringLiteral("mara"), {VehicleCategory::moped, VehicleCategory::eBike})));
        // Without a vehicle the first of the rider's interests decides, here moped before e-bike.
        QCOMPARE(vm->lookupCategory(), VehicleCategory(VehicleCategory::moped));
        QCOMPARE(vm->vehicleFilter(), std::optional<VehicleCategory>(VehicleCategory::moped));
        QVERIFY(vm->lookupBrand().isEmpty());
        QVERIFY(vm->lookupModel().isEmpty());
        // Unlike a change to another vehicle, an empty garage clears brand and model but keeps the
        // code and the error.
        QCOMPARE(vm->lookupCode(), QStringLiteral("E10"));
        QCOMPARE(vm->lookupError(), QStringLiteral("offline"));
    }

    void repeatLookupFillsTheFormAndMovesToFront()
    {
        run(vm->prefill(riderFixture(QStringLiteral("mara"))));
        const RecentLookup older{QStringLiteral("E_BIKE"), QStringLiteral("Kettwerk"), QStringLiteral("Trail 7"), QStringLiteral("503")};
        const RecentLookup newer{QStringLiteral("E_SCOOTER"), QStringLiteral("Voltaro"), QStringLiteral("V1"), QStringLiteral("E10")};
        // Repeating an item that is not in the history yet works like a new lookup: it is added,
        // so after both runs the newer one stands first.
        for (const RecentLookup &item : {older, newer}) {
            script->lookupAnswers.append(lookupAnswer(repairEntryFixture(QStringLiteral("x"), item.code)));
            run(vm->repeatLookup(item));
        }
        QCOMPARE(vm->recent(), (QList<RecentLookup>{newer, older}));
        script->lookupAnswers.append(lookupAnswer(repairEntryFixture(QStringLiteral("x"), older.code)));
        // The older item is already remembered, so it moves to the front and the list keeps two
        // entries instead of growing to three.
        run(vm->repeatLookup(older));
        // The stored text "E_BIKE" has to turn back into the category, because the form was last
        // filled from the scooter item.
        QCOMPARE(vm->lookupCategory(), VehicleCategory(VehicleCategory::eBike));
        QCOMPARE(vm->lookupModel(), QStringLiteral("Trail 7"));
        QCOMPARE(vm->recent(), (QList<RecentLookup>{older, newer}));
    }
};

QUILLMERE_TEST_MAIN(RepairViewModelTest)

#include "RepairViewModelTest.moc"
