/*
 * Checks the stored JSON form of documents without opening a database. One test feeds handwritten
 * records to the quick reader, the full parser and DocumentCodec::decode, and compares which of
 * them accept the bytes and what they read. The other goes the opposite way: it encodes a map of
 * awkward values, reads it with the quick reader and expects the same values, types and bytes.
 * Fields sit under "f" and the format version under "v", and each value is an object whose single
 * key names its kind.
 */
#include "backend/database/DocumentCodec.h"
#include "backend/database/DocumentRecordReader.h"
#include "backend/database/DocumentValues.h"
#include "TestRunner.h"

#include <QDateTime>

#include <cmath>
#include <limits>

namespace {

// Decodes UTF-8, as the field names and texts below go beyond ASCII.
QString recordText(const char *text)
{
    return QString::fromUtf8(text);
}

// A record of one field "a" holding `value` (the value's JSON, kind included).
QByteArray recordOfOne(const QByteArray &value)
{
    // For the value {"i":1} this gives {"f":{"a":{"i":1}},"v":1}.
    return R"({"f":{"a":)" + value + R"(},"v":1})";
}

// Wraps inner in the given number of levels. With {"m":{"a": and }} each level is one map holding
// one field, which adds two JSON objects to the nesting.
QByteArray nestedRecordValue(const char *opening, const char *closing, int levels, const QByteArray &inner)
{
    return QByteArray(opening).repeated(levels) + inner + QByteArray(closing).repeated(levels);
}

} // namespace

// Stored records are read in one pass (DocumentRecordReader); what that reader declines goes to a
// full JSON parser. Both must read every record alike, and the records the app writes must take the
// fast way.
class DatabaseRecordsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aRecordReadsAsTheFullParserReadsIt_data()
    {
        QTest::addColumn<QByteArray>("record");
        // Whether the full parser, and with it decode(), must accept the record. Rows that are
        // readable but not read in one pass are those where decode() has to fall back.
        QTest::addColumn<bool>("readable");
        QTest::addColumn<bool>("readInOnePass");

        // Records that hold backslashes are plain literals: moc misreads raw strings with them.

        // As the encoder writes them.
        QTest::newRow("every kind") << QByteArray(
            "{\"f\":{\"b\":{\"b\":false},\"d\":{\"d\":-0.0},\"e\":{\"d\":1e+300},\"i\":{\"i\":-9223372036854775808},"
            "\"l\":{\"l\":[{\"i\":1},{\"d\":1.0},{\"s\":\"1\"},{\"m\":{}}]},\"m\":{\"m\":{\"x\":{\"m\":{\"y\":{\"n\":null}}}}},"
            "\"n\":{\"d\":\"-Infinity\"},\"s\":{\"s\":\"Grüße 😀 \\\"q\\\"\\n\\\\\\u001f\"},\"t\":{\"t\":-1},\"y\":{\"y\":\"AP8Q\"}},\"v\":1}")
            << true << true;
        QTest::newRow("no fields") << QByteArray(R"({"f":{},"v":1})") << true << true;
        // The highest 64-bit value; the lowest is in the first row. The rows one step beyond
        // either end must fail rather than wrap or turn into a double.
        QTest::newRow("largest integer") << recordOfOne(R"({"i":9223372036854775807})") << true << true;
        QTest::newRow("smallest double") << recordOfOne(R"({"d":5e-324})") << true << true;
        QTest::newRow("empty text and bytes") << QByteArray(R"({"f":{"a":{"s":""},"b":{"y":""}},"v":1})") << true
                                              << true;
        QTest::newRow("NUL escaped in text") << recordOfOne("{\"s\":\"a\\u0000b\"}") << true << true;

        // Valid JSON that the encoder does not write.
        QTest::newRow("white space everywhere")
            << QByteArray(" \n{ \"v\" : 1 ,\t\"f\" : { \"a\" : { \"l\" : [ { \"i\" : 1 } , { \"b\" : true } ] } } }\r\n")
            << true << true;
        // Neither the order of the two outer keys nor that of the fields matters to the quick
        // reader.
        QTest::newRow("version before fields") << QByteArray(R"({"v":1,"f":{"a":{"i":1}}})") << true << true;
        QTest::newRow("keys out of order") << QByteArray(R"({"f":{"z":{"i":1},"a":{"i":2}},"v":1})") << true << true;
        QTest::newRow("exponent with capital E") << recordOfOne(R"({"d":15E-1})") << true << true;
        QTest::newRow("every simple escape") << recordOfOne("{\"s\":\"\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e9\"}") << true << true;
        QTest::newRow("escaped surrogate pair") << recordOfOne("{\"s\":\"\\ud83d\\ude00\"}") << true << false;
        // The escape spells the letter i, so the kind is valid once decoded, which is left to the
        // full parser.
        QTest::newRow("escaped kind") << recordOfOne("{\"\\u0069\":1}") << true << false;
        // The encoder marks doubles by a fraction or an exponent, as in -0.0 and 1e+300. A bare -0
        // is still valid JSON for a double, so it is declined here and not refused altogether.
        QTest::newRow("whole number as double") << recordOfOne(R"({"d":-0})") << true << false;
        QTest::newRow("version as double") << QByteArray(R"({"f":{},"v":1.0})") << true << false;
        // Leaving duplicates to the full parser means that one place alone decides which value
        // wins.
        QTest::newRow("repeated field") << QByteArray(R"({"f":{"a":{"i":1},"a":{"i":2}},"v":1})") << true << false;
        // Thirty-one maps around a list are still read. The row past the limit has one map more,
        // and both readers must refuse it, so their bounds have to change together.
        QTest::newRow("at the depth limit")
            << recordOfOne(nestedRecordValue(R"({"m":{"a":)", "}}", 31, R"({"l":[{"n":null}]})")) << true << true;

        // Malformed, or not a record.
        QTest::newRow("past the depth limit")
            << recordOfOne(nestedRecordValue(R"({"m":{"a":)", "}}", 32, R"({"l":[{"n":null}]})")) << false << false;
        QTest::newRow("empty") << QByteArray() << false << false;
        QTest::newRow("trailing bytes") << QByteArray(R"({"f":{},"v":1}x)") << false << false;
        QTest::newRow("other version") << QByteArray(R"({"f":{},"v":2})") << false << false;
        QTest::newRow("third key") << QByteArray(R"({"f":{},"v":1,"x":1})") << false << false;
        QTest::newRow("integer beyond 64 bits") << recordOfOne(R"({"i":9223372036854775808})") << false << false;
        QTest::newRow("integer below 64 bits") << recordOfOne(R"({"i":-9223372036854775809})") << false << false;
        QTest::newRow("fraction as integer") << recordOfOne(R"({"i":1.5})") << false << false;
        // JSON itself forbids this and the next two number forms, so a lenient number conversion
        // must not let them through.
        QTest::newRow("leading zero") << recordOfOne(R"({"i":01})") << false << false;
        QTest::newRow("bare fraction") << recordOfOne(R"({"d":.5})") << false << false;
        QTest::newRow("fraction without digits") << recordOfOne(R"({"d":1.})") << false << false;
        // The words for special doubles are matched exactly; "-Infinity" in the first row is
        // accepted.
        QTest::newRow("double word in lower case") << recordOfOne(R"({"d":"nan"})") << false << false;
        QTest::newRow("bad base64") << recordOfOne(R"({"y":"@@"})") << false << false;
        // A value has exactly one kind, and the elements of a list need their kind as well, as the
        // next row shows.
        QTest::newRow("two kinds") << recordOfOne(R"({"i":1,"s":"x"})") << false << false;
        QTest::newRow("untagged element") << recordOfOne(R"({"l":[{"i":1},2]})") << false << false;
        QTest::newRow("trailing comma") << recordOfOne(R"({"l":[{"i":1},]})") << false << false;
        QTest::newRow("raw control character") << recordOfOne("{\"s\":\"a\tb\"}") << false << false;
        QTest::newRow("unpaired surrogate escape") << recordOfOne("{\"s\":\"\\ud83d\"}") << false << false;
        // C0 AF is a two-byte spelling of the slash. The next rows spell the surrogate U+D800,
        // then U+110000, just past the last code point, and then a three-byte character without
        // its third byte.
        QTest::newRow("overlong UTF-8") << recordOfOne("{\"s\":\"\xC0\xAF\"}") << false << false;
        QTest::newRow("UTF-8 surrogate") << recordOfOne("{\"s\":\"\xED\xA0\x80\"}") << false << false;
        QTest::newRow("UTF-8 beyond U+10FFFF") << recordOfOne("{\"s\":\"\xF4\x90\x80\x80\"}") << false << false;
        QTest::newRow("UTF-8 cut short") << recordOfOne("{\"s\":\"\xE2\x9C\"}") << false << false;
        // A record cut off midway must be refused, and reading must stop at the end of the bytes.
        QTest::newRow("cut in a string") << QByteArray("{\"f\":{\"a\":{\"s\":\"abc") << false << false;
        QTest::newRow("unknown escape") << recordOfOne("{\"s\":\"\\x41\"}") << false << false;
    }

    void aRecordReadsAsTheFullParserReadsIt()
    {
        QFETCH(QByteArray, record);
        QFETCH(bool, readable);
        QFETCH(bool, readInOnePass);
        const std::optional<QVariantMap> general = DocumentCodec::decodeGeneral(record);
        const std::optional<QVariantMap> quick = DocumentRecordReader::read(record);
        QCOMPARE(general.has_value(), readable);
        QCOMPARE(quick.has_value(), readInOnePass);
        const std::optional<QVariantMap> decoded = DocumentCodec::decode(record);
        QCOMPARE(decoded.has_value(), readable);
        // The comparisons below dereference the optionals, which is undefined when they are empty.
        if (!readable)
            return;
        // Written back, both read the same to the bit (-0.0 and 0.0 apart, 1 and 1.0 apart).
        QCOMPARE(DocumentCodec::encode(*decoded), DocumentCodec::encode(*general));
        QVERIFY(DocumentValues::identical(*decoded, *general));
    }

    void valuesKeepTheirKindsAndEdges()
    {
        // Each entry has an edge: 2^53 + 1 would be rounded on its way through a double, the time
        // lies before the epoch, and "a.b" and the empty name must remain plain keys. The bytes
        // are given with their length because they begin with a NUL.
        const QVariantMap fields{
            {recordText("null"), QVariant::fromValue(nullptr)},
            {recordText("integer"), qint64(1)},
            {recordText("double"), 1.0},
            {recordText("negativeZero"), -0.0},
            {recordText("nan"), std::numeric_limits<double>::quiet_NaN()},
            {recordText("beyondDoubles"), qint64(9007199254740993)},
            {recordText("time"), QDateTime::fromMSecsSinceEpoch(-1, Qt::UTC)},
            {recordText("text"), recordText("Grüße 😀 \"q\"\n\t\x01 \\")},
            {recordText("bytes"), QByteArray("\x00\xFF\x10", 3)},
            {recordText("list"), QVariantList{qint64(1), 1.0, QVariantMap{{recordText("k"), QVariantList{}}}}},
            {recordText("märchen 😀"), QVariantMap{{recordText("a.b"), false}, {recordText(""), QVariantMap{}}}},
        };
        const QByteArray record = DocumentCodec::encode(fields);
        // Calls the quick reader directly, since decode() would hide a refusal by falling back to
        // the full parser.
        const std::optional<QVariantMap> read = DocumentRecordReader::read(record);
        QVERIFY2(read.has_value(), record.constData());
        QVERIFY(DocumentValues::identical(*read, fields));
        // Encoding what was read must give the same bytes again, so a record does not change by
        // being read and rewritten.
        QCOMPARE(DocumentCodec::encode(*read), record);
        // The type is checked because 1 and 1.0 compare equal as numbers, though they are stored
        // as different kinds.
        QCOMPARE(read->value(recordText("integer")).typeId(), QMetaType::LongLong);
        QCOMPARE(read->value(recordText("double")).typeId(), QMetaType::Double);
        // -0.0 == 0.0 holds, so only the sign bit shows that the minus survived.
        QVERIFY(std::signbit(read->value(recordText("negativeZero")).toDouble()));
        QCOMPARE(read->value(recordText("beyondDoubles")).toLongLong(), qint64(9007199254740993));
        QCOMPARE(read->value(recordText("time")).toDateTime().timeSpec(), Qt::UTC);
        // A stored null comes back as a QVariant holding nullptr, not as an invalid one, which
        // value() would also return for a missing field.
        QCOMPARE(read->value(recordText("null")).typeId(), QMetaType::Nullptr);
    }
};

QUILLMERE_TEST_GUILESS_MAIN(DatabaseRecordsTest)
#include "tst_database_records.moc"
