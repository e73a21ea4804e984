/*
 * Runs the dictionary readers over hand-built QVariantMaps and compares each result with an
 * expected value or with none. One large table drives the text and integer readers together, so a
 * single stored value shows which of them accept it and which refuse it. Smaller tables cover the
 * reader that keeps fractions and the one that takes a text id. The tests share no state beyond
 * constants, so they can run in any order or alone.
 */
#include "TestRunner.h"
#include "text/DictionaryReaders.h"
#include "text/DoubleReader.h"

#include <QDateTime>
#include <QTest>

#include <cmath>
#include <limits>

using OptionalText = std::optional<QString>;
using OptionalNumber = std::optional<qint64>;
// Test tables store their cells by meta type, so addColumn() and QFETCH need these declarations
// for the optionals. The macro has to stand at global scope, ahead of the first use.
Q_DECLARE_METATYPE(OptionalText)
Q_DECLARE_METATYPE(OptionalNumber)
using OptionalDouble = std::optional<double>;
Q_DECLARE_METATYPE(OptionalDouble)

namespace QTest {

// QCOMPARE prints failed values through this. Qt Test frees the returned buffer, so even the fixed
// word is copied with qstrdup() instead of being returned as a literal.
template<>
char *toString(const OptionalText &value)
{
    return value ? QTest::toString(*value) : qstrdup("none");
}

template<>
char *toString(const OptionalNumber &value)
{
    return value ? QTest::toString(*value) : qstrdup("none");
}

} // namespace QTest

namespace {

// The table builders and the reader calls both use this key; if they differed, every lookup would
// miss and only the rows expecting none would pass.
const QString key = QStringLiteral("value");

constexpr qint64 int64Max = std::numeric_limits<qint64>::max();
constexpr qint64 int64Min = std::numeric_limits<qint64>::min();

} // namespace

class DictionaryReadersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every reader over one stored value: `text` is what str() reads, `number` what optInt64() and
    // optInt() read; int64() reads the number or 0.
    void readEveryKindOfValue_data()
    {
        QTest::addColumn<QVariantMap>("dictionary");
        QTest::addColumn<OptionalText>("text");
        QTest::addColumn<OptionalNumber>("number");

        const auto with = [](const QVariant &value) { return QVariantMap{{key, value}}; };
        const OptionalText noText;
        const OptionalNumber noNumber;
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double infinity = std::numeric_limits<double>::infinity();

        // Four ways to hold nothing: no entry, an entry under another key, a valid variant holding
        // nullptr, and an invalid variant. All must read as none.
        QTest::newRow("empty dictionary") << QVariantMap() << noText << noNumber;
        QTest::newRow("other key") << QVariantMap{{QStringLiteral("other"), 5}} << noText << noNumber;
        QTest::newRow("null") << with(QVariant::fromValue(nullptr)) << noText << noNumber;
        QTest::newRow("invalid") << with(QVariant()) << noText << noNumber;

        QTest::newRow("text") << with(QStringLiteral("Moped")) << OptionalText(QStringLiteral("Moped")) << noNumber;
        // Present but empty text is still a value: the optional is filled, which sets it apart
        // from a missing key.
        QTest::newRow("empty text") << with(QString()) << OptionalText(QString()) << noNumber;
        // QVariant's own conversions would turn this text into 42, and the bytes below into text
        // or a number. The readers have to go by the stored type instead.
        QTest::newRow("text of digits") << with(QStringLiteral("42")) << OptionalText(QStringLiteral("42")) << noNumber;
        QTest::newRow("bytes") << with(QByteArray("42")) << noText << noNumber;

        QTest::newRow("true") << with(true) << noText << OptionalNumber(1);
        // A stored false gives a filled optional holding 0, not none.
        QTest::newRow("false") << with(false) << noText << OptionalNumber(0);

        QTest::newRow("zero") << with(qint64(0)) << noText << OptionalNumber(0);
        QTest::newRow("int") << with(42) << noText << OptionalNumber(42);
        QTest::newRow("negative int") << with(-7) << noText << OptionalNumber(-7);
        QTest::newRow("int64 max") << with(int64Max) << noText << OptionalNumber(int64Max);
        QTest::newRow("int64 min") << with(int64Min) << noText << OptionalNumber(int64Min);
        // Larger than a signed 32-bit integer can hold: cut to 32 bits it would come out as
        // -294967296. optInt() is held to this value as well.
        QTest::newRow("uint") << with(4000000000u) << noText << OptionalNumber(4000000000);
        QTest::newRow("uint64 in range") << with(quint64(int64Max)) << noText << OptionalNumber(int64Max);
        // One past the largest qint64. A plain cast would wrap to int64Min, so the expected answer
        // is none.
        QTest::newRow("uint64 beyond int64") << with(quint64(int64Max) + 1) << noText << noNumber;

        // Fractions are cut towards zero, not rounded or floored: 2.9 gives 2, and -2.9 gives -2
        // rather than -3.
        QTest::newRow("2.9") << with(2.9) << noText << OptionalNumber(2);
        QTest::newRow("-2.9") << with(-2.9) << noText << OptionalNumber(-2);
        QTest::newRow("-0.5") << with(-0.5) << noText << OptionalNumber(0);
        QTest::newRow("float 3.5") << with(3.5f) << noText << OptionalNumber(3);
        QTest::newRow("1e18") << with(1e18) << noText << OptionalNumber(1000000000000000000);
        // The range is not symmetric for doubles. -2^63 is exactly int64Min and fits, while 2^63
        // is the first value too large. int64Max itself becomes 2^63 when converted to double, so
        // an upper check that includes it would let this value through to an undefined cast.
        QTest::newRow("-2^63") << with(-9223372036854775808.0) << noText << OptionalNumber(int64Min);
        QTest::newRow("2^63") << with(9223372036854775808.0) << noText << noNumber;
        QTest::newRow("1e19") << with(1e19) << noText << noNumber;
        QTest::newRow("-1e19") << with(-1e19) << noText << noNumber;
        QTest::newRow("largest double") << with(std::numeric_limits<double>::max()) << noText << noNumber;
        // NaN compares false with both limits, so a check that only looks for values outside the
        // range would miss it.
        QTest::newRow("NaN") << with(nan) << noText << noNumber;
        QTest::newRow("+infinity") << with(infinity) << noText << noNumber;
        QTest::newRow("-infinity") << with(-infinity) << noText << noNumber;

        QTest::newRow("time stamp") << with(QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC)) << noText
                                    << noNumber;
        QTest::newRow("list") << with(QVariantList{1, 2}) << noText << noNumber;
        QTest::newRow("map") << with(QVariantMap{{QStringLiteral("a"), 1}}) << noText << noNumber;
    }

    void readEveryKindOfValue()
    {
        QFETCH(QVariantMap, dictionary);
        QFETCH(OptionalText, text);
        QFETCH(OptionalNumber, number);

        QCOMPARE(str(dictionary, key), text);
        QCOMPARE(optInt64(dictionary, key), number);
        QCOMPARE(optInt(dictionary, key), number);
        // int64() folds none into 0, so its result alone can't tell a missing value from a stored
        // zero.
        QCOMPARE(int64(dictionary, key), number.value_or(0));
    }

    // optDouble() keeps the fraction the integer readers cut, and refuses what they refuse.
    void doublesKeepTheirFraction_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<OptionalDouble>("number");
        const OptionalDouble none;
        QTest::newRow("fraction kept") << QVariant(52.5201) << OptionalDouble(52.5201);
        QTest::newRow("negative fraction kept") << QVariant(-0.25) << OptionalDouble(-0.25);
        // Well below 2^53, so the double holds this integer exactly. The optionals are compared
        // with plain equality, without the tolerance QCOMPARE gives bare doubles.
        QTest::newRow("integer") << QVariant(qint64(1767225600000)) << OptionalDouble(1767225600000.0);
        QTest::newRow("flag") << QVariant(true) << OptionalDouble(1.0);
        QTest::newRow("text of digits") << QVariant(QStringLiteral("52.5")) << none;
        QTest::newRow("NaN") << QVariant(std::numeric_limits<double>::quiet_NaN()) << none;
        QTest::newRow("infinity") << QVariant(std::numeric_limits<double>::infinity()) << none;
        QTest::newRow("null") << QVariant::fromValue(nullptr) << none;
    }

    void doublesKeepTheirFraction()
    {
        QFETCH(QVariant, value);
        QFETCH(OptionalDouble, number);
        QCOMPARE(optDouble(QVariantMap{{key, value}}, key), number);
        // Independent of the row: an absent key gives none here too.
        QCOMPARE(optDouble(QVariantMap{}, key), OptionalDouble());
    }

    void featureIdentityIsTheTextualId_data()
    {
        QTest::addColumn<QVariantMap>("dictionary");
        QTest::addColumn<QString>("identity");

        QTest::newRow("text id") << QVariantMap{{QStringLiteral("id"), QStringLiteral("abc")}} << "abc";
        // A number is not turned into "17". A missing, null or numeric id all end as the same
        // empty text, and "uid" does not stand in for "id".
        QTest::newRow("numeric id") << QVariantMap{{QStringLiteral("id"), 17}} << "";
        QTest::newRow("null id") << QVariantMap{{QStringLiteral("id"), QVariant::fromValue(nullptr)}} << "";
        QTest::newRow("no id") << QVariantMap{{QStringLiteral("uid"), QStringLiteral("abc")}} << "";
        QTest::newRow("empty dictionary") << QVariantMap() << "";
    }

    void featureIdentityIsTheTextualId()
    {
        QFETCH(QVariantMap, dictionary);
        QFETCH(QString, identity);

        QCOMPARE(featureIdentity(dictionary), identity);
    }
};

QUILLMERE_TEST_GUILESS_MAIN(DictionaryReadersTest)
#include "DictionaryReadersTest.moc"
