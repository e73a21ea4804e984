/*
 * Runs the feedback functions of the embedded backend on a test platform with its own database,
 * clock and sign-in. A test signs a rider in, sends or reads feedback through the shared
 * repository, and compares the reason a refused call carries, where an empty reason stands for
 * success. The role that decides who may read is a plain document in the same database the
 * functions use, and the daily limit moves with the test clock, so no test waits for real time.
 */
#include "feedback/FeedbackApiError.h"
#include "feedback/FeedbackRepository.h"
#include "feedback/LocalFeedbackFunctions.h"
#include "TestRunner.h"

#include "Platform.h"
#include "backend/DocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFunctions.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QTest>

namespace {

// Turns the outcome of a task into one comparable string: empty for success, the error's reason
// for a FeedbackApiError, and a marker when the task does not end in time. An exception of another
// type is not caught here and leaves the function.
QString reasonOf(QCoro::Task<> task)
{
    TaskProbe<void> probe(std::move(task));
    if (!probe.waitDone())
        return QStringLiteral("<still running>");
    if (!probe.failed())
        return QString();
    try {
        std::rethrow_exception(probe.error());
    } catch (const FeedbackApiError &error) {
        return error.reason();
    }
}

} // namespace

// The embedded backend's feedback functions, driven through the app's own repository.
class LocalFeedbackFunctionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_platform = TestPlatform::install();
        // The functions get the platform's own database and clock, so the roles written by
        // signIn() and the steps of the clock reach them.
        registerLocalFeedbackFunctions(*m_platform.functions, *m_platform.database, *m_platform.clock);
    }

    void cleanup() { Platform::uninstall(); }

    void riderSendsAdministratorReadsAndArchives()
    {
        signIn(QStringLiteral("rider@example.com"), QStringLiteral("MEMBER"));
        QCOMPARE(reasonOf(repository().submit(QStringLiteral("  Mehr Karten bitte  "), QStringLiteral("idea"))), QString());
        // Gives the two entries different times, so the newest-first order checked below does not
        // rest on a tie.
        m_platform.clock->advance(1'000);
        QCOMPARE(reasonOf(repository().submit(QStringLiteral("Absturz beim Start"), QStringLiteral("bug"))), QString());
        // A member may send feedback but not read the list.
        QCOMPARE(reasonOf(listOnly()), QStringLiteral("ERROR"));

        signIn(QStringLiteral("admin@example.com"), QStringLiteral("ADMIN"));
        QList<FeedbackEntry> entries = awaitTask(repository().list());
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0).text, QStringLiteral("Absturz beim Start"));
        QCOMPARE(entries.at(1).text, QStringLiteral("Mehr Karten bitte"));
        QCOMPARE(entries.at(1).user, QStringLiteral("rider@example.com"));
        QCOMPARE(entries.at(1).status, QStringLiteral("NEW"));
        QCOMPARE(entries.at(1).platform, QStringLiteral("ios"));

        QCOMPARE(reasonOf(repository().setStatus(entries.at(1).id, QStringLiteral("ARCHIVED"))), QString());
        // An archived entry does not go back to NEW, and an unknown id is refused with the same
        // reason.
        QCOMPARE(reasonOf(repository().setStatus(entries.at(1).id, QStringLiteral("NEW"))), QStringLiteral("ERROR"));
        QCOMPARE(reasonOf(repository().setStatus(QStringLiteral("missing"), QStringLiteral("READ"))), QStringLiteral("ERROR"));
        // Read again to show that the refused change left the entry archived.
        entries = awaitTask(repository().list());
        QCOMPARE(entries.at(1).status, QStringLiteral("ARCHIVED"));
    }

    void shortTextsAndTheDailyLimitAreRefused()
    {
        signIn(QStringLiteral("rider@example.com"), QStringLiteral("MEMBER"));
        // Seven characters as typed, but only four once the white space around them is trimmed.
        // The refusal does not count towards the day: five more texts still go through below.
        QCOMPARE(reasonOf(repository().submit(QStringLiteral(" abcd \n"), QStringLiteral("idea"))), QStringLiteral("TOO_SHORT"));
        for (int i = 0; i < 5; ++i)
            QCOMPARE(reasonOf(repository().submit(QStringLiteral("Noch eine Idee"), QStringLiteral("idea"))), QString());
        QCOMPARE(reasonOf(repository().submit(QStringLiteral("Noch eine Idee"), QStringLiteral("idea"))), QStringLiteral("DAILY"));

        // A full day later the same rider may send again.
        m_platform.clock->advance(24 * 60 * 60 * 1000);
        QCOMPARE(reasonOf(repository().submit(QStringLiteral("Am nächsten Tag"), QStringLiteral("idea"))), QString());
    }

    void signedOutRidersCannotSend()
    {
        QCOMPARE(reasonOf(repository().submit(QStringLiteral("Hallo Welt"), QStringLiteral("idea"))), QStringLiteral("ERROR"));
    }

private:
    static FeedbackRepository &repository() { return FeedbackRepository::shared(); }

    // Drops the list, so that the call fits reasonOf(), which takes a task without a result.
    static QCoro::Task<> listOnly()
    {
        co_await FeedbackRepository::shared().list();
    }

    void signIn(const QString &email, const QString &role)
    {
        // Creating the account also signs it in, which the repository calls that follow rely on.
        // An earlier rider is signed out first, so a test can change roles midway.
        m_platform.auth->signOut();
        const QString uid = awaitTask(m_platform.auth->createAccount(email, QStringLiteral("secret-123"))).uid;
        awaitTask(m_platform.database->set(DocumentPath(QStringLiteral("users"), uid), {{QStringLiteral("role"), role}}));
    }

    TestPlatform m_platform;
};

QUILLMERE_TEST_GUILESS_MAIN(LocalFeedbackFunctionsTest)
#include "LocalFeedbackFunctionsTest.moc"
