/*
 * Checks the text that Numbers::decimal and Numbers::shortDecimal produce under the language set
 * on the test platform. Each _data slot supplies rows for the slot of the same name, which Qt Test
 * runs once per row with init() and cleanup() around it, so one row's language does not carry
 * over.
 */
#include "TestRunner.h"
#include "text/Numbers.h"

#include "testing/TestPlatform.h"

#include <QTest>

// Numbers follow the app's language: a German reader takes "1.687 €" for a thousand euros.
class NumbersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_platform = TestPlatform::install(); }
    void cleanup() { Platform::uninstall(); }

    void everyPlaceIsWritten_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("expected");
        // Qt Test stores these plain literals as QString, which is what the text columns require.
        QTest::newRow("de: a price has a decimal comma") << "de" << 1.687 << 3 << "1,687";
        QTest::newRow("en: a price has a decimal point") << "en" << 1.687 << 3 << "1.687";
        QTest::newRow("de: a distance rounds to one place") << "de" << 12.3456 << 1 << "12,3";
        QTest::newRow("en: a distance rounds to one place") << "en" << 12.3456 << 1 << "12.3";
        QTest::newRow("de: a zero place is written") << "de" << 25.0 << 1 << "25,0";
        QTest::newRow("de: no group separator") << "de" << 1234.5 << 1 << "1234,5";
        // Only German among these languages gets the comma; French stands for those that fall back
        // to the point.
        QTest::newRow("fr: every other language has a point") << "fr" << 0.5 << 1 << "0.5";
        QTest::newRow("de: no places, no separator") << "de" << 29.4 << 0 << "29";
    }

    void everyPlaceIsWritten()
    {
        QFETCH(QString, language);
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, expected);
        // Has to precede the call below, which takes no language of its own.
        m_platform.setLanguage(language);
        QCOMPARE(Numbers::decimal(value, decimals), expected);
    }

    void aShortDecimalDropsTheZerosThatEndIt_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("de: a half speed") << "de" << 0.5 << "0,5";
        QTest::newRow("en: a half speed") << "en" << 0.5 << "0.5";
        QTest::newRow("en: one and a half") << "en" << 1.5 << "1.5";
        QTest::newRow("de: a whole number has no separator") << "de" << 2.0 << "2";
        QTest::newRow("de: a latitude keeps what it needs") << "de" << 51.3400 << "51,34";
        QTest::newRow("en: a latitude keeps what it needs") << "en" << 51.3400 << "51.34";
        QTest::newRow("en: rounding to the last place") << "en" << 12.34567 << "12.346";
        // Rounded to three places this is a negative zero, whose sign must go along with its
        // decimals.
        QTest::newRow("en: a tiny negative is zero") << "en" << -0.0001 << "0";
        // Only zeros after the separator may go: stripping "10.000" without that limit would leave
        // "1".
        QTest::newRow("en: whole tens keep their zero") << "en" << 10.0 << "10";
    }

    void aShortDecimalDropsTheZerosThatEndIt()
    {
        QFETCH(QString, language);
        QFETCH(double, value);
        QFETCH(QString, expected);
        m_platform.setLanguage(language);
        // Three is the upper limit of places, not a fixed count: 12.34567 uses all of them, 51.34
        // two and 2.0 none.
        QCOMPARE(Numbers::shortDecimal(value, 3), expected);
    }

private:
    TestPlatform m_platform;
};

QUILLMERE_TEST_GUILESS_MAIN(NumbersTest)
#include "NumbersTest.moc"
