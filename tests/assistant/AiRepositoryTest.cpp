// The assistant client: what each operation sends and reads, and how failures become screen texts.
#include "TestRunner.h"

#include "client/AiApiError.h"
#include "client/AiRepository.h"

#include "backend/BackendError.h"
#include "backend/local/LocalFunctions.h"
#include "testing/TaskProbe.h"
#include "testing/TestPlatform.h"

#include <QTest>

namespace {

// Runs one hint request and hands back the exception it ends with. The test has to arrange the
// failure beforehand. The result is null when the task does not finish in time or succeeds.
std::exception_ptr hintFailure()
{
    TaskProbe<QString> probe(AiRepository::shared().problemHint(QStringLiteral("E_BIKE"), QString(), QString(),
                                                                 QStringLiteral("quietscht laut"), QStringLiteral("de")));
    if (!probe.waitDone() || !probe.failed())
        return nullptr;
    return probe.error();
}

// Ignores what was sent and gives the same answer to all calls of that function. The answer is
// captured by value, so the handler stays usable after the caller's variable is gone.
void answerWith(LocalFunctions &functions, const QString &name, const QVariant &answer)
{
    functions.setHandler(name, LocalFunctions::PlainHandler([answer](const QVariantMap &, const CallContext &) { return answer; }));
}

// Images travel as a QVariantList of texts. Comparing recorded data with a QStringList inside the
// map would fail, because the two are different QVariant types.
QVariantList imageList(const QStringList &images)
{
    QVariantList list;
    for (const QString &image : images)
        list.append(image);
    return list;
}

} // namespace

class AiRepositoryTest : public QObject
{
    Q_OBJECT

private:
    TestPlatform p;

private Q_SLOTS:
    // Installs the platform anew before each test. Tests that count recorded calls or read them by
    // index rely on starting with none.
    void init() { p = TestPlatform::install(); }

    void hintSendsItsFiveTextsAndReadsTheAnswer_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<QString>("hint");
        QTest::newRow("answer") << QVariant(QVariantMap{{QStringLiteral("answer"), QStringLiteral("Kette ölen.")}})
                                << QStringLiteral("Kette ölen.");
        // An answer of the wrong kind gives an empty hint and no failure.
        QTest::newRow("answer of another kind") << QVariant(QVariantMap{{QStringLiteral("answer"), 3}}) << QString();
        // Here the whole answer is a text instead of a map. It must not be taken as the hint, even
        // though it would read like one.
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
        // Compares the complete map: the empty model has to be sent as a key with an empty text,
        // and no further key may be added.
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
        // A known reason replaces the server's own text, which is "Serverfehler" in all rows, with
        // a text in the device's language.
        QTest::newRow("known reason") << QVariantMap{{QStringLiteral("reason"), QStringLiteral("CHAT_FULL")}}
                                      << QStringLiteral("Dieser Chat ist voll. Setze ihn in einem neuen Chat fort.")
                                      << QStringLiteral("This chat is full. Continue it in a new chat.");
        // Reasons are matched with exact case. An unknown one falls back to the server's text,
        // which is shown unchanged in both languages.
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
        // The handler throws in place of answering, so the failure takes the path through the
        // repository that a refusal by the server takes.
        p.functions->setHandler(QStringLiteral("aiProblemHint"), LocalFunctions::PlainHandler([details](const QVariantMap &, const CallContext &) -> QVariant {
                                    throw BackendError(ErrorDomain::functions, BackendCode::FailedPrecondition,
                                                       QStringLiteral("Serverfehler"), details);
                                }));
        // The failure is caught once and turned into text twice. The language must therefore be
        // looked up in aiMessage(), not fixed when the error is made.
        const std::exception_ptr failure = hintFailure();
        QVERIFY(failure);
        QCOMPARE(aiMessage(failure), german);
        p.setLanguage(QStringLiteral("en"));
        QCOMPARE(aiMessage(failure), english);
    }

    void everyOperationCallsItsFunctionWithItsKeys()
    {
        // All nine functions answer with a text instead of a map, so the calls below also show
        // that no operation fails on such an answer but returns its empty record.
        for (const QString &name : {QStringLiteral("aiStatus"), QStringLiteral("aiChatSend"), QStringLiteral("aiChatContinue"),
                                    QStringLiteral("aiChatGet"), QStringLiteral("aiChatList"), QStringLiteral("aiChatDelete"),
                                    QStringLiteral("aiWishSubmit"), QStringLiteral("aiWishReviewList"),
                                    QStringLiteral("aiWishReviewDecide")})
            answerWith(*p.functions, name, QStringLiteral("not a dictionary"));
        AiRepository &repository = AiRepository::shared();
        QCOMPARE(awaitTask(repository.status()), AiStatus());
        // The spaces around the question must reach the server untouched. With nullopt as the
        // chat, the call must not contain a chatId key at all.
        QCOMPARE(awaitTask(repository.send(std::nullopt, QStringLiteral(" Frage "), {QStringLiteral("A"), QStringLiteral("B")})), AiReply());
        // An empty chat id is not the same as none: the key is sent with an empty text, as the
        // check of call 2 expects.
        awaitTask(repository.send(QString(), QStringLiteral("x"), {}));
        awaitTask(repository.send(QStringLiteral("c1"), QStringLiteral("x"), {}));
        QCOMPARE(awaitTask(repository.continueChat(QStringLiteral("c1"))), QString());
        // The unusable answer has no id, so the record keeps the one that was asked for.
        QCOMPARE(awaitTask(repository.chat(QStringLiteral("c1"))).id, QStringLiteral("c1"));
        QVERIFY(awaitTask(repository.chats()).isEmpty());
        awaitTask(repository.deleteChat(QStringLiteral("c1")));
        QCOMPARE(awaitTask(repository.submitWish(QStringLiteral("Mehr Karten"), {QStringLiteral("J")}, true)), AiWishResult());
        QVERIFY(awaitTask(repository.reviewList()).isEmpty());
        awaitTask(repository.reviewDecide(QStringLiteral("w1"), false));

        const QList<RecordedCall> &calls = p.functions->calls();
        // Nine functions but eleven calls, because send() runs three times: without a chat, with
        // an empty id and with "c1". The indices below follow the order of the calls above.
        QCOMPARE(calls.size(), 11);
        // The time limit has to be passed explicitly by each operation, since it is part of the
        // recorded call.
        for (const RecordedCall &call : calls)
            QCOMPARE(call.timeoutMs, AiRepository::callTimeoutMs);
        const QVariantMap none;
        QCOMPARE(calls.at(0).data, none);
        QCOMPARE(calls.at(1).data, (QVariantMap{{QStringLiteral("text"), QStringLiteral(" Frage ")},
                                                {QStringLiteral("images"), imageList({QStringLiteral("A"), QStringLiteral("B")})}}));
        QCOMPARE(calls.at(2).data, (QVariantMap{{QStringLiteral("text"), QStringLiteral("x")},
                                                {QStringLiteral("images"), QVariantList()},
                                                {QStringLiteral("chatId"), QString()}}));
        QCOMPARE(calls.at(3).data.value(QStringLiteral("chatId")), QVariant(QStringLiteral("c1")));
        // 4 is the continuation, 5 the reading of a chat and 7 its deletion. All three send just
        // the chat id; 6, the list in between, sends nothing.
        for (int i : {4, 5, 7})
            QCOMPARE(calls.at(i).data, (QVariantMap{{QStringLiteral("chatId"), QStringLiteral("c1")}}));
        QCOMPARE(calls.at(6).data, none);
        // The follow-up mark is sent as a bool. The map comparison would also notice a missing key
        // or one of another type.
        QCOMPARE(calls.at(8).data, (QVariantMap{{QStringLiteral("text"), QStringLiteral("Mehr Karten")},
                                                {QStringLiteral("images"), imageList({QStringLiteral("J")})},
                                                {QStringLiteral("followUp"), true}}));
        QCOMPARE(calls.at(9).data, none);
        QCOMPARE(calls.at(10).data, (QVariantMap{{QStringLiteral("id"), QStringLiteral("w1")}, {QStringLiteral("approve"), false}}));
        QStringList names;
        for (const RecordedCall &call : calls)
            names.append(call.name);
        // Ties the indices to function names, so data that is right but sent to the wrong function
        // would fail here.
        QCOMPARE(names, (QStringList{QStringLiteral("aiStatus"), QStringLiteral("aiChatSend"), QStringLiteral("aiChatSend"),
                                     QStringLiteral("aiChatSend"), QStringLiteral("aiChatContinue"), QStringLiteral("aiChatGet"),
                                     QStringLiteral("aiChatList"), QStringLiteral("aiChatDelete"), QStringLiteral("aiWishSubmit"),
                                     QStringLiteral("aiWishReviewList"), QStringLiteral("aiWishReviewDecide")}));
    }

    void answersAreReadIntoTheirRecords()
    {
        // The ids are given as b, then a. The order of the server has to survive, so sorting in
        // the client would be noticed.
        answerWith(*p.functions, QStringLiteral("aiChatList"),
                   QVariantMap{{QStringLiteral("chats"), QVariantList{QVariantMap{{QStringLiteral("id"), QStringLiteral("b")}},
                                                                      QVariantMap{{QStringLiteral("id"), QStringLiteral("a")},
                                                                                  {QStringLiteral("closed"), true}}}}});
        answerWith(*p.functions, QStringLiteral("aiChatContinue"), QVariantMap{{QStringLiteral("chatId"), QStringLiteral("n")}});
        answerWith(*p.functions, QStringLiteral("aiWishReviewList"),
                   QVariantMap{{QStringLiteral("items"), QVariantList{QVariantMap{{QStringLiteral("id"), QStringLiteral("w")},
                                                                                  {QStringLiteral("score"), qint64(8)}}}}});
        answerWith(*p.functions, QStringLiteral("aiChatSend"),
                   QVariantMap{{QStringLiteral("chatId"), QStringLiteral("c")}, {QStringLiteral("reply"), QStringLiteral("Ok")},
                               {QStringLiteral("tokens"), qint64(30)}, {QStringLiteral("tokenLimit"), qint64(4000)},
                               {QStringLiteral("closed"), false}});
        AiRepository &repository = AiRepository::shared();
        const QList<AiChatSummary> chats = awaitTask(repository.chats());
        QCOMPARE(chats.size(), 2);
        QCOMPARE(chats.at(0).id, QStringLiteral("b"));
        QVERIFY(chats.at(1).closed);
        // Continuing chat "c" returns the id of another chat, "n", and later messages have to be
        // sent to that one.
        QCOMPARE(awaitTask(repository.continueChat(QStringLiteral("c"))), QStringLiteral("n"));
        // The list is read from the key "items" here, while the chat list above uses "chats".
        const QList<AiWishItem> items = awaitTask(repository.reviewList());
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().score, 8);
        QCOMPARE(awaitTask(repository.send(std::nullopt, QStringLiteral("x"), {})),
                 (AiReply{QStringLiteral("c"), QStringLiteral("Ok"), 30, 4000, false}));
    }

    void aFailureOfEveryOperationIsMapped()
    {
        // Makes the next call fail with a reason, without needing a handler for the function.
        p.functions->failNext(BackendCode::FailedPrecondition, 1, {{QStringLiteral("reason"), QStringLiteral("WEEK_USED")}});
        TaskProbe<AiWishResult> probe(AiRepository::shared().submitWish(QStringLiteral("x"), {}, false));
        QVERIFY(probe.waitDone());
        QVERIFY(probe.failed());
        // The reason must survive the way through the task: without it the text for a used-up week
        // could not be chosen.
        QCOMPARE(aiMessage(probe.error()), QStringLiteral("Diese Woche hast du deinen Versuch schon genutzt."));
    }

    void emptyServerTextShowsTheGeneralText()
    {
        p.setLanguage(QStringLiteral("en"));
        // With neither a reason nor a server text there is nothing specific to show, so the
        // general sentence is used instead of an empty message.
        QCOMPARE(AiApiError(QString(), QString()).userMessage(), QStringLiteral("That did not work. Please try again."));
        // An empty reason reads as "ERROR", so code that compares reasons does not have to handle
        // an empty one.
        QCOMPARE(AiApiError(QString(), QString()).reason(), QStringLiteral("ERROR"));
    }

    void resetTimeFallsBackToNextAt()
    {
        // "resetAt" is present but is a text, so it does not count as a time. The fallback must
        // look at the kind of value and not just at whether the key exists; the number 1700 in
        // "nextAt" is used.
        p.functions->failNext(BackendCode::ResourceExhausted, 1,
                              {{QStringLiteral("reason"), QStringLiteral("DAILY")}, {QStringLiteral("resetAt"), QStringLiteral("soon")},
                               {QStringLiteral("nextAt"), qint64(1700)}});
        const std::exception_ptr failure = hintFailure();
        // An exception_ptr gives no access to its object, so it is thrown again to reach reason()
        // and resetAt().
        try {
            std::rethrow_exception(failure);
        } catch (const AiApiError &error) {
            QCOMPARE(error.reason(), QStringLiteral("DAILY"));
            QCOMPARE(error.resetAt(), std::optional<double>(1700));
            // Leaves the test on success. Any other exception is swallowed by the handler below
            // and runs into the QFAIL.
            return;
        } catch (...) {
        }
        QFAIL("no AiApiError");
    }

    void otherFailuresMeanNoConnection()
    {
        p.setLanguage(QStringLiteral("en"));
        // Built by hand and never passed through the repository, so aiMessage() meets an exception
        // that is no AiApiError. Its own text "offline" must not reach the screen.
        const std::exception_ptr failure =
            std::make_exception_ptr(BackendError(ErrorDomain::database, BackendCode::Unavailable, QStringLiteral("offline")));
        QCOMPARE(aiMessage(failure), QStringLiteral("No connection. Please try again."));
        // An exception from outside the backend gets the same sentence, so aiMessage() has an
        // answer for types it does not know.
        QCOMPARE(aiMessage(std::make_exception_ptr(std::runtime_error("x"))), QStringLiteral("No connection. Please try again."));
    }
};

QUILLMERE_TEST_MAIN(AiRepositoryTest)

#include "AiRepositoryTest.moc"
