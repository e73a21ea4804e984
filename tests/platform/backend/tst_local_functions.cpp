/*
 * Exercises the local server functions. A call converts its payload to the types the wire carries,
 * records it, runs the handler registered under its name and returns the converted answer, or an
 * error, through the task. Handlers are given as plain lambdas, as coroutines or as lambdas that
 * return another coroutine's task. Tests with delays advance a shared test clock by hand and watch
 * the call through a TaskProbe, which checks time-outs to the millisecond. Most build a Server;
 * the language test installs a whole test platform instead.
 */
#include "BackendErrorOf.h"
#include "backend/FieldValue.h"
#include "backend/local/GoogleTokenRegistry.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFunctions.h"
#include "Platform.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "testing/TestPlatform.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "TestRunner.h"

#include <QDateTime>
#include <QTest>

#include <cmath>
#include <limits>

namespace {

// The answer is taken by value because the coroutine outlives the expression that called it: a
// reference to a temporary would dangle after the sleep. The clock is a reference and must outlive
// the task.
QCoro::Task<QVariant> answerAfter(Clock &clock, qint64 delayMs, QVariant answer)
{
    co_await clock.sleep(delayMs);
    co_return answer;
}

// The exception is kept in the task and rethrown to whoever awaits it, so a handler built on this
// fails late, not at the moment it is called.
QCoro::Task<QVariant> failAfter(Clock &clock, qint64 delayMs, BackendError error)
{
    co_await clock.sleep(delayMs);
    throw error;
}

// The local server functions with the local authentication that names their callers.
struct Server
{
    // The order of the members matters. Auth holds on to the clock and functions to both, so the
    // clock is built first and destroyed last.
    TestClock clock;
    LocalAuth auth{clock, std::make_shared<GoogleTokenRegistry>(clock), {}, 1000};
    LocalFunctions functions{clock, &auth};
};

} // namespace

class LocalFunctionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Follows one call in both directions: what the handler receives, what the caller gets back
    // and what the call log keeps.
    void handlerGetsThePayloadAndTheCaller()
    {
        Server server;
        // Creating the account also signs it in, which is why the call below carries its uid
        // without a separate sign-in.
        const AuthAccount rider = awaitTask(server.auth.createAccount(QStringLiteral("rider@example.com"),
                                                                      QStringLiteral("secret-1")));
        QVariantMap received;
        CallContext caller;
        // The captures are references to locals of the test, which live until the awaited call has
        // finished.
        server.functions.setHandler(QStringLiteral("startSafetyRide"),
                                    [&](QVariantMap request, CallContext context) -> QCoro::Task<QVariant> {
                                        received = request;
                                        caller = context;
                                        co_return QVariantMap{{QStringLiteral("rideId"), QStringLiteral("r1")},
                                                              {QStringLiteral("count"), 3},
                                                              {QStringLiteral("ratio"), 0.5},
                                                              {QStringLiteral("none"), nullValue()}};
                                    });

        // Mixes types that change on the way with types that do not: int, float, QStringList and
        // an invalid QVariant each arrive as something else.
        const QVariantMap payload{{QStringLiteral("int"), 7},
                                  {QStringLiteral("big"), QVariant::fromValue(qint64(1) << 53)},
                                  {QStringLiteral("flag"), true},
                                  {QStringLiteral("text"), QStringLiteral("Grüße")},
                                  {QStringLiteral("names"), QStringList{QStringLiteral("a"), QStringLiteral("b")}},
                                  {QStringLiteral("nested"), QVariantMap{{QStringLiteral("x"), 1.25f}}},
                                  {QStringLiteral("nothing"), QVariant()}};
        const QVariant answer = awaitTask(server.functions.call(QStringLiteral("startSafetyRide"), payload));

        QCOMPARE(caller.uid, rider.uid);
        QCOMPARE(caller.email, QStringLiteral("rider@example.com"));
        // The handler sees what the wire carries: 64-bit integers, doubles, lists, null.
        QCOMPARE(received.value(QStringLiteral("int")).typeId(), QMetaType::LongLong);
        // This is 9007199254740992, far beyond 32 bits, so a conversion through int would lose it.
        QCOMPARE(received.value(QStringLiteral("big")).toLongLong(), qint64(1) << 53);
        QCOMPARE(received.value(QStringLiteral("flag")).typeId(), QMetaType::Bool);
        QCOMPARE(received.value(QStringLiteral("text")).toString(), QStringLiteral("Grüße"));
        QCOMPARE(received.value(QStringLiteral("names")).typeId(), QMetaType::QVariantList);
        const QVariant nestedX = received.value(QStringLiteral("nested")).toMap().value(QStringLiteral("x"));
        QCOMPARE(nestedX.typeId(), QMetaType::Double);
        // 1.25 is a sum of powers of two, so widening it from float to double is exact and the
        // comparison needs no tolerance.
        QCOMPARE(nestedX.toDouble(), 1.25);
        // The invalid QVariant arrives as an explicit null under its key instead of being left
        // out.
        QCOMPARE(received.value(QStringLiteral("nothing")).typeId(), QMetaType::Nullptr);

        const QVariantMap result = answer.toMap();
        QCOMPARE(answer.typeId(), QMetaType::QVariantMap);
        // Answers are converted by the same rule as payloads: the int 3 from the handler comes
        // back as a 64-bit integer.
        QCOMPARE(result.value(QStringLiteral("count")).typeId(), QMetaType::LongLong);
        QCOMPARE(result.value(QStringLiteral("ratio")).typeId(), QMetaType::Double);
        QCOMPARE(result.value(QStringLiteral("none")).typeId(), QMetaType::Nullptr);

        QCOMPARE(server.functions.calls().size(), 1);
        const RecordedCall call = server.functions.calls().first();
        QCOMPARE(call.name, QStringLiteral("startSafetyRide"));
        QCOMPARE(call.uid, rider.uid);
        // The log holds the converted payload, so it is compared with what the handler saw and not
        // with the original map.
        QCOMPARE(call.data, received);
        // The call named no time-out, so the default was filled in and recorded.
        QCOMPARE(call.timeoutMs, Functions::defaultTimeoutMs);
        QCOMPARE(server.functions.region(), QStringLiteral("europe-west3"));
    }

    void signedOutCallerHasNoUidAndAnswersNeedNotBeDictionaries()
    {
        Server server;
        // A plain lambda serves as a handler too. It answers with a list just for an empty uid, so
        // the list itself proves that the caller was signed out.
        server.functions.setHandler(QStringLiteral("aiStatus"),
                                    [](const QVariantMap &, const CallContext &context) -> QVariant {
                                        return context.uid.isEmpty() ? QVariant(QVariantList{1, 2}) : QVariant(0);
                                    });
        const QVariant answer = awaitTask(server.functions.call(QStringLiteral("aiStatus"), {}, 100'000));
        // The extra parentheses are needed: the preprocessor does not see braces as grouping and
        // would split the macro argument at the comma.
        QCOMPARE(answer.toList(), (QVariantList{qint64(1), qint64(2)}));
        QCOMPARE(server.functions.callsTo(QStringLiteral("aiStatus")).first().uid, QString());
        QCOMPARE(server.functions.callsTo(QStringLiteral("aiStatus")).first().timeoutMs, 100'000);
    }

    // Payload, log and answer must be separate values: the handler changes its request and the
    // caller changes the answer, and neither change may show up on the other side.
    void aHandlerCannotChangeWhatTheCallerHolds()
    {
        Server server;
        QVariantMap kept;
        server.functions.setHandler(QStringLiteral("echo"), [&](QVariantMap request, CallContext) -> QCoro::Task<QVariant> {
            request[QStringLiteral("list")] = QVariantList{QStringLiteral("changed")};
            kept = request;
            co_return request;
        });
        const QVariantMap payload{{QStringLiteral("list"), QVariantList{QStringLiteral("original")}}};
        QVariantMap answer = awaitTask(server.functions.call(QStringLiteral("echo"), payload)).toMap();
        answer[QStringLiteral("extra")] = 1;

        QCOMPARE(payload.value(QStringLiteral("list")).toList(), QVariantList{QStringLiteral("original")});
        // The handler overwrote this list in its own copy; the log must still show what was sent.
        QCOMPARE(server.functions.calls().first().data, payload);
        QVERIFY(!kept.contains(QStringLiteral("extra")));
    }

    void valuesTheWireCannotCarryAreRefused_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("time stamp") << QVariant(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
        QTest::newRow("bytes") << QVariant(QByteArray("raw"));
        QTest::newRow("not a number") << QVariant(std::nan(""));
        QTest::newRow("infinity") << QVariant(std::numeric_limits<double>::infinity());
        // The largest quint64 is 18446744073709551615, while a signed 64-bit integer ends at
        // 9223372036854775807.
        QTest::newRow("unsigned beyond 63 bits") << QVariant::fromValue(std::numeric_limits<quint64>::max());
        QTest::newRow("field value") << FieldValue::serverTimestamp();
        // The number 1 in front is acceptable, so the check has to go on into every element of a
        // list and not stop at the container.
        QTest::newRow("nested in a list") << QVariant(QVariantList{1, QByteArray("raw")});
    }

    // A refused payload stops the call before anything else happens: the handler does not run and
    // the log stays empty.
    void valuesTheWireCannotCarryAreRefused()
    {
        QFETCH(QVariant, value);
        Server server;
        bool reached = false;
        server.functions.setHandler(QStringLiteral("f"), [&](const QVariantMap &, const CallContext &) -> QVariant {
            reached = true;
            return {};
        });
        const auto error = backendErrorOf(server.functions.call(QStringLiteral("f"), {{QStringLiteral("v"), value}}));
        QVERIFY(error);
        QVERIFY(error->is(ErrorDomain::functions, BackendCode::InvalidArgument));
        // The message tells where the bad value sits: data stands for the payload and v is the key
        // used above.
        QVERIFY2(error->message().contains(QStringLiteral("data.v")), qPrintable(error->message()));
        QVERIFY(!reached);
        // This differs from calls that fail later: an unknown function or an injected failure
        // still leaves an entry in the log.
        QVERIFY(server.functions.calls().isEmpty());
    }

    void handlerErrorsReachTheCallerWithTheirDetails()
    {
        Server server;
        // This lambda is no coroutine; it passes on the task of failAfter, whose own frame holds
        // the error during the delay.
        server.functions.setHandler(QStringLiteral("aiChatSend"), [&](QVariantMap, CallContext) {
            return failAfter(server.clock, 10,
                             BackendError(ErrorDomain::functions, BackendCode::ResourceExhausted,
                                          QStringLiteral("Chat is full"),
                                          {{QStringLiteral("reason"), QStringLiteral("CHAT_FULL")},
                                           {QStringLiteral("nextAt"), 1'767'225'600'000LL}}));
        });
        TaskProbe<QVariant> probe(server.functions.call(QStringLiteral("aiChatSend"), {}));
        // Exactly the handler's delay: its sleep ends here and the failure travels through to the
        // probe.
        server.clock.advance(10);
        QVERIFY(probe.failed());
        // The probe keeps a bare exception pointer, so rethrowing is the way to get the typed
        // error with its details.
        try {
            std::rethrow_exception(probe.error());
        } catch (const BackendError &error) {
            QVERIFY(error.is(ErrorDomain::functions, BackendCode::ResourceExhausted));
            QCOMPARE(error.message(), QStringLiteral("Chat is full"));
            QCOMPARE(error.details().value(QStringLiteral("reason")).toString(), QStringLiteral("CHAT_FULL"));
            // Details keep their type as well: a number this large needs 64 bits and must not
            // arrive as text or a double.
            QCOMPARE(error.details().value(QStringLiteral("nextAt")).typeId(), QMetaType::LongLong);
        }
    }

    void otherFailuresOfAHandlerBecomeInternal_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("error of another client") << 0;
        QTest::newRow("standard exception") << 1;
        QTest::newRow("answer the wire cannot carry") << 2;
    }

    // An error of the functions domain reaches the caller unchanged, as the test above shows.
    // Whatever else goes wrong in a handler is reported as Internal.
    void otherFailuresOfAHandlerBecomeInternal()
    {
        QFETCH(int, kind);
        Server server;
        server.functions.setHandler(QStringLiteral("f"), [kind](const QVariantMap &, const CallContext &) -> QVariant {
            if (kind == 0)
                throw BackendError(ErrorDomain::database, BackendCode::PermissionDenied, QStringLiteral("secret rule"));
            if (kind == 1)
                throw std::runtime_error("boom");
            // The same bytes in a payload give InvalidArgument. In an answer the caller did
            // nothing wrong, so the code is Internal.
            return QByteArray("raw");
        });
        const auto error = backendErrorOf(server.functions.call(QStringLiteral("f"), {}));
        QVERIFY(error);
        QVERIFY(error->is(ErrorDomain::functions, BackendCode::Internal));
        // A database error raised inside the handler must not leak its text to the caller. For the
        // other two kinds this holds trivially.
        QVERIFY(!error->message().contains(QStringLiteral("secret rule")));
    }

    void unknownFunctionIsNotFound()
    {
        Server server;
        const auto error = backendErrorOf(server.functions.call(QStringLiteral("noSuchFunction"), {}));
        QVERIFY(error);
        QVERIFY(error->is(ErrorDomain::functions, BackendCode::NotFound));
        QVERIFY(error->message().contains(QStringLiteral("noSuchFunction")));
        // The name is looked up after the call is recorded, so even a call to a missing function
        // can be found in the log.
        QCOMPARE(server.functions.calls().size(), 1);
    }

    // The handler needs 5000 ms and the caller allows 3000. The clock stops at 2999, 3000 and
    // 5000: still waiting, timed out, handler finished.
    void aLateAnswerIsDroppedAfterTheTimeOut()
    {
        Server server;
        server.functions.setHandler(QStringLiteral("unregisterPushDevice"), [&](QVariantMap, CallContext) {
            return answerAfter(server.clock, 5000, QVariantMap{{QStringLiteral("ok"), true}});
        });
        TaskProbe<QVariant> probe(server.functions.call(QStringLiteral("unregisterPushDevice"), {}, 3000));
        server.clock.advance(2999);
        QVERIFY(!probe.isDone());
        server.clock.advance(1);
        QVERIFY(probe.failed());
        try {
            std::rethrow_exception(probe.error());
        } catch (const BackendError &error) {
            QVERIFY(error.is(ErrorDomain::functions, BackendCode::DeadlineExceeded));
        }
        // The handler still finishes; its answer goes nowhere.
        server.clock.advance(2000);
        // No sleeper is left, neither the time-out nor the delay of the handler, so an abandoned
        // call leaves nothing behind on the clock.
        QCOMPARE(server.clock.pendingCount(), 0);
    }

    // The counterpart at the edge: an answer after 2999 ms beats a time-out of 3000.
    void anAnswerWithinTheTimeOutArrives()
    {
        Server server;
        server.functions.setHandler(QStringLiteral("slow"), [&](QVariantMap, CallContext) {
            return answerAfter(server.clock, 2999, QStringLiteral("done"));
        });
        TaskProbe<QVariant> probe(server.functions.call(QStringLiteral("slow"), {}, 3000));
        server.clock.advance(2999);
        QVERIFY(probe.isDone());
        QCOMPARE(probe.value().toString(), QStringLiteral("done"));
    }

    // Injected failures replace the handler for a set number of calls, and the calls after them go
    // through as usual.
    void injectedFailuresComeBeforeTheHandler()
    {
        Server server;
        int reached = 0;
        server.functions.setHandler(QStringLiteral("f"), [&](const QVariantMap &, const CallContext &) -> QVariant {
            ++reached;
            return true;
        });
        // Two failures are queued, each with the same details, and the loop below uses up both.
        server.functions.failNext(BackendCode::Unavailable, 2, {{QStringLiteral("reason"), QStringLiteral("RATE")}});

        for (int attempt = 0; attempt < 2; ++attempt) {
            const auto error = backendErrorOf(server.functions.call(QStringLiteral("f"), {}));
            QVERIFY(error);
            QVERIFY(error->is(ErrorDomain::functions, BackendCode::Unavailable));
            QCOMPARE(error->details().value(QStringLiteral("reason")).toString(), QStringLiteral("RATE"));
        }
        QCOMPARE(awaitTask(server.functions.call(QStringLiteral("f"), {})), QVariant(true));
        QCOMPARE(reached, 1);
        // Two failed calls and one answered call are all logged, though the handler ran just once.
        QCOMPARE(server.functions.calls().size(), 3);
    }

    // A screen shows the client's description of a failure that carries no server text, so it is in
    // the device's language, as the hosted backend's client gives it.
    void injectedFailuresSpeakTheDevicesLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("unavailable");
        QTest::addColumn<QString>("denied");
        QTest::newRow("German device") << QStringLiteral("de") << QStringLiteral("Der Dienst ist derzeit nicht erreichbar.")
                                       << QStringLiteral("Fehlende oder unzureichende Berechtigungen.");
        QTest::newRow("English device") << QStringLiteral("en") << QStringLiteral("The service is currently unavailable.")
                                        << QStringLiteral("Missing or insufficient permissions.");
    }

    void injectedFailuresSpeakTheDevicesLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, unavailable);
        QFETCH(QString, denied);
        // Installing makes this platform the global one, so the test must uninstall it again
        // before it ends.
        TestPlatform platform = TestPlatform::install();
        platform.setLanguage(language);
        platform.functions->setHandler(QStringLiteral("f"), [](const QVariantMap &, const CallContext &) -> QVariant {
            return true;
        });
        platform.functions->failNext(BackendCode::Unavailable);
        // The pattern covers users/u1, the document read below, so the same language rule is
        // checked for the database client.
        platform.database->injectFailure(DatabaseOperation::Read, QStringLiteral("users/*"), BackendCode::PermissionDenied);

        const auto called = backendErrorOf(platform.functions->call(QStringLiteral("f"), {}));
        const auto read = backendErrorOf(platform.database->getDocument(DocumentPath::parse(QStringLiteral("users/u1"))));
        // Stands before the checks because a failing QVERIFY or QCOMPARE returns at once and would
        // leave the platform installed for the next row.
        Platform::uninstall();
        QVERIFY(called && read);
        QCOMPARE(called->message(), unavailable);
        QCOMPARE(read->message(), denied);
    }

    void replacingAHandlerLetsTheCallInFlightFinish()
    {
        Server server;
        // Not a constant: the lambda must hold a copy of it.
        int base = 40;
        // Captures live in the lambda object and not in the coroutine frame. Whoever runs the
        // handler has to keep that object alive until the coroutine ends, or reading base after
        // the sleep would touch freed memory.
        server.functions.setHandler(QStringLiteral("f"), [&server, base](QVariantMap, CallContext) -> QCoro::Task<QVariant> {
            co_await server.clock.sleep(100);
            // Reads its capture after the registry dropped the handler.
            co_return base + 2;
        });
        // The call runs up to the sleep and is suspended there when the next line swaps the
        // handler.
        TaskProbe<QVariant> probe(server.functions.call(QStringLiteral("f"), {}));
        server.functions.setHandler(QStringLiteral("f"), [](const QVariantMap &, const CallContext &) -> QVariant { return 0; });
        server.clock.advance(100);
        // 40 + 2 comes from the first handler; the new one would have answered 0.
        QCOMPARE(probe.value().toLongLong(), 42);
        server.functions.removeHandler(QStringLiteral("f"));
        QVERIFY(backendErrorOf(server.functions.call(QStringLiteral("f"), {}))->is(ErrorDomain::functions,
                                                                                    BackendCode::NotFound));
    }
};

QUILLMERE_TEST_GUILESS_MAIN(LocalFunctionsTest)
#include "tst_local_functions.moc"
