/*
 * Ranks, compares and normalises the values a document can hold. Both `compare` and `identical`
 * first sort their arguments into kinds with `kindOf`, then go through lists and maps by calling
 * themselves on the elements. `stored` walks a value the same way through `storedList` and
 * `storedMap`, and throws at the first part it cannot keep. No state is held between calls, and
 * the comparisons read typed data in place where the kind has settled the type.
 */
#include "DocumentValues.h"

#include "DatabaseError.h"
#include "backend/FieldValue.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace DocumentValues {

namespace {

bool isIntegerType(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isIntegerValue(const QVariant &value)
{
    return isIntegerType(value.typeId());
}

template <typename T>
int order(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// With NaN, `<` is false both ways, so `order` alone would call NaN equal to every number and
// sorting would lose its consistent order.
int compareDoubles(double a, double b)
{
    const bool aNan = std::isnan(a);
    const bool bNan = std::isnan(b);
    if (aNan || bNan)
        return aNan && bNan ? 0 : (aNan ? -1 : 1);
    return order(a, b);
}

// Exact comparison of an integer with a double; converting either to the other's type would round.
int compareIntegerWithDouble(qint64 i, double d)
{
    if (std::isnan(d))
        return 1;
    // 2^63 is exact as a double, while the largest qint64 is not. The two range checks must come
    // before the cast below, which is undefined for a double outside the qint64 range; -2^63
    // itself still fits, hence `<` there and `>=` here.
    constexpr double twoTo63 = 9223372036854775808.0;
    if (d >= twoTo63)
        return -1;
    if (d < -twoTo63)
        return 1;
    const auto whole = static_cast<qint64>(d); // in range, truncated toward zero
    // Different whole parts settle it even with a fraction: -3 against -2.5 compares -3 with -2
    // and gives -1.
    if (i != whole)
        return order(i, whole);
    // The whole parts are equal here, so the sign of the fraction decides: 3 against 3.5 leaves
    // 0.5 and gives -1, -3 against -3.5 leaves -0.5 and gives 1.
    const double fraction = d - static_cast<double>(whole);
    return fraction > 0 ? -1 : (fraction < 0 ? 1 : 0);
}

// Stored numbers are qint64 or double; reading those directly spares QVariant's conversions, which
// dominate sorting large results.
qint64 integerOf(const QVariant &value)
{
    // The type check must guard the cast: the other integer types may have a different size in the
    // variant's storage, so they take the converting path.
    if (value.typeId() == QMetaType::LongLong)
        return *static_cast<const qint64 *>(value.constData());
    return value.toLongLong();
}

double doubleOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::Double)
        return *static_cast<const double *>(value.constData());
    return value.toDouble();
}

int compareNumbers(const QVariant &a, const QVariant &b)
{
    const bool aInteger = isIntegerValue(a);
    const bool bInteger = isIntegerValue(b);
    if (aInteger && bInteger)
        return order(integerOf(a), integerOf(b));
    if (aInteger)
        return compareIntegerWithDouble(integerOf(a), doubleOf(b));
    // The arguments are swapped to put the integer first, so the sign is turned back.
    if (bInteger)
        return -compareIntegerWithDouble(integerOf(b), doubleOf(a));
    return compareDoubles(doubleOf(a), doubleOf(b));
}

int compareBytes(const QByteArray &a, const QByteArray &b)
{
    const qsizetype common = std::min(a.size(), b.size());
    // `memcmp` compares bytes as unsigned, so 0x80 sorts after 0x7F. When the common part is
    // equal, the shorter array comes first.
    if (common > 0) {
        if (const int byBytes = std::memcmp(a.constData(), b.constData(), size_t(common)); byBytes != 0)
            return byBytes < 0 ? -1 : 1;
    }
    return order(a.size(), b.size());
}

// The first unequal pair decides, whatever the lengths: [1, 9] sorts before [2], and [1] before
// [1, 0].
int compareLists(const QVariantList &a, const QVariantList &b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (const int byElement = compare(a.at(i), b.at(i)); byElement != 0)
            return byElement;
    }
    return order(a.size(), b.size());
}

// A QVariantMap iterates in QString's own order, by UTF-16 units, so the keys have to be sorted
// again before two maps are compared entry by entry.
std::vector<QString> keysInCodePointOrder(const QVariantMap &map)
{
    std::vector<QString> keys(map.keyBegin(), map.keyEnd());
    std::sort(keys.begin(), keys.end(), [](const QString &x, const QString &y) { return compareText(x, y) < 0; });
    return keys;
}

int compareMaps(const QVariantMap &a, const QVariantMap &b)
{
    const std::vector<QString> aKeys = keysInCodePointOrder(a);
    const std::vector<QString> bKeys = keysInCodePointOrder(b);
    const size_t common = std::min(aKeys.size(), bKeys.size());
    for (size_t i = 0; i < common; ++i) {
        // Keys are compared before their values at each position, so {a: 9} sorts before {b: 1},
        // and {a: 1, b: 5} before {a: 2}.
        if (const int byKey = compareText(aKeys[i], bKeys[i]); byKey != 0)
            return byKey;
        if (const int byValue = compare(a.value(aKeys[i]), b.value(bKeys[i])); byValue != 0)
            return byValue;
    }
    return order(aKeys.size(), bKeys.size());
}

// UTF-16 units reordered so that comparing them unit by unit gives code-point order: surrogates
// (characters above U+FFFF) move above the rest of the basic plane.
char16_t codePointRank(char16_t unit)
{
    // Surrogates move to 0xF800-0xFFFF and the units from 0xE000 move down to 0xD800-0xF7FF, so no
    // two units share a rank. U+1F600 starts with 0xD83D, ranked 0xF83D, and so sorts after
    // U+FF5E, ranked 0xF75E.
    if (unit >= 0xD800 && unit <= 0xDFFF)
        return char16_t(unit + 0x2000);
    if (unit >= 0xE000)
        return char16_t(unit - 0x800);
    return unit;
}

[[noreturn]] void refuse(const QString &message)
{
    throw databaseError(BackendCode::InvalidArgument, message);
}

QVariant storedList(const QVariantList &list)
{
    QVariantList result;
    result.reserve(list.size());
    for (const QVariant &element : list) {
        // Testing the kind catches a QStringList as well as a QVariantList. A list inside a map
        // inside a list passes, since only the direct element is tested.
        if (kindOf(element) == Kind::List)
            refuse(QStringLiteral("a list cannot hold a list directly"));
        result.append(stored(element));
    }
    return result;
}

QVariant storedMap(const QVariantMap &map)
{
    QVariantMap result;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.key().isEmpty())
            refuse(QStringLiteral("a field name cannot be empty"));
        result.insert(it.key(), stored(it.value()));
    }
    return result;
}

} // namespace

Kind kindOf(const QVariant &value)
{
    const int typeId = value.typeId();
    if (isIntegerType(typeId))
        return Kind::Number;
    switch (typeId) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return Kind::Null;
    case QMetaType::Bool:
        return Kind::Bool;
    case QMetaType::Double:
    case QMetaType::Float:
        return Kind::Number;
    case QMetaType::QDateTime:
        return Kind::Timestamp;
    case QMetaType::QString:
        return Kind::Text;
    case QMetaType::QByteArray:
        return Kind::Bytes;
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return Kind::List;
    case QMetaType::QVariantMap:
        return Kind::Map;
    default:
        return Kind::Unsupported;
    }
}

int compare(const QVariant &a, const QVariant &b)
{
    const Kind aKind = kindOf(a);
    const Kind bKind = kindOf(b);
    // The enum's numeric order is the sort order between kinds, so moving an enumerator in the
    // header changes how mixed values sort.
    if (aKind != bKind)
        return order(int(aKind), int(bKind));
    switch (aKind) {
    case Kind::Null:
    case Kind::Unsupported:
        return 0;
    case Kind::Bool:
        return order(a.toBool(), b.toBool());
    case Kind::Number:
        return compareNumbers(a, b);
    case Kind::Timestamp:
        // Milliseconds since the epoch make the time zone irrelevant: the same instant in two
        // zones compares equal.
        return order(a.toDateTime().toMSecsSinceEpoch(), b.toDateTime().toMSecsSinceEpoch());
    case Kind::Text:
        return compareText(*static_cast<const QString *>(a.constData()), *static_cast<const QString *>(b.constData()));
    case Kind::Bytes:
        return compareBytes(*static_cast<const QByteArray *>(a.constData()),
                            *static_cast<const QByteArray *>(b.constData()));
    case Kind::List:
        // `toList` rather than `asList`, because this kind also covers QStringList, which `asList`
        // does not accept.
        return compareLists(a.toList(), b.toList());
    case Kind::Map:
        return compareMaps(asMap(a), asMap(b));
    }
    return 0;
}

int compareText(const QString &a, const QString &b)
{
    const qsizetype common = std::min(a.size(), b.size());
    const QChar *x = a.constData();
    const QChar *y = b.constData();
    for (qsizetype i = 0; i < common; ++i) {
        // Only the first differing unit needs ranking. Ranks are one-to-one, so unequal units
        // never tie.
        if (x[i] != y[i])
            return codePointRank(x[i].unicode()) < codePointRank(y[i].unicode()) ? -1 : 1;
    }
    return order(a.size(), b.size());
}

bool identical(const QVariant &a, const QVariant &b)
{
    const Kind kind = kindOf(a);
    if (kind != kindOf(b))
        return false;
    switch (kind) {
    case Kind::Number:
        // `compareNumbers` calls 1 and 1.0 equal, so the integer test has to come first. Two NaNs
        // count as identical, so writing NaN over NaN is no change.
        if (isIntegerValue(a) != isIntegerValue(b))
            return false;
        return compareNumbers(a, b) == 0;
    case Kind::List: {
        const QVariantList x = a.toList();
        const QVariantList y = b.toList();
        if (x.size() != y.size())
            return false;
        for (qsizetype i = 0; i < x.size(); ++i) {
            // Recursing with `identical` rather than `compare` keeps the distinction at every
            // depth: [1] and [1.0] differ.
            if (!identical(x.at(i), y.at(i)))
                return false;
        }
        return true;
    }
    case Kind::Map:
        return identical(asMap(a), asMap(b));
    default:
        return compare(a, b) == 0;
    }
}

bool identical(const QVariantMap &a, const QVariantMap &b)
{
    if (a.size() != b.size())
        return false;
    // Both maps iterate in the same key order and have the same size, so equal key sets line up
    // position by position and one end check serves both iterators.
    for (auto x = a.cbegin(), y = b.cbegin(); x != a.cend(); ++x, ++y) {
        if (x.key() != y.key() || !identical(x.value(), y.value()))
            return false;
    }
    return true;
}

QVariant stored(const QVariant &value)
{
    // This comes before the switch so that a misplaced FieldValue gets its own message instead of
    // that for an unsupported type.
    if (FieldValue::from(value))
        refuse(QStringLiteral("a FieldValue can only stand as the value of a field, not inside a list"));
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return QVariant::fromValue(nullptr);
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        // 2^63 - 1 is kept and 2^63 is refused; without the check the conversion to a signed
        // number would turn it negative.
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            refuse(QStringLiteral("the number %1 is beyond the 64-bit integer range").arg(value.toULongLong()));
        return QVariant::fromValue(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QDateTime: {
        const QDateTime time = value.toDateTime();
        if (!time.isValid())
            refuse(QStringLiteral("an invalid time stamp cannot be stored"));
        return QDateTime::fromMSecsSinceEpoch(time.toMSecsSinceEpoch(), Qt::UTC);
    }
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return value;
    // The elements are text already and need no further check. The result must be a QVariantList,
    // since `asList` accepts nothing else.
    case QMetaType::QStringList: {
        QVariantList list;
        for (const QString &text : value.toStringList())
            list.append(text);
        return list;
    }
    case QMetaType::QVariantList:
        return storedList(asList(value));
    case QMetaType::QVariantMap:
        return storedMap(asMap(value));
    default:
        // The integer types without a case of their own end here; each of them fits into a qint64.
        if (isIntegerValue(value))
            return QVariant::fromValue(value.toLongLong());
        refuse(QStringLiteral("values of type %1 cannot be stored").arg(QString::fromLatin1(value.typeName())));
    }
}

// The reference points into `value`'s own storage, so it is good only while that variant lives
// unchanged; do not keep one taken from a temporary.
const QVariantMap &asMap(const QVariant &value)
{
    Q_ASSERT(value.typeId() == QMetaType::QVariantMap);
    return *static_cast<const QVariantMap *>(value.constData());
}

// `kindOf` giving List is not enough to call this, as a QStringList has that kind too; `stored`
// turns such a list into a QVariantList first.
const QVariantList &asList(const QVariant &value)
{
    Q_ASSERT(value.typeId() == QMetaType::QVariantList);
    return *static_cast<const QVariantList *>(value.constData());
}

} // namespace DocumentValues
