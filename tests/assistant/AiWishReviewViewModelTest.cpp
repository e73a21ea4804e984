// The review's state: it starts loading, keeps its list when a load fails, and removes a suggestion
// only after the server confirmed the decision; a failed decision keeps the card and says why.
#include "TestRunner.h"
#include "WishTestFixtures.h"

#include "review/AiWishReviewViewModel.h"

#include "testing/TaskProbe.h"

#include <QAbstractItemModelTester>
#include <QTest>

namespace {

QVariantMap reviewItemFixture(const QString &id)
{
    // The score is a fraction so that the load test can tell cutting from rounding: 4.9 has to
    // become 4, not 5.
    return {{QStringLiteral("id"), id},
            {QStringLiteral("category"), QStringLiteral("BUG")},
            {QStringLiteral("score"), 4.9},
            {QStringLiteral("summary"), QStringLiteral("Absturz")},
            {QStringLiteral("text"), QStringLiteral("Die App stürzt ab.")},
            {QStringLiteral("imageCount"), 1},
            {QStringLiteral("user"), QStringLiteral("ben")}};
}

QStringList reviewIds(const AiWishReviewViewModel &vm)
{
    QStringList ids;
    for (const AiWishItem &item : vm.items())
        ids.append(item.id);
    return ids;
}

} // namespace

class AiWishReviewViewModelTest : public QObject
{
    Q_OBJECT

private:
    TestPlatform p;
    WishServerDouble server;

private Q_SLOTS:
    void init()
    {
        // The platform comes first because the server double installs itself on it. A new double
        // also drops any hold or failure that the test before has set.
        p = TestPlatform::install();
        p.setLanguage(QStringLiteral("en"));
        server = WishServerDouble();
        server.install(p);
        server.script->items = {reviewItemFixture(QStringLiteral("a")), reviewItemFixture(QStringLiteral("b"))};
    }

    void loadsAndKeepsTheListWhenALoadFails()
    {
        AiWishReviewViewModel vm;
        // The tester checks the model's signals and indexes as rows change and reports a breach as
        // a test failure, so it is attached before the first refresh.
        QAbstractItemModelTester tester(vm.itemList(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(vm.loading(), true);
        awaitTask(vm.refresh());
        QCOMPARE(vm.loading(), false);
        QCOMPARE(reviewIds(vm), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(vm.items().first().score, 4);

        // The second load fails, yet both cards of the first one must stay, and the server's own
        // message is shown.
        server.script->failure = BackendError(ErrorDomain::functions, BackendCode::PermissionDenied, QStringLiteral("Only moderators."));
        awaitTask(vm.refresh());
        QCOMPARE(vm.errorText(), QStringLiteral("Only moderators."));
        QCOMPARE(vm.items().size(), 2);

        // A load that succeeds again also has to clear the error of the one before.
        server.script->failure.reset();
        awaitTask(vm.refresh());
        QCOMPARE(vm.error(), std::nullopt);
    }

    void decisionRemovesOnlyAfterConfirmation()
    {
        AiWishReviewViewModel vm;
        QAbstractItemModelTester tester(vm.itemList(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        awaitTask(vm.refresh());
        // A held reply keeps the decision open until the clock moves, so the state in between can
        // be checked: a is busy, but both cards are still there.
        server.script->hold = true;
        TaskProbe<void> first(vm.decide(vm.items().first(), true));
        QCOMPARE(vm.busyIdText(), QStringLiteral("a"));
        QCOMPARE(vm.items().size(), 2);
        // While a is being decided, a decision on b finishes at once and is dropped, not queued:
        // in the end the server has seen one call and b is still listed.
        TaskProbe<void> second(vm.decide(vm.items().last(), false));
        QVERIFY(second.isDone());
        p.clock->advance(1000);
        QVERIFY(first.waitDone());
        QCOMPARE(reviewIds(vm), QStringList{QStringLiteral("b")});
        QCOMPARE(vm.busyId(), std::nullopt);
        const QList<RecordedCall> decisions = p.functions->callsTo(QStringLiteral("aiWishReviewDecide"));
        QCOMPARE(decisions.size(), 1);
        QCOMPARE(decisions.first().data, (QVariantMap{{QStringLiteral("id"), QStringLiteral("a")}, {QStringLiteral("approve"), true}}));
    }

    void failedDecisionKeepsTheCard()
    {
        AiWishReviewViewModel vm;
        awaitTask(vm.refresh());
        // The failure carries no message, so the view model falls back to its general text, in
        // English because init sets that language.
        server.script->failure = BackendError(ErrorDomain::functions, BackendCode::FailedPrecondition, QString());
        awaitTask(vm.decide(vm.items().first(), false));
        QCOMPARE(vm.errorText(), QStringLiteral("That did not work. Please try again."));
        QCOMPARE(vm.items().size(), 2);
        // The busy mark has to go after a failure as well, or the kept card would still count as
        // being decided.
        QCOMPARE(vm.busyId(), std::nullopt);
    }
};

QUILLMERE_TEST_MAIN(AiWishReviewViewModelTest)

#include "AiWishReviewViewModelTest.moc"
