// The local problem hint: answered from the repair knowledge base, in the asked language, with the
// rider's vehicle breaking ties; short descriptions and anonymous callers are refused.
#include "TestRunner.h"

#include "localserver/LocalAssistantFunctions.h"

#include "backend/BackendError.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFunctions.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QTest>

namespace {

// An empty brand stands for a rider whose vehicle is not known; the model is empty in each
// request, so only the brand can favour an entry.
QVariantMap hintRequest(const QString &text, const QString &lang = QStringLiteral("de"), const QString &brand = {})
{
    return {{QStringLiteral("category"), QStringLiteral("E_SCOOTER")},
            {QStringLiteral("brand"), brand},
            {QStringLiteral("model"), QString()},
            {QStringLiteral("text"), text},
            {QStringLiteral("lang"), lang}};
}

// The description is the same for each entry. A question that uses only its words fits them alike,
// and title, code, step and brand have to make the difference.
QVariantMap entryDocument(const QString &brand, const QString &code, const QString &title, const QString &step)
{
    return {{QStringLiteral("vehicleCategory"), QStringLiteral("E_SCOOTER")},
            {QStringLiteral("brand"), brand},
            {QStringLiteral("errorCode"), code},
            {QStringLiteral("title"), title},
            {QStringLiteral("description"), QStringLiteral("Der Bremshebel meldet eine gezogene Bremse.")},
            {QStringLiteral("solutionSteps"), QVariantList{step}}};
}

} // namespace

// The assistant functions and a signed-in rider are set up once per test in init(), since the
// limits stay at their defaults here. Only refusals() signs the rider out again.
class LocalAssistantFunctionsTest : public QObject
{
    Q_OBJECT

private:
    TestPlatform p;

    // Returns just the answer text; a refused call throws out of awaitTask.
    QString hint(const QVariantMap &request)
    {
        return awaitTask(p.functions->call(QStringLiteral("aiProblemHint"), request)).toMap().value(QStringLiteral("answer")).toString();
    }

private Q_SLOTS:
    // The functions are registered on the fresh platform before anything is called, and the
    // account created here remains the caller in each test.
    void init()
    {
        p = TestPlatform::install();
        registerLocalAssistantFunctions(*p.functions, *p.database, *p.clock);
        awaitTask(p.auth->createAccount(QStringLiteral("mara@example.com"), QStringLiteral("secret-123")));
        awaitTask(p.database->set(DocumentPath(QStringLiteral("repairEntries"), QStringLiteral("a")),
                                  entryDocument(QStringLiteral("Lumo"), QStringLiteral("ERR2"), QStringLiteral("Bremssensor dauerhaft aktiv"),
                                                QStringLiteral("Bremshebel mehrmals ziehen."))));
        awaitTask(p.database->set(DocumentPath(QStringLiteral("repairEntries"), QStringLiteral("b")),
                                  entryDocument(QStringLiteral("Voltaro"), QStringLiteral("E15"), QStringLiteral("Bremshebel-Sensor"),
                                                QStringLiteral("Sensorstecker prüfen."))));
    }

    void matchingEntryAnswersInTheAskedLanguage()
    {
        // "Bremssensor" stands only in the title of entry "a"; entry "b" says "Bremshebel-Sensor".
        // The quoted title shows which one was chosen.
        const QString german = hint(hintRequest(QStringLiteral("Die Bremse blockiert, der Bremssensor spinnt")));
        QVERIFY2(german.contains(QStringLiteral("„Bremssensor dauerhaft aktiv“")), qPrintable(german));
        QVERIFY(german.contains(QStringLiteral("Erster Schritt: Bremshebel mehrmals ziehen.")));
        // The question is still German: the "lang" field decides the answer's language, not the
        // wording of the question.
        const QString english = hint(hintRequest(QStringLiteral("Die Bremse blockiert, der Bremssensor spinnt"), QStringLiteral("en")));
        QVERIFY(english.startsWith(QStringLiteral("This sounds like")));
    }

    void riderBrandBreaksATie()
    {
        // "Bremshebel" and "meldet" come from the description both entries share. The brand is
        // sent in lower case and still has to match the stored "Voltaro".
        QVERIFY(hint(hintRequest(QStringLiteral("der Bremshebel meldet etwas"), QStringLiteral("de"), QStringLiteral("voltaro")))
                    .contains(QStringLiteral("E15")));
    }

    // With no fitting entry the call still succeeds, and the answer sends the rider to a workshop.
    void noMatchGivesGeneralAdvice()
    {
        QVERIFY(hint(hintRequest(QStringLiteral("Der Sattel wackelt hin und her"))).contains(QStringLiteral("Fachwerkstatt")));
    }

    void refusals()
    {
        TaskProbe<QVariant> tooShort(p.functions->call(QStringLiteral("aiProblemHint"), hintRequest(QStringLiteral(" kaputt  "))));
        QVERIFY(tooShort.waitDone());
        try {
            // value() throws the refusal, so QFAIL is reached only if the short text was accepted.
            tooShort.value();
            QFAIL("accepted");
        } catch (const BackendError &error) {
            QCOMPARE(error.details().value(QStringLiteral("reason")).toString(), QStringLiteral("TOO_SHORT"));
        }
        // The next text is a full sentence, so the missing account is what is left to refuse it.
        // Only the failure is checked, not its code.
        p.auth->signOut();
        TaskProbe<QVariant> anonymous(p.functions->call(QStringLiteral("aiProblemHint"), hintRequest(QStringLiteral("Der Motor ruckelt"))));
        QVERIFY(anonymous.waitDone());
        QVERIFY(anonymous.failed());
    }
};

QUILLMERE_TEST_MAIN(LocalAssistantFunctionsTest)

#include "LocalAssistantFunctionsTest.moc"
