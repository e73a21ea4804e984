// The assistant client: the hint request and answer, and how failures become screen texts.
#include "TestRunner.h"

#include "client/AiApiError.h"
#include "client/AiRepository.h"

#include "backend/BackendError.h"
#include "backend/local/LocalFunctions.h"
#include "testing/TaskProbe.h"
#include "testing/TestPlatform.h"

#include <QTest>

namespace {

std::exception_ptr hintFailure()
{
    TaskProbe<QString> probe(AiRepository::shared().problemHint(QStringLiteral("E_BIKE"), QString(), QString(),
                                                                 QStringLiteral("quietscht laut"), QStringLiteral("de")));
    if (!probe.waitDone() || !probe.failed())
        return nullptr;
    return probe.error();
}

} // namespace

class AiRepositoryTest : public QObject
{
    Q_OBJECT

private:
    TestPlatform p;

private Q_SLOTS:
    void init() { p = TestPlatform::install(); }

    void hintSendsItsFiveTextsAndReadsTheAnswer_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<QString>("hint");
        QTest::newRow("answer") << QVariant(QVariantMap{{QStringLiteral("answer"), QStringLiteral("Kette ölen.")}})
                                << QStringLiteral("Kette ölen.");
        QTest::newRow("answer of another kind") << QVariant(QVariantMap{{QStringLiteral("answer"), 3}}) << QString();
        QTest::newRow("no dictionary") << QVariant(QStringLiteral("Kette ölen.")) << QString();
    }

    void hintSendsItsFiveTextsAndReadsTheAnswer()
    {
        QFETCH(QVariant, answer);
        QFETCH(QString, hint);
        p.functions->setHandler(QStringLiteral("aiProblemHint"),
                                LocalFunctions::PlainHandler([answer](const QVariantMap &, const CallContext &) { return answer; }));
        QCOMPARE(awaitTask(AiRepository::shared().problemHint(QStringLiteral("E_BIKE"), QStringLiteral("Kettwerk"),
                                                              QString(), QStringLiteral("quietscht"), QStringLiteral("en"))),
                 hint);
        const RecordedCall call = p.functions->callsTo(QStringLiteral("aiProblemHint")).first();
        QCOMPARE(call.data, (QVariantMap{{QStringLiteral("category"), QStringLiteral("E_BIKE")},
                                         {QStringLiteral("brand"), QStringLiteral("Kettwerk")},
                                         {QStringLiteral("model"), QString()},
                                         {QStringLiteral("text"), QStringLiteral("quietscht")},
                                         {QStringLiteral("lang"), QStringLiteral("en")}}));
        QCOMPARE(call.timeoutMs, AiRepository::callTimeoutMs);
    }

    void serverReasonsBecomeTexts_data()
    {
        QTest::addColumn<QVariantMap>("details");
        QTest::addColumn<QString>("german");
        QTest::addColumn<QString>("english");
        QTest::newRow("known reason") << QVariantMap{{QStringLiteral("reason"), QStringLiteral("CHAT_FULL")}}
                                      << QStringLiteral("Dieser Chat ist voll. Setze ihn in einem neuen Chat fort.")
                                      << QStringLiteral("This chat is full. Continue it in a new chat.");
        QTest::newRow("reason in other case shows the server's text")
            << QVariantMap{{QStringLiteral("reason"), QStringLiteral("chat_full")}} << QStringLiteral("Serverfehler")
            << QStringLiteral("Serverfehler");
        QTest::newRow("no details") << QVariantMap() << QStringLiteral("Serverfehler") << QStringLiteral("Serverfehler");
    }

    void serverReasonsBecomeTexts()
    {
        QFETCH(QVariantMap, details);
        QFETCH(QString, german);
        QFETCH(QString, english);
        p.functions->setHandler(QStringLiteral("aiProblemHint"), LocalFunctions::PlainHandler([details](const QVariantMap &, const CallContext &) -> QVariant {
                                    throw BackendError(ErrorDomain::functions, BackendCode::FailedPrecondition,
                                                       QStringLiteral("Serverfehler"), details);
                                }));
        const std::exception_ptr failure = hintFailure();
        QVERIFY(failure);
        QCOMPARE(aiMessage(failure), german);
        p.setLanguage(QStringLiteral("en"));
        QCOMPARE(aiMessage(failure), english);
    }

    void emptyServerTextShowsTheGeneralText()
    {
        p.setLanguage(QStringLiteral("en"));
        QCOMPARE(AiApiError(QString(), QString()).userMessage(), QStringLiteral("That did not work. Please try again."));
        QCOMPARE(AiApiError(QString(), QString()).reason(), QStringLiteral("ERROR"));
    }

    void resetTimeFallsBackToNextAt()
    {
        p.functions->failNext(BackendCode::ResourceExhausted, 1,
                              {{QStringLiteral("reason"), QStringLiteral("DAILY")}, {QStringLiteral("resetAt"), QStringLiteral("soon")},
                               {QStringLiteral("nextAt"), qint64(1700)}});
        const std::exception_ptr failure = hintFailure();
        try {
            std::rethrow_exception(failure);
        } catch (const AiApiError &error) {
            QCOMPARE(error.reason(), QStringLiteral("DAILY"));
            QCOMPARE(error.resetAt(), std::optional<double>(1700));
            return;
        } catch (...) {
        }
        QFAIL("no AiApiError");
    }

    void otherFailuresMeanNoConnection()
    {
        p.setLanguage(QStringLiteral("en"));
        const std::exception_ptr failure =
            std::make_exception_ptr(BackendError(ErrorDomain::database, BackendCode::Unavailable, QStringLiteral("offline")));
        QCOMPARE(aiMessage(failure), QStringLiteral("No connection. Please try again."));
        QCOMPARE(aiMessage(std::make_exception_ptr(std::runtime_error("x"))), QStringLiteral("No connection. Please try again."));
    }
};

QUILLMERE_TEST_MAIN(AiRepositoryTest)

#include "AiRepositoryTest.moc"
