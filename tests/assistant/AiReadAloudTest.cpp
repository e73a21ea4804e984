// Reading answers aloud: the device's locale becomes the voice's language tag, every answer stops the
// one before at once, and a device without any voice gets a notice instead of silence.
#include "TestRunner.h"

#include "screen/AiReadAloud.h"

#include "speech/SpeechOutput.h"
#include "testing/RecordingSpeechOutput.h"
#include "testing/TestPlatform.h"

#include <QTest>

using Event = RecordingSpeechOutput::Event;

class AiReadAloudTest : public QObject
{
    Q_OBJECT

private:
    TestPlatform p;
    // Not owned: the recorder belongs to the current Speech object, and this pointer serves only
    // to inspect it. init() sets it anew before each test.
    RecordingSpeechOutput *speech = nullptr;

private Q_SLOTS:
    void init()
    {
        p = TestPlatform::install();
        auto output = std::make_unique<RecordingSpeechOutput>();
        // The pointer has to be taken before the move, because the unique_ptr is empty afterwards.
        speech = output.get();
        Speech::current().setOutput(std::move(output));
    }

    void theDeviceLocaleNamesTheVoice_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("tag");
        // Locale identifiers may join language and region with an underscore, while a language tag
        // uses a hyphen, so de_DE has to arrive at the voice as de-DE.
        QTest::newRow("German device de_DE reads de-DE") << QStringLiteral("de_DE") << QStringLiteral("de-DE");
        QTest::newRow("de-AT stays") << QStringLiteral("de-AT") << QStringLiteral("de-AT");
        QTest::newRow("en_US reads en-US") << QStringLiteral("en_US") << QStringLiteral("en-US");
        QTest::newRow("a bare language") << QStringLiteral("en") << QStringLiteral("en");
    }

    void theDeviceLocaleNamesTheVoice()
    {
        QFETCH(QString, identifier);
        QFETCH(QString, tag);
        p.setLanguage(identifier);
        AiReadAloud readAloud;
        // An empty return value means that reading began; a notice text would be returned
        // otherwise.
        QCOMPARE(readAloud.read(QStringLiteral("Kette ölen.")), QString());
        // Compares the whole event list, so the stop must come first even when nothing was being
        // read, and nothing may follow the speak.
        QCOMPARE(speech->events(), (QList<Event>{{QStringLiteral("stop"), QString(), QString()},
                                                 {QStringLiteral("speak"), QStringLiteral("Kette ölen."), tag}}));
    }

    void aSecondAnswerStopsTheFirstAndStartsFromItsBeginning()
    {
        p.setLanguage(QStringLiteral("de_DE"));
        AiReadAloud readAloud;
        readAloud.read(QStringLiteral("Erste Antwort"));
        readAloud.read(QStringLiteral("Zweite Antwort"));
        // Two calls give stop, speak, stop, speak. Index 2 is therefore the stop that ends the
        // first answer, and index 3 the second answer with its full text.
        QCOMPARE(speech->events().size(), 4);
        QCOMPARE(speech->events().at(2).kind, QStringLiteral("stop"));
        QCOMPARE(speech->events().at(3), (Event{QStringLiteral("speak"), QStringLiteral("Zweite Antwort"), QStringLiteral("de-DE")}));
    }

    void withoutAnyVoiceTheRiderGetsANotice()
    {
        speech->setHasVoice(false);
        AiReadAloud readAloud;
        p.setLanguage(QStringLiteral("de"));
        QCOMPARE(readAloud.read(QStringLiteral("Hallo")),
                 QStringLiteral("Vorlesen ist auf diesem Gerät nicht möglich: Es ist keine Stimme installiert."));
        // The same AiReadAloud object now answers in English, so the notice must follow the
        // language at the time of the call and not the one at construction.
        p.setLanguage(QStringLiteral("en"));
        QCOMPARE(readAloud.read(QStringLiteral("Hallo")), QStringLiteral("Reading aloud is not possible on this device: no voice is installed."));
        // Without a voice not even a stop is sent, so the check for a voice has to come before the
        // first command to the output.
        QVERIFY(speech->events().isEmpty());
    }
};

QUILLMERE_TEST_MAIN(AiReadAloudTest)

#include "AiReadAloudTest.moc"
