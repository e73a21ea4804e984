/*
 * Checks how a call to a server function and the two answer readers treat well-formed and
 * malformed values. Tests of the call script LocalFunctions in place of a server, await the task
 * and inspect both the result and the recorded calls. The readers are plain functions over a
 * QVariantMap and are tested without a call. Both halves share one expectation: an unsuitable
 * value becomes an empty dictionary or 0, while an error from the client reaches the caller as it
 * is.
 */
#include "SafetyAnswerReaders.h"
#include "SafetyViewModel.h"
#include "TestRunner.h"

#include "backend/BackendError.h"
#include "backend/local/LocalFunctions.h"
#include "testing/TaskProbe.h"
#include "testing/TestPlatform.h"

#include <QTest>

#include <limits>

class SafetyViewModelTest : public QObject
{
    Q_OBJECT

private:
    TestPlatform p;

private Q_SLOTS:
    // Runs before every test and every data row, so handlers and recorded calls do not carry over.
    // The test that expects exactly one recorded call depends on that.
    void init() { p = TestPlatform::install(); }

    void callSendsThePayloadAndReturnsADictionaryAnswer()
    {
        // The handler wraps the request it received under "got". Comparing that entry with the
        // payload therefore proves both directions at once: the request arrived whole and the
        // answer came back as a dictionary.
        p.functions->setHandler(QStringLiteral("echo"), LocalFunctions::PlainHandler([](const QVariantMap &request, const CallContext &) {
                                    return QVariant(QVariantMap{{QStringLiteral("got"), request}});
                                }));
        const QVariantMap payload{{QStringLiteral("n"), qint64(3)}};
        const QVariantMap answer = awaitTask(SafetyViewModel::call(QStringLiteral("echo"), payload));
        QCOMPARE(answer.value(QStringLiteral("got")).toMap(), payload);
        QCOMPARE(p.functions->calls().size(), 1);
        QCOMPARE(p.functions->calls().first().name, QStringLiteral("echo"));
        QCOMPARE(p.functions->region(), QStringLiteral("europe-west3"));
    }

    void callGivesAnEmptyDictionaryForAnyOtherAnswer_data()
    {
        QTest::addColumn<QVariant>("answer");
        // A variant holding nullptr is a valid variant with a null content, which is not the same
        // as a default-constructed one.
        QTest::newRow("nothing") << QVariant::fromValue(nullptr);
        QTest::newRow("list") << QVariant(QVariantList{qint64(1), qint64(2)});
        QTest::newRow("number") << QVariant(qint64(42));
        QTest::newRow("text") << QVariant(QStringLiteral("ok"));
    }

    void callGivesAnEmptyDictionaryForAnyOtherAnswer()
    {
        QFETCH(QVariant, answer);
        p.functions->setHandler(QStringLiteral("f"), LocalFunctions::PlainHandler([answer](const QVariantMap &, const CallContext &) {
                                    return answer;
                                }));
        QVERIFY(awaitTask(SafetyViewModel::call(QStringLiteral("f"), {})).isEmpty());
    }

    void callThrowsTheClientErrorUnchanged()
    {
        // No handler is set for "f", so the error can come only from this prepared failure. Its
        // details are compared too, because a rethrow that kept just the code would lose them.
        p.functions->failNext(BackendCode::PermissionDenied, 1, {{QStringLiteral("why"), QStringLiteral("x")}});
        try {
            awaitTask(SafetyViewModel::call(QStringLiteral("f"), {}));
            QFAIL("no error");
        } catch (const BackendError &error) {
            QCOMPARE(error.domain(), ErrorDomain::functions);
            QCOMPARE(error.code(), int(BackendCode::PermissionDenied));
            QCOMPARE(error.details().value(QStringLiteral("why")).toString(), QStringLiteral("x"));
        }
    }

    void featureNumberReadsOnlyNumbers_data()
    {
        QTest::addColumn<QVariantMap>("dictionary");
        QTest::addColumn<double>("expected");
        const QString k = QStringLiteral("k");
        QTest::newRow("integer") << QVariantMap{{k, qint64(45000)}} << 45000.0;
        QTest::newRow("beyond 2^53") << QVariantMap{{k, qint64(1767225600123)}} << 1767225600123.0;
        QTest::newRow("double") << QVariantMap{{k, 2.75}} << 2.75;
        QTest::newRow("negative") << QVariantMap{{k, -1.5}} << -1.5;
        // A flag is the one non-number among these rows that does not read as 0.
        QTest::newRow("flag true counts 1") << QVariantMap{{k, true}} << 1.0;
        QTest::newRow("missing") << QVariantMap{{QStringLiteral("other"), qint64(1)}} << 0.0;
        QTest::newRow("empty dictionary") << QVariantMap() << 0.0;
        QTest::newRow("text of a number") << QVariantMap{{k, QStringLiteral("12")}} << 0.0;
        QTest::newRow("nested dictionary") << QVariantMap{{k, QVariantMap{{k, qint64(1)}}}} << 0.0;
        QTest::newRow("null") << QVariantMap{{k, QVariant::fromValue(nullptr)}} << 0.0;
        // NaN and infinity are genuine doubles, so a check of the type alone would let them
        // through; the value itself has to be tested for being finite.
        QTest::newRow("not a number") << QVariantMap{{k, std::numeric_limits<double>::quiet_NaN()}} << 0.0;
        QTest::newRow("infinity") << QVariantMap{{k, std::numeric_limits<double>::infinity()}} << 0.0;
    }

    void featureNumberReadsOnlyNumbers()
    {
        QFETCH(QVariantMap, dictionary);
        QFETCH(double, expected);
        QCOMPARE(featureNumber(dictionary, QStringLiteral("k")), expected);
    }

    void featureRecordReadsOnlyDictionaries()
    {
        const QVariantMap inner{{QStringLiteral("id"), QStringLiteral("inc1")}};
        // The list contains a dictionary that would be a valid record by itself. The reader must
        // not unwrap it.
        const QVariantMap answer{{QStringLiteral("incident"), inner},
                                 {QStringLiteral("list"), QVariantList{inner}},
                                 {QStringLiteral("text"), QStringLiteral("x")}};
        QCOMPARE(featureRecord(answer, QStringLiteral("incident")), inner);
        QVERIFY(featureRecord(answer, QStringLiteral("list")).isEmpty());
        QVERIFY(featureRecord(answer, QStringLiteral("text")).isEmpty());
        QVERIFY(featureRecord(answer, QStringLiteral("missing")).isEmpty());
    }
};

QUILLMERE_TEST_GUILESS_MAIN(SafetyViewModelTest)
#include "tst_safety_view_model.moc"
