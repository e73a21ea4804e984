// The wrong-entry report of a card: its request, its outcome and when it can be sent.
#include "TestRunner.h"

#include "report/RepairFeedbackModel.h"

#include "backend/BackendError.h"
#include "backend/local/LocalFunctions.h"
#include "testing/TestPlatform.h"

#include <QSignalSpy>
#include <QTest>

// Drives the report model against a functions backend that init installs anew before each case, so
// calls recorded by one case cannot show up in the next. A case first sets a handler or arms a
// failure, then gives the model its entry id, calls report() and waits on the event loop for the
// outcome. What was sent is read from the recorded calls, and what the rider sees from the model's
// message and flags.
class RepairFeedbackTest : public QObject
{
    Q_OBJECT

private:
    TestPlatform p;

    void acceptReports()
    {
        p.functions->setHandler(QStringLiteral("submitContentReport"),
                                LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) { return QVariant(QVariantMap()); }));
    }

private Q_SLOTS:
    void init() { p = TestPlatform::install(); }

    void requestNamesTheRepairEntry_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("reason");
        QTest::newRow("prefix then code") << QStringLiteral("E10")
                                          << QStringLiteral("Bitte Zuordnung, Fehlercode und Beschreibung prüfen: E10");
        QTest::newRow("empty code sends the prefix alone") << QString()
                                                           << QStringLiteral("Bitte Zuordnung, Fehlercode und Beschreibung prüfen: ");
    }

    void requestNamesTheRepairEntry()
    {
        QFETCH(QString, code);
        QFETCH(QString, reason);
        p.setLanguage(QStringLiteral("en"));
        acceptReports();
        RepairFeedbackModel model;
        model.setEntryId(QStringLiteral("voltaro-v1-e10"));
        model.setErrorCode(code);
        QSignalSpy busy(&model, &RepairFeedbackModel::busyChanged);
        model.report();
        QTRY_VERIFY(model.reported());
        // Two changes are one rise when report() starts and one fall when the answer is in; a
        // third would mean the flag flickers.
        QCOMPARE(busy.size(), 2);
        const QList<RecordedCall> calls = p.functions->callsTo(QStringLiteral("submitContentReport"));
        QCOMPARE(calls.size(), 1);
        // Comparing the whole map also catches surplus keys. The reason stays German although the
        // language is English; the message to the rider does follow the language.
        QCOMPARE(calls.first().data, (QVariantMap{{QStringLiteral("targetType"), QStringLiteral("repair")},
                                                  {QStringLiteral("targetId"), QStringLiteral("voltaro-v1-e10")},
                                                  {QStringLiteral("reason"), reason}}));
        QVERIFY(!model.busy());
        QVERIFY(!model.canReport());
        QCOMPARE(model.message(), QStringLiteral("The admin will review your report. The entry remains available until a decision."));
        model.report();
        // A call that must not happen cannot be awaited, so a short wait gives a wrongly sent
        // second report time to be recorded.
        QTest::qWait(10);
        QCOMPARE(p.functions->callsTo(QStringLiteral("submitContentReport")).size(), 1);
    }

    void failureOffersTheButtonAgain()
    {
        p.functions->failNext(BackendCode::PermissionDenied);
        RepairFeedbackModel model;
        model.setEntryId(QStringLiteral("e1"));
        model.report();
        QTRY_VERIFY(!model.busy());
        QVERIFY(!model.reported());
        QVERIFY(model.canReport());
        QVERIFY(!model.message().isEmpty());
        // The language changes between two attempts on one model, so the text has to be chosen
        // when the failure arrives and not when the model is built.
        p.setLanguage(QStringLiteral("en"));
        p.functions->failNext(BackendCode::PermissionDenied);
        model.report();
        QTRY_VERIFY(!model.busy());
        QCOMPARE(model.message(), QStringLiteral("The report could not be submitted."));
    }

    void entryWithoutIdCannotBeReported()
    {
        acceptReports();
        RepairFeedbackModel model;
        QVERIFY(!model.canReport());
        // Called although canReport() is false: the model itself has to refuse, not just the
        // button bound to it.
        model.report();
        QVERIFY(!model.busy());
        QTest::qWait(10);
        QVERIFY(p.functions->callsTo(QStringLiteral("submitContentReport")).isEmpty());
    }
};

QUILLMERE_TEST_MAIN(RepairFeedbackTest)

#include "RepairFeedbackTest.moc"
