/*
 * Checks which text the lookup functions choose for the language set on the test platform: the
 * German source text, an entry from a translation table, the English text passed by the caller, or
 * the key itself. A new platform is installed before every test row and removed after it. Each
 * test sets the language first and then looks up, because the lookups take no language argument.
 * Tables of rows cover regional tags, languages other than German and English, and no language at
 * all.
 */
#include "TestRunner.h"
#include "text/FeatureText.h"

#include "testing/TestPlatform.h"

#include <QTest>

// The test's own English table (data/featuretext_en.ts) holds "Eintrag mit Übersetzung" with a
// translation and "Eintrag gleich Schlüssel" translated as itself; the app's tables hold neither.
class FeatureTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each row, not once per class, so a row can't rely on a language
    // set by an earlier one.
    void init() { m_platform = TestPlatform::install(); }
    void cleanup() { Platform::uninstall(); }

    void picksTheTextForTheDeviceLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("german");
        QTest::addColumn<QString>("expected");

        const QString noEntry = QStringLiteral("Ohne Eintrag");
        const QString entry = QStringLiteral("Eintrag mit Übersetzung");
        const QString sameAsKey = QStringLiteral("Eintrag gleich Schlüssel");
        const QString english = QStringLiteral("English text");

        // The tag only names the row; the identifier is what the platform receives. They are
        // separate because the unset language has an empty identifier, which would leave its rows
        // without a readable name.
        struct Language
        {
            const char *tag;
            QString identifier;
            bool german;
        };
        // Regional forms count as German with either separator, hyphen or underscore. French and
        // an unset language are expected to behave like English. Seven languages with four texts
        // each make 28 rows.
        const Language languages[] = {
            {"de", QStringLiteral("de"), true},
            {"de-AT", QStringLiteral("de-AT"), true},
            {"de_CH", QStringLiteral("de_CH"), true},
            {"en", QStringLiteral("en"), false},
            {"en-GB", QStringLiteral("en-GB"), false},
            {"fr", QStringLiteral("fr"), false},
            {"unset", QString(), false},
        };
        for (const Language &language : languages) {
            const QByteArray tag(language.tag);
            QTest::newRow(tag + " / no entry") << language.identifier << noEntry << (language.german ? noEntry : english);
            // Outside German the table wins over the caller's text: "en" gives "Entry from the
            // table", not "English text".
            QTest::newRow(tag + " / entry") << language.identifier << entry
                                            << (language.german ? entry : QStringLiteral("Entry from the table"));
            // A table answer equal to its key counts as no translation, so "en" falls back to the
            // caller's English text.
            QTest::newRow(tag + " / entry equal to its key")
                << language.identifier << sameAsKey << (language.german ? sameAsKey : english);
            // German devices get the empty text back unchanged; it is not replaced by the English
            // one.
            QTest::newRow(tag + " / empty German") << language.identifier << QString()
                                                   << (language.german ? QString() : english);
        }
    }

    void picksTheTextForTheDeviceLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, german);
        QFETCH(QString, expected);

        m_platform.setLanguage(language);
        QCOMPARE(featureText(german, QStringLiteral("English text")), expected);
    }

    void followsALanguageChangeAtOnce()
    {
        // Both lookups run on one installed platform with the same arguments, so a result
        // remembered from the first call would fail the second.
        m_platform.setLanguage(QStringLiteral("de"));
        QCOMPARE(featureText(QStringLiteral("Abbrechen"), QStringLiteral("Cancel")), QStringLiteral("Abbrechen"));
        m_platform.setLanguage(QStringLiteral("en"));
        QCOMPARE(featureText(QStringLiteral("Abbrechen"), QStringLiteral("Cancel")), QStringLiteral("Cancel"));
    }

    void looksUpStringTableKeys_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        // Here no English text is passed along, so a key found in no table comes back as itself in
        // either language.
        QTest::newRow("de / app key") << "de" << "vehicle_category_other" << "Sonstige";
        QTest::newRow("de-AT / app key") << "de-AT" << "vehicle_category_e_motorcycle" << "E-Motorrad";
        QTest::newRow("en / app key") << "en" << "vehicle_category_other" << "Other";
        QTest::newRow("fr / app key") << "fr" << "vehicle_categories_coming_soon" << "More coming soon";
        QTest::newRow("unset / app key") << "" << "common_all" << "All";
        QTest::newRow("de / unknown key") << "de" << "no_such_key" << "no_such_key";
        QTest::newRow("en / unknown key") << "en" << "no_such_key" << "no_such_key";
        // A German literal used as a key shows itself on a German device, its entry elsewhere.
        QTest::newRow("de / German key") << "de" << "Eintrag mit Übersetzung" << "Eintrag mit Übersetzung";
        QTest::newRow("en / German key") << "en" << "Eintrag mit Übersetzung" << "Entry from the table";
        QTest::newRow("en / German key without entry") << "en" << "Ohne Eintrag" << "Ohne Eintrag";
    }

    void looksUpStringTableKeys()
    {
        QFETCH(QString, language);
        QFETCH(QString, key);
        QFETCH(QString, expected);

        m_platform.setLanguage(language);
        QCOMPARE(localizedString(key), expected);
    }

    // A counted entry takes the form its language uses for the number: one, or any other.
    void localizedCountTakesTheFormForTheNumber_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("expected");
        QTest::newRow("en / none") << "en" << qint64(0) << "0 views";
        QTest::newRow("en / one") << "en" << qint64(1) << "1 view";
        QTest::newRow("en / two") << "en" << qint64(2) << "2 views";
        // The qint64 column carries a count that an int could not hold.
        QTest::newRow("en / beyond 32 bits") << "en" << qint64(5'000'000'000) << "5000000000 views";
        QTest::newRow("fr / one") << "fr" << qint64(1) << "1 view";
        QTest::newRow("de / none") << "de" << qint64(0) << "0 Aufrufe";
        QTest::newRow("de / one") << "de" << qint64(1) << "1 Aufruf";
        // The whole number decides, not its last digit: 21 takes the plural although it ends in 1.
        QTest::newRow("de / twenty-one") << "de" << qint64(21) << "21 Aufrufe";
    }

    void localizedCountTakesTheFormForTheNumber()
    {
        QFETCH(QString, language);
        QFETCH(qint64, count);
        QFETCH(QString, expected);

        m_platform.setLanguage(language);
        // localizedCount() uses the number only to choose the form; the digits are filled in by
        // arg() here. An unknown key comes back bare, so the next check compares it without arg().
        QCOMPARE(localizedCount(QStringLiteral("feed_view_count"), count).arg(count), expected);
        QCOMPARE(localizedCount(QStringLiteral("no_such_key"), count), QStringLiteral("no_such_key"));
    }

private:
    // Kept as a member so that tests can change the language after init() has installed the
    // platform; each init() assigns it anew.
    TestPlatform m_platform;
};

QUILLMERE_TEST_GUILESS_MAIN(FeatureTextTest)
#include "FeatureTextTest.moc"
