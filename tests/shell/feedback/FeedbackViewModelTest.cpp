/*
 * Exercises the feedback view model without a window: who counts as administrator, sending,
 * loading the inbox, changing a status, and the rules for text and labels. Calls run through the
 * real repository into handlers on the test platform, whose recorded calls show what was sent and
 * how often. Handlers either answer directly or wait on the test clock, so a test can look at the
 * state in the middle of a call and then advance the clock to finish it. A TaskProbe holds such a
 * running task, while awaitTask runs one to its end.
 */
#include "feedback/FeedbackViewModel.h"
#include "TestRunner.h"

#include "Platform.h"
#include "backend/BackendError.h"
#include "backend/local/LocalFunctions.h"
#include "core/Clock.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

const QString submitFunction = QStringLiteral("submitFeedback");
const QString modelListFunction = QStringLiteral("listFeedback");
const QString statusFunction = QStringLiteral("setFeedbackStatus");

QVariantMap modelFeedbackItem(const QString &id, const QString &status)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("status"), status}, {QStringLiteral("text"), QStringLiteral("t")}};
}

// Stands in for a slow server: the answer arrives only when the test clock has advanced by the
// delay. It is a coroutine, so the answer is taken by value and lives on in its frame while it
// sleeps.
QCoro::Task<QVariant> answerAfter(qint64 delayMs, QVariant answer)
{
    co_await Platform::current().clock().sleep(delayMs);
    co_return answer;
}

// The reason goes into the details under the key "reason", which is where the repository looks for
// it.
BackendError refusedWith(const QString &reason)
{
    return BackendError(ErrorDomain::functions, BackendCode::FailedPrecondition, QStringLiteral("refused"),
                        {{QStringLiteral("reason"), reason}});
}

// Flattens the inbox to texts such as "a=READ", so one comparison covers order, ids and statuses.
QStringList statuses(const FeedbackViewModel &vm)
{
    QStringList result;
    for (const FeedbackEntry &entry : vm.inbox())
        result.append(entry.id + QLatin1Char('=') + entry.status);
    return result;
}

} // namespace

class FeedbackViewModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_platform = TestPlatform::install();
        m_platform.setLanguage(QStringLiteral("en"));
        m_inbox = std::make_shared<QVariantList>();
        auto inbox = m_inbox;
        // The handler shares the list with the test, so entries appended later are served by the
        // next load.
        m_platform.functions->setHandler(modelListFunction, LocalFunctions::PlainHandler([inbox](const QVariantMap &, const CallContext &) {
                                             return QVariant(QVariantMap{{QStringLiteral("items"), *inbox}});
                                         }));
        m_platform.functions->setHandler(submitFunction, LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) {
                                             return QVariant(QVariantMap());
                                         }));
        m_platform.functions->setHandler(statusFunction, LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) {
                                             return QVariant(QVariantMap());
                                         }));
    }

    void cleanup()
    {
        // Wakes whatever still sleeps on the test clock; the longest delay used in these tests is
        // 1,000 ms.
        m_platform.clock->advance(60'000);
        QCoreApplication::processEvents();
        // Comes last, because a task that is still finishing may ask for the current platform.
        Platform::uninstall();
    }

    void administratorIsExactlyAdmin_data()
    {
        QTest::addColumn<QVariantMap>("currentUser");
        QTest::addColumn<bool>("admin");

        QTest::newRow("admin") << QVariantMap{{QStringLiteral("role"), QStringLiteral("ADMIN")}} << true;
        QTest::newRow("moderator") << QVariantMap{{QStringLiteral("role"), QStringLiteral("MODERATOR")}} << false;
        QTest::newRow("member") << QVariantMap{{QStringLiteral("role"), QStringLiteral("MEMBER")}} << false;
        // The role is compared with its exact case.
        QTest::newRow("lower case") << QVariantMap{{QStringLiteral("role"), QStringLiteral("admin")}} << false;
        QTest::newRow("no role") << QVariantMap{{QStringLiteral("uid"), QStringLiteral("u1")}} << false;
        QTest::newRow("nobody signed in") << QVariantMap() << false;
    }

    void administratorIsExactlyAdmin()
    {
        QFETCH(QVariantMap, currentUser);
        QFETCH(bool, admin);
        QCOMPARE(FeedbackViewModel::isAdministrator(currentUser), admin);
    }

    void inboxLoadsOnlyForTheAdministrator_data()
    {
        QTest::addColumn<bool>("admin");
        QTest::newRow("administrator") << true;
        QTest::newRow("moderator or member") << false;
    }

    void inboxLoadsOnlyForTheAdministrator()
    {
        QFETCH(bool, admin);
        m_inbox->append(modelFeedbackItem(QStringLiteral("a"), QStringLiteral("NEW")));
        FeedbackViewModel vm;
        // The role is set before appear, which decides by it whether to load the inbox.
        vm.setIsAdmin(admin);

        vm.appear();
        vm.sendFeedback(QStringLiteral("Eine gute Idee"), QStringLiteral("idea"));
        QTRY_VERIFY(!vm.loadingInbox() && !vm.sending());

        // The administrator's two list calls are the one from appear and the reload after the
        // accepted send; anyone else causes none.
        QCOMPARE(m_platform.functions->callsTo(modelListFunction).size(), admin ? 2 : 0);
        QCOMPARE(vm.inbox().size(), admin ? 1 : 0);
    }

    void acceptedSendTrimsAndThanks()
    {
        FeedbackViewModel vm;
        // The spy is connected before sending, so the signal cannot be missed.
        QSignalSpy accepted(&vm, &FeedbackViewModel::sendAccepted);

        // The Unicode line separator is trimmed along with blanks, tabs and line breaks; the
        // blanks between the words stay.
        vm.sendFeedback(QStringLiteral("\n  Mehr Karten bitte \u2028\t"), QStringLiteral("praise"));
        QTRY_VERIFY(vm.sent());

        QVERIFY(!vm.sending());
        QVERIFY(vm.error().isEmpty());
        QCOMPARE(accepted.size(), 1);
        const QVariantMap request = m_platform.functions->callsTo(submitFunction).first().data;
        QCOMPARE(request.value(QStringLiteral("text")).toString(), QStringLiteral("Mehr Karten bitte"));
        QCOMPARE(request.value(QStringLiteral("category")).toString(), QStringLiteral("praise"));
    }

    void refusedSendShowsTheReason_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("message");

        QTest::newRow("daily") << "DAILY" << "Today's limit is reached. You can write again tomorrow.";
        QTest::newRow("too short") << "TOO_SHORT" << "Please write a few more words.";
        // A reason without a text of its own gets the general message.
        QTest::newRow("other") << "BANNED" << "That did not work. Please try again later.";
    }

    void refusedSendShowsTheReason()
    {
        QFETCH(QString, reason);
        QFETCH(QString, message);
        const BackendError refusal = refusedWith(reason);
        // The return type is spelled out because the body only throws, and the lambda would
        // otherwise be deduced to return void.
        m_platform.functions->setHandler(submitFunction, LocalFunctions::PlainHandler([refusal](const QVariantMap &, const CallContext &) -> QVariant {
                                             throw refusal;
                                         }));
        FeedbackViewModel vm;
        // An accepted send reloads an administrator's inbox. Only with this role does the count of
        // 0 list calls at the end show that a refused one does not.
        vm.setIsAdmin(true);
        QSignalSpy accepted(&vm, &FeedbackViewModel::sendAccepted);

        TaskProbe<bool> probe(vm.send(QStringLiteral("Hallo Welt"), QStringLiteral("idea")));
        QVERIFY(probe.waitDone());

        QCOMPARE(probe.value(), false);
        QVERIFY(!vm.sent());
        QVERIFY(!vm.sending());
        QCOMPARE(vm.error(), message);
        QCOMPARE(accepted.size(), 0);
        QCOMPARE(m_platform.functions->callsTo(modelListFunction).size(), 0);
    }

    void aSecondSendWhileOneRunsIsRefused()
    {
        // This handler type returns a task, so the first send stays open until the clock is
        // advanced.
        m_platform.functions->setHandler(submitFunction, LocalFunctions::Handler([](QVariantMap, CallContext) {
                                             return answerAfter(1'000, QVariantMap());
                                         }));
        FeedbackViewModel vm;
        // With an old error in place, the check below shows that the error is cleared when sending
        // starts and not only when it ends.
        vm.setError(QStringLiteral("old"));
        TaskProbe<bool> first(vm.send(QStringLiteral("Erster Text"), QStringLiteral("idea")));
        QTRY_VERIFY(vm.sending());
        QVERIFY(vm.error().isEmpty());

        TaskProbe<bool> second(vm.send(QStringLiteral("Zweiter Text"), QStringLiteral("bug")));
        // The second send is done without any waiting: it is refused on the spot and never reaches
        // the function, as the call count at the end confirms.
        QVERIFY(second.isDone());
        QCOMPARE(second.value(), false);

        m_platform.clock->advance(1'000);
        QVERIFY(first.waitDone());
        QCOMPARE(first.value(), true);
        QCOMPARE(m_platform.functions->callsTo(submitFunction).size(), 1);
    }

    void nextSendClearsThanksAndError()
    {
        FeedbackViewModel vm;
        QVERIFY(awaitTask(vm.send(QStringLiteral("Hallo Welt"), QStringLiteral("idea"))));
        QVERIFY(vm.sent());
        // This failure carries no details, so the error shown is the general message.
        m_platform.functions->failNext(BackendCode::Unavailable);

        QVERIFY(!awaitTask(vm.send(QStringLiteral("Hallo Welt"), QStringLiteral("idea"))));
        QVERIFY(!vm.sent());
        QCOMPARE(vm.error(), QStringLiteral("That did not work. Please try again later."));
    }

    void failedLoadKeepsTheEntries()
    {
        m_inbox->append(modelFeedbackItem(QStringLiteral("a"), QStringLiteral("NEW")));
        FeedbackViewModel vm;
        vm.setIsAdmin(true);
        awaitTask(vm.loadInbox());
        QCOMPARE(vm.inbox().size(), 1);

        m_platform.functions->failNext(BackendCode::PermissionDenied);
        awaitTask(vm.loadInbox());
        // The failed load must not replace the entry from the first load with an empty list.
        QCOMPARE(vm.inbox().size(), 1);
        QCOMPARE(vm.error(), QStringLiteral("That did not work. Please try again later."));
        QVERIFY(!vm.loadingInbox());

        // A later successful load leaves the error line alone.
        m_inbox->append(modelFeedbackItem(QStringLiteral("b"), QStringLiteral("READ")));
        awaitTask(vm.loadInbox());
        QCOMPARE(vm.inbox().size(), 2);
        QVERIFY(!vm.error().isEmpty());
    }

    void statusChangesAtOnce()
    {
        *m_inbox = {modelFeedbackItem(QStringLiteral("a"), QStringLiteral("NEW")), modelFeedbackItem(QStringLiteral("b"), QStringLiteral("NEW"))};
        m_platform.functions->setHandler(statusFunction, LocalFunctions::Handler([](QVariantMap, CallContext) {
                                             return answerAfter(500, QVariantMap());
                                         }));
        FeedbackViewModel vm;
        vm.setIsAdmin(true);
        awaitTask(vm.loadInbox());

        TaskProbe<void> change(vm.setStatus(QStringLiteral("a"), QStringLiteral("READ")));
        // The clock has not moved, so the server has not answered yet and the new status can only
        // have been set locally.
        QCOMPARE(statuses(vm), (QStringList{QStringLiteral("a=READ"), QStringLiteral("b=NEW")}));
        m_platform.clock->advance(500);
        QVERIFY(change.waitDone());

        QCOMPARE(m_platform.functions->callsTo(statusFunction).first().data,
                 (QVariantMap{{QStringLiteral("id"), QStringLiteral("a")}, {QStringLiteral("status"), QStringLiteral("READ")}}));
        // Still the one load from the start: a successful status change does not fetch the list
        // again.
        QCOMPARE(m_platform.functions->callsTo(modelListFunction).size(), 1);
    }

    void refusedStatusChangeReloadsTheServersState()
    {
        *m_inbox = {modelFeedbackItem(QStringLiteral("a"), QStringLiteral("NEW"))};
        FeedbackViewModel vm;
        vm.setIsAdmin(true);
        awaitTask(vm.loadInbox());
        // The single failure is used up by the status call, so the reload that follows it
        // succeeds.
        m_platform.functions->failNext(BackendCode::PermissionDenied);

        awaitTask(vm.setStatus(QStringLiteral("a"), QStringLiteral("ARCHIVED")));

        // The handler still serves the entry as NEW, so the reload replaces the ARCHIVED status
        // that was refused.
        QCOMPARE(statuses(vm), QStringList{QStringLiteral("a=NEW")});
        QCOMPARE(m_platform.functions->callsTo(modelListFunction).size(), 2);
        // The refusal itself is not reported; only a failing reload would be.
        QVERIFY(vm.error().isEmpty());
    }

    void statusChangeOfAnUnknownEntryStillReachesTheServer()
    {
        FeedbackViewModel vm;
        // The inbox was never loaded, so no entry matches; the request is sent all the same and no
        // entry is added.
        awaitTask(vm.setStatus(QStringLiteral("zz"), QStringLiteral("READ")));
        QVERIFY(vm.inbox().isEmpty());
        QCOMPARE(m_platform.functions->callsTo(statusFunction).size(), 1);
    }

    void textRules_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("sendable");

        QTest::newRow("only blanks and line breaks") << QStringLiteral("  \n\t \r\n ") << 0 << false;
        // Trimming comes before counting: eight characters become four, one short of the minimum.
        QTest::newRow("four characters") << QStringLiteral("  abcd  ") << 4 << false;
        QTest::newRow("five characters") << QStringLiteral("abcde") << 5 << true;
        // Counts what a reader sees: two thumbs with skin tone, one flag made of two code points,
        // a precomposed é and an e with a combining accent make 5, although the string has 9 code
        // points.
        QTest::newRow("five emoji with modifiers")
            << QStringLiteral("\U0001F44D\U0001F3FD\U0001F44D\U0001F3FD\U0001F1E9\U0001F1EA\u00e9e\u0301") << 5 << true;
        // Eight code points but four visible characters, so counting code points would let this
        // text through.
        QTest::newRow("four visible, combining marks") << QStringLiteral("e\u0301e\u0301e\u0301e\u0301") << 4 << false;
    }

    void textRules()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QFETCH(bool, sendable);
        FeedbackViewModel vm;
        QCOMPARE(FeedbackViewModel::characterCount(FeedbackViewModel::trimmed(text)), count);
        // canSend gets the raw text and so has to trim it itself; the view model is new, so no
        // running send affects the result.
        QCOMPARE(vm.canSend(text), sendable);
    }

    void categoryLabels_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("label");

        QTest::newRow("idea de") << "de" << "idea" << "Idee";
        QTest::newRow("bug en") << "en" << "bug" << "Problem";
        QTest::newRow("praise de") << "de" << "praise" << "Lob";
        QTest::newRow("other en") << "en" << "other" << "Other";
        // An unknown category is shown under the label for other, while the entry itself keeps the
        // value it was read with.
        QTest::newRow("unknown de") << "de" << "rant" << "Sonstiges";
        // Categories are matched with their exact case, so "Idea" counts as unknown.
        QTest::newRow("capitalised en") << "en" << "Idea" << "Other";
    }

    void categoryLabels()
    {
        QFETCH(QString, language);
        QFETCH(QString, category);
        QFETCH(QString, label);
        m_platform.setLanguage(language);
        QCOMPARE(FeedbackViewModel::categoryLabel(category), label);
    }

private:
    TestPlatform m_platform;
    // Shared with the list handler from init, so tests change the contents and keep the pointer.
    std::shared_ptr<QVariantList> m_inbox;
};

QUILLMERE_TEST_GUILESS_MAIN(FeedbackViewModelTest)
#include "FeedbackViewModelTest.moc"
