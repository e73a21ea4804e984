// Which knowledge-base entry a rider's question brings, over the knowledge base the app ships: the
// question's words in their German and English forms, the rider's vehicle first among entries
// about the same fault, and nothing at all when no entry is about what the rider describes.
#include "TestRunner.h"

#include "localserver/LocalAssistantReplies.h"
#include "localserver/LocalRepairRetrieval.h"

#include "testing/TestPlatform.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// The path is a macro supplied by the build. A file that cannot be opened and one that is not a
// JSON array both give an empty list, which the size check in initTestCase() then reports.
QList<QVariantMap> shippedKnowledgeBase()
{
    QFile file(QStringLiteral(QUILLMERE_REPAIR_KNOWLEDGE));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QVariantMap> entries;
    for (const QJsonValue &value : QJsonDocument::fromJson(file.readAll()).array())
        entries.append(value.toObject().toVariantMap());
    return entries;
}

// "E_SCOOTER Voltaro V2 Pro" -> the vehicle; an empty text for a rider without a garage.
LocalRetrieval::Vehicle riderVehicle(const QString &described)
{
    // The first word is the category, the second the brand, and the rest the model: "E_SCOOTER
    // Lumo City 8" becomes E_SCOOTER, Lumo and "City 8". A brand of two words cannot be written
    // this way.
    const QStringList parts = described.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() < 3)
        return {};
    return {parts.at(0), parts.at(1), parts.mid(2).join(QLatin1Char(' '))};
}

// Keeps the order of the matches, so the first id is the best entry.
QStringList matchedIds(const QList<LocalRetrieval::Match> &matches)
{
    QStringList ids;
    for (const LocalRetrieval::Match &match : matches)
        ids.append(match.entry.value(QStringLiteral("id")).toString());
    return ids;
}

} // namespace

// Calls the retrieval directly, without server or chat. Expectations name entries by their id in
// the shipped file, so renaming or rewording an entry there can change the results here.
class LocalRepairRetrievalTest : public QObject
{
    Q_OBJECT

private:
    // Loaded once for the whole class and only read afterwards.
    QList<QVariantMap> m_entries;

private Q_SLOTS:
    // Qt Test runs this once before the other tests and skips them if it fails, so a missing or
    // shrunken file shows up as one failure here and not as many wrong matches.
    void initTestCase()
    {
        m_entries = shippedKnowledgeBase();
        QVERIFY(m_entries.size() >= 30);
    }

    // `best` is the first entry (empty: none fits); `never` must not be among the two the chat names.
    void aQuestionBringsTheEntryAboutItsFault_data()
    {
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("vehicle");
        QTest::addColumn<QString>("best");
        QTest::addColumn<QString>("never");
        QTest::newRow("German verb form finds the brake lever of the rider's model")
            << "Mein Roller bremst schlecht" << "E_SCOOTER Voltaro V2 Pro" << "voltaro-v2pro-e15" << "lumo-city8-err5";
        // Without a vehicle only the question's words count. "Roller" must not pull in an entry on
        // its own, which is what the fourth column guards against.
        QTest::newRow("brakes without a garage bring a brake entry, not the vehicle word's")
            << "Mein Roller bremst schlecht" << "" << "lumo-city8-err2" << "lumo-city8-err5";
        QTest::newRow("English forms reach the German brake entries")
            << "My brakes feel weak when braking" << "E_SCOOTER Lumo Trail 10" << "lumo-trail10-err2" << "lumo-city8-err5";
        QTest::newRow("plural noun and compound word")
            << "Die Bremsen am Bremshebel klemmen" << "E_SCOOTER Lumo City 8" << "lumo-city8-err2" << "voltaro-v1-e14";
        QTest::newRow("battery and charging forms")
            << "Der Akku wird beim Laden heiß" << "E_SCOOTER Voltaro V2 Pro" << "voltaro-v2pro-e39" << "lumo-city8-err5";
        QTest::newRow("English battery overheating")
            << "The battery overheats after a long climb" << "E_SCOOTER Voltaro V2 Pro" << "voltaro-v2pro-e39" << "";
        // The code exists for two models, so the question alone leaves a tie that the rider's
        // vehicle has to settle.
        QTest::newRow("a named code of two models takes the rider's")
            << "Was bedeutet E10?" << "E_SCOOTER Voltaro V2 Pro" << "voltaro-v2pro-e10" << "";
        QTest::newRow("the motor's symptom finds the hall sensor")
            << "Der Motor ruckelt beim Anfahren" << "E_SCOOTER Lumo City 8" << "lumo-city8-err5" << "";
        QTest::newRow("the head of a compound finds the undervoltage")
            << "Zu wenig Spannung nach dem Winter" << "E_SCOOTER Lumo Trail 10" << "lumo-trail10-err8" << "";
        // From here on `best` is empty: the expected result is an empty list, even where the
        // rider's vehicle is known. A matching brand or model alone is no reason to name an entry.
        QTest::newRow("a noise no entry describes brings nothing")
            << "Mein Roller quietscht" << "E_SCOOTER Voltaro V2 Pro" << "" << "";
        QTest::newRow("a part no entry describes brings nothing")
            << "Der Sattel wackelt hin und her" << "E_BIKE Kettwerk Trail 7" << "" << "";
        QTest::newRow("only the vehicle and a verdict bring nothing")
            << "My scooter is broken, it does not work" << "" << "" << "";
        QTest::newRow("filler words bring nothing") << "Mein Roller macht gar nichts mehr" << "" << "" << "";
    }

    void aQuestionBringsTheEntryAboutItsFault()
    {
        QFETCH(QString, question);
        QFETCH(QString, vehicle);
        QFETCH(QString, best);
        QFETCH(QString, never);
        // Asks for two matches, as many as the chat names.
        const QStringList ids = matchedIds(LocalRetrieval::bestEntries(m_entries, question, riderVehicle(vehicle), 2));
        // value(0) gives an empty string for an empty list, which is what an empty `best` is
        // compared with; at(0) would not allow that.
        QCOMPARE(ids.value(0), best);
        if (!never.isEmpty())
            QVERIFY2(!ids.contains(never), qPrintable(ids.join(QLatin1Char(' '))));
    }

    // Forms of one word meet, words that merely look alike do not, and untelling words vanish.
    void wordFormsOfAQuestion_data()
    {
        // The number of different words left after reading the question: forms of one word count
        // once, and words that say nothing about the fault count as none. "Bremse und Akku" gives
        // 2 because "und" is dropped.
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("tellingWords");
        QTest::newRow("one word in three forms") << "Bremse, Bremsen, bremst" << 1;
        QTest::newRow("the German and the English word are one") << "Bremse brakes braking" << 1;
        QTest::newRow("two faults stay two words") << "Bremse und Akku" << 2;
        QTest::newRow("vehicle kinds and verdicts") << "Roller Scooter E-Bike Motorrad defekt kaputt schlecht" << 0;
        QTest::newRow("short words and fillers") << "ich bin mit dem nicht immer" << 0;
    }

    void wordFormsOfAQuestion()
    {
        QFETCH(QString, question);
        QFETCH(int, tellingWords);
        QCOMPARE(LocalRetrieval::readQuestion(question).words.size(), tellingWords);
    }

    // The chat and the repair tab's hint name no entry when none fits, and a hint leaves out the code
    // that an entry lacks.
    void answersWithoutAFittingEntryNameNone()
    {
        // The only test here that needs a platform, because the reply is written in the app's
        // language when the question does not settle it.
        TestPlatform p = TestPlatform::install();
        p.setLanguage(QStringLiteral("de"));
        const QString question = QStringLiteral("Mein Roller quietscht");
        // The same question as the noise row above, but without a vehicle.
        const QList<LocalRetrieval::Match> none = LocalRetrieval::bestEntries(m_entries, question, {}, 2);
        const QString reply = LocalReplies::chatReply(question, none, {}, 0);
        QVERIFY2(reply.contains(QStringLiteral("keinen passenden Eintrag")), qPrintable(reply));
        QVERIFY(!reply.contains(QStringLiteral("Am besten passt")));
        QVERIFY(!reply.contains(QStringLiteral("Ladestand")));
        // The flag picks the language, false for English and true for German, so the phrase looked
        // for here is the English one that introduces a hit.
        QVERIFY(!LocalReplies::problemHint(none, false).contains(QStringLiteral("sounds like")));

        const QVariantMap codeless{{QStringLiteral("title"), QStringLiteral("Sattel lose")},
                                   {QStringLiteral("description"), QStringLiteral("Die Sattelklemme gibt nach.")}};
        // The whole text is compared, so empty brackets or a stray space in the code's place would
        // show. The entry has no solution steps either, and no first step is announced.
        QCOMPARE(LocalReplies::problemHint({{10, codeless}}, true), QStringLiteral("Das klingt nach „Sattel lose“. Die Sattelklemme gibt nach."));
    }
};

QUILLMERE_TEST_MAIN(LocalRepairRetrievalTest)

#include "LocalRepairRetrievalTest.moc"
