/*
 * Tests the consent view model against a scripted local backend and a test clock, so that late,
 * failing and overlapping answers can be replayed in a fixed order. A test first queues answers
 * for the fetch and accept functions, then calls check or accept on the model, then moves the
 * clock until the task ends. The queues are shared with the installed handlers, so an answer must
 * be appended before the call that is to consume it. Tasks that should finish on their own go
 * through run, while overlapping ones are held in a TaskProbe and the clock is moved by hand.
 */
#include "session/LegalConsentViewModel.h"
#include "TestRunner.h"

#include "backend/local/LocalFunctions.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QSignalSpy>
#include <QTest>

namespace {

const QString riderA = QStringLiteral("riderA");
const QString riderB = QStringLiteral("riderB");

// Builds an answer in the shape the fetch and accept functions share. It has no privacy address,
// and the version can be passed empty to test that case.
QVariantMap consentAnswer(bool required, bool emailUpdates = false, const QString &version = QStringLiteral("v2"))
{
    return {{QStringLiteral("currentVersion"), version},
            {QStringLiteral("required"), required},
            {QStringLiteral("emailUpdates"), emailUpdates},
            {QStringLiteral("termsUrl"), QStringLiteral("https://legal.example.com/quillmereLegal/nutzungsbedingungen")}};
}

// The arguments are taken by value because the coroutine suspends and goes on after its caller has
// returned. The clock is only pointed to and must outlive the wait.
QCoro::Task<QVariant> answerAfter(Clock *clock, qint64 delayMs, QVariant answer, bool fail)
{
    // The delay comes before the failure check, so a failing call can be late as well.
    co_await clock->sleep(delayMs);
    if (fail)
        throw BackendError(ErrorDomain::functions, BackendCode::Unavailable, QStringLiteral("down"));
    co_return answer;
}

// A server function that answers each call from a queue of (delay, answer, fails) in call order.
struct ScriptedFunction
{
    struct Step
    {
        qint64 delayMs = 0;
        QVariant answer;
        bool fails = false;
    };

    // Returns the same queue the handler reads, so steps appended after installation still count.
    static std::shared_ptr<QList<Step>> install(TestPlatform &platform, const QString &name)
    {
        auto steps = std::make_shared<QList<Step>>();
        Clock *clock = platform.clock;
        platform.functions->setHandler(name, LocalFunctions::Handler([steps, clock](QVariantMap, CallContext) {
                                           // The step is taken when the call is made, not when it
                                           // completes, so a slow first call keeps its own answer
                                           // even if a second one overtakes it. With an empty
                                           // queue the call succeeds at once with an invalid
                                           // QVariant rather than failing.
                                           const Step step = steps->isEmpty() ? Step{} : steps->takeFirst();
                                           return answerAfter(clock, step.delayMs, step.answer, step.fails);
                                       }));
        return steps;
    }
};

} // namespace

class LegalConsentTest : public QObject
{
    Q_OBJECT

private:
    TestPlatform m_platform;
    std::shared_ptr<QList<ScriptedFunction::Step>> m_fetches;
    std::shared_ptr<QList<ScriptedFunction::Step>> m_accepts;

    int fetchCount() const { return m_platform.functions->callsTo(QStringLiteral("getLegalConsent")).size(); }

    // Drives a task to its end in at most 100 steps of 50 ms, which is 5000 ms of test time.
    // Scripted delays must stay below that. A failed QVERIFY here leaves only this helper, and the
    // calling test carries on.
    void run(QCoro::Task<> task)
    {
        TaskProbe<void> probe(std::move(task));
        for (int step = 0; step < 100 && !probe.isDone(); ++step) {
            m_platform.clock->advance(50);
            QCoreApplication::processEvents();
        }
        QVERIFY(probe.isDone());
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and data row, so queues and recorded calls don't
    // carry over. The platform must come first, since the handlers are registered on its functions
    // and use its clock.
    void init()
    {
        m_platform = TestPlatform::install();
        m_fetches = ScriptedFunction::install(m_platform, QStringLiteral("getLegalConsent"));
        m_accepts = ScriptedFunction::install(m_platform, QStringLiteral("acceptLegalTerms"));
    }

    void cleanup() { Platform::uninstall(); }

    // Qt Test pairs this table with the test of the same name without the suffix. Column names and
    // types must match the QFETCH lines there.
    void answersReadLeniently_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<bool>("required");
        QTest::addColumn<bool>("hasTerms");
        QTest::newRow("not a dictionary") << QVariant(QStringLiteral("yes")) << false << false;
        // A plain toBool on the text "true" would give true, so this row demands that only a real
        // boolean counts.
        QTest::newRow("required as text") << QVariant(QVariantMap{{"required", "true"}}) << false << false;
        QTest::newRow("required") << QVariant(QVariantMap{{"required", true}, {"termsUrl", "https://x.example/t"}}) << true << true;
        QTest::newRow("malformed address") << QVariant(QVariantMap{{"termsUrl", "http://exa mple/%"}}) << false << false;
        // This address parses as a URL, so the row shows that the scheme is checked too.
        QTest::newRow("script address") << QVariant(QVariantMap{{"termsUrl", "javascript:alert(1)"}}) << false << false;
    }

    void answersReadLeniently()
    {
        QFETCH(QVariant, answer);
        QFETCH(bool, required);
        QFETCH(bool, hasTerms);
        const LegalConsentState state = LegalConsentState::fromAnswer(answer);
        QCOMPARE(state.required, required);
        QCOMPARE(state.termsURL.has_value(), hasTerms);
        QVERIFY(!state.privacyURL);
    }

    // Only the latest rider's answer is kept. A, A, B, A makes three fetches: the second A is
    // served from the state, but the last one is not, because B replaced it. A check without a
    // rider clears the state and fetches nothing.
    void fetchedOncePerRider()
    {
        LegalConsentViewModel model;
        for (int round = 0; round < 4; ++round)
            m_fetches->append({0, consentAnswer(false)});
        run(model.check(riderA));
        run(model.check(riderA));
        QCOMPARE(fetchCount(), 1);
        run(model.check(riderB));
        run(model.check(riderA));
        QCOMPARE(fetchCount(), 3);

        run(model.check(std::nullopt));
        QVERIFY(!model.hasState());
        QCOMPARE(fetchCount(), 3);
    }

    // A failed fetch leaves neither state nor error text, and it isn't remembered as done, so the
    // same rider's next check asks again.
    void aFailedFetchShowsNoCoverAndTriesAgain()
    {
        LegalConsentViewModel model;
        m_fetches->append({0, {}, true});
        m_fetches->append({0, consentAnswer(true)});
        run(model.check(riderA));
        QVERIFY(!model.hasState());
        QVERIFY(model.error().isEmpty());
        run(model.check(riderA));
        QVERIFY(model.consentRequired());
    }

    void acceptanceNeedsAStateAndRunsOnce()
    {
        LegalConsentViewModel model;
        run(model.accept(true));
        QVERIFY(m_platform.functions->calls().isEmpty());
        QVERIFY(!model.busy());

        // The empty version must reach the server unchanged, and the stored emailUpdates of true
        // must give way to the false passed to accept.
        m_fetches->append({0, consentAnswer(true, true, QString())});
        run(model.check(riderA));
        QVERIFY(model.emailUpdates());
        m_accepts->append({500, consentAnswer(false)});
        TaskProbe<void> first(model.accept(false));
        // Holds before the clock moves, so accept marks itself busy before it first suspends. That
        // is what makes the second call end at once without a request.
        QVERIFY(model.busy());
        TaskProbe<void> second(model.accept(true));
        QVERIFY(second.isDone());
        m_platform.clock->advance(500);
        QVERIFY(first.waitDone());
        const QList<RecordedCall> accepts = m_platform.functions->callsTo(QStringLiteral("acceptLegalTerms"));
        QCOMPARE(accepts.size(), 1);
        QCOMPARE(accepts.first().data, (QVariantMap{{QStringLiteral("termsVersion"), QString()},
                                                    {QStringLiteral("accepted"), true},
                                                    {QStringLiteral("emailUpdates"), false}}));
        QVERIFY(!model.consentRequired());
        QVERIFY(!model.busy());
    }

    void aFailedAcceptanceShowsTheErrorAndRefetches()
    {
        m_platform.setLanguage(QStringLiteral("en"));
        LegalConsentViewModel model;
        m_fetches->append({0, consentAnswer(true, false, QStringLiteral("v1"))});
        run(model.check(riderA));
        m_accepts->append({0, {}, true});
        // After a failed acceptance the model fetches again, which moves the state from v1 to v2
        // while the error text stays.
        m_fetches->append({0, consentAnswer(true, false, QStringLiteral("v2"))});
        run(model.accept(true));
        QCOMPARE(model.error(), QStringLiteral("Your consent could not be saved. Please try again."));
        QCOMPARE(model.state()->currentVersion, QStringLiteral("v2"));
        QVERIFY(!model.busy());

        m_accepts->append({0, {}, true});
        // Here the refetch fails too, and the previous v2 state must survive it. The next
        // successful acceptance clears the error.
        m_fetches->append({0, {}, true});
        run(model.accept(true));
        QCOMPARE(model.state()->currentVersion, QStringLiteral("v2"));
        m_accepts->append({0, consentAnswer(false)});
        run(model.accept(true));
        QVERIFY(model.error().isEmpty());
    }

    // The gate as the root view runs it: two riders sign in one after the other.
    void twoRidersInTurn()
    {
        LegalConsentViewModel model;
        QSignalSpy changes(&model, &LegalConsentViewModel::stateChanged);
        m_fetches->append({100, consentAnswer(true)});
        run(model.check(riderA));
        QVERIFY(model.consentRequired());
        m_accepts->append({0, consentAnswer(false)});
        run(model.accept(true));
        QVERIFY(!model.consentRequired());

        // Rider B: A's answer is gone at once, B's own decides.
        m_fetches->append({100, consentAnswer(true)});
        TaskProbe<void> checkB(model.check(riderB));
        // Checked before the clock moves: the old state has to go when the check starts, not when
        // the new answer arrives.
        QVERIFY(!model.hasState());
        m_platform.clock->advance(100);
        QVERIFY(checkB.waitDone());
        QVERIFY(model.consentRequired());

        // Back to A: fetched anew, no cover.
        m_fetches->append({0, consentAnswer(false)});
        run(model.check(riderA));
        QVERIFY(!model.consentRequired());
        QCOMPARE(fetchCount(), 3);
    }

    void aLateAnswerForAnotherRiderIsDropped()
    {
        LegalConsentViewModel model;
        m_fetches->append({1000, consentAnswer(true)});  // for A, arrives late
        m_fetches->append({100, consentAnswer(false)});  // for B
        TaskProbe<void> checkA(model.check(riderA));
        // B's check starts at 10 ms and is answered at 110 ms, A's at 1000 ms. The later advance
        // to 1010 ms covers both, so A's answer comes last and must still lose.
        m_platform.clock->advance(10);
        TaskProbe<void> checkB(model.check(riderB));
        m_platform.clock->advance(1000);
        QVERIFY(checkA.waitDone() && checkB.waitDone());
        QVERIFY(model.hasState());
        QVERIFY(!model.consentRequired());

        // A later check for A fetches again, since A's answer never counted.
        m_fetches->append({0, consentAnswer(true)});
        run(model.check(riderA));
        QVERIFY(model.consentRequired());
    }

    void aLateAcceptanceForAnotherRiderIsDropped()
    {
        LegalConsentViewModel model;
        m_fetches->append({0, consentAnswer(true)});
        run(model.check(riderA));
        m_accepts->append({1000, consentAnswer(false)});
        TaskProbe<void> accepting(model.accept(true));
        // B's check completes while A's acceptance is pending. If the late acceptance were
        // applied, its false would overwrite B's true. Busy must still end, although the result is
        // dropped.
        m_fetches->append({0, consentAnswer(true)});
        run(model.check(riderB));
        m_platform.clock->advance(1000);
        QVERIFY(accepting.waitDone());
        QVERIFY(model.consentRequired());
        QVERIFY(!model.busy());
    }

    void signingOutClearsTheState()
    {
        LegalConsentViewModel model;
        m_fetches->append({0, consentAnswer(true)});
        run(model.check(riderA));
        // The empty string stands for no rider. The state is gone on return, without moving the
        // clock.
        model.startCheck(QString());
        QVERIFY(!model.hasState());
        QVERIFY(!model.consentRequired());
    }
};

// The moc include below is needed because a class with Q_OBJECT is defined in a source file, and
// it has to follow the class.
QUILLMERE_TEST_GUILESS_MAIN(LegalConsentTest)
#include "LegalConsentTest.moc"
