/*
 * Turns setting values into tagged JSON text and back without losing their kind. A value first
 * goes through normalized, which widens numbers and refuses what cannot be kept; encode relies on
 * that and handles only the kinds it lets through. Each value becomes an object with a kind and a
 * value, nested ones inside lists and maps too, so an integer 42 is stored as
 * {"kind":"integer","value":"42"}. decode takes the same path backwards and gives nothing at the
 * first part that does not fit.
 */
#include "SettingsValue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace {

// Kind tags of the stored form; they are part of the file format and never change.
const QString kKind = QStringLiteral("kind");
const QString kValue = QStringLiteral("value");
const QString kText = QStringLiteral("text");
const QString kInteger = QStringLiteral("integer");
const QString kReal = QStringLiteral("real");
const QString kFlag = QStringLiteral("flag");
const QString kBytes = QStringLiteral("bytes");
const QString kTextList = QStringLiteral("textList");
const QString kList = QStringLiteral("list");
const QString kMap = QStringLiteral("map");

// Brings the integer types listed here to qint64, the one integer kind that encodeValue knows; any
// other type gives nothing.
std::optional<QVariant> normalizedInteger(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return QVariant(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort: {
        const qulonglong unsignedValue = value.toULongLong();
        // Above 9223372036854775807 the cast would turn the number negative, so it is refused.
        if (unsignedValue > qulonglong(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return QVariant(qint64(unsignedValue));
    }
    default:
        return std::nullopt;
    }
}

// to_chars without a precision writes the shortest text that reads back as the same double, 0.1 as
// "0.1", whatever the locale. The longest such text has 24 characters, so the buffer is large
// enough.
QString doubleText(double value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

// Reads a number held as JSON text. A bare JSON number is refused, since encodeValue writes
// numbers as strings.
template<typename Number>
std::optional<Number> parseNumber(const QJsonValue &json)
{
    if (!json.isString())
        return std::nullopt;
    const QByteArray text = json.toString().toLatin1();
    Number number{};
    const auto result = std::from_chars(text.constBegin(), text.constEnd(), number);
    // from_chars stops at the first character that does not fit, so "42x" yields 42 with the end
    // not reached; that, an empty text and a number out of range are all refused.
    if (result.ec != std::errc() || result.ptr != text.constEnd())
        return std::nullopt;
    return number;
}

QJsonObject tagged(const QString &kind, const QJsonValue &value)
{
    return QJsonObject{{kKind, kind}, {kValue, value}};
}

// The value must have come through normalized: a kind without a case here, such as a plain int,
// ends in Q_UNREACHABLE, which is undefined behaviour.
QJsonObject encodeValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return tagged(kText, value.toString());
    case QMetaType::LongLong:
        // Digits as text keep all 64 bits; a double, the usual form of a JSON number, cannot hold
        // 9007199254740993 exactly.
        return tagged(kInteger, QString::number(value.toLongLong()));
    case QMetaType::Double:
        return tagged(kReal, doubleText(value.toDouble()));
    case QMetaType::Bool:
        return tagged(kFlag, value.toBool());
    case QMetaType::QByteArray:
        return tagged(kBytes, QString::fromLatin1(value.toByteArray().toBase64()));
    case QMetaType::QStringList:
        return tagged(kTextList, QJsonArray::fromStringList(value.toStringList()));
    case QMetaType::QVariantList: {
        QJsonArray members;
        for (const QVariant &member : value.toList())
            members.append(encodeValue(member));
        return tagged(kList, members);
    }
    case QMetaType::QVariantMap: {
        QJsonObject members;
        const QVariantMap map = value.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            members.insert(it.key(), encodeValue(it.value()));
        return tagged(kMap, members);
    }
    default:
        Q_UNREACHABLE();
    }
}

// The inverse of encodeValue. The tag alone decides the kind, and the JSON type of the value must
// agree with it; a tag that is missing or unknown matches no branch and falls through to the end.
std::optional<QVariant> decodeValue(const QJsonValue &json)
{
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject object = json.toObject();
    if (object.size() != 2)
        return std::nullopt;
    const QString kind = object.value(kKind).toString();
    const QJsonValue value = object.value(kValue);

    if (kind == kText && value.isString())
        return QVariant(value.toString());
    if (kind == kInteger) {
        if (const auto integer = parseNumber<qint64>(value))
            return QVariant(*integer);
        return std::nullopt;
    }
    if (kind == kReal) {
        const auto real = parseNumber<double>(value);
        // from_chars also accepts "inf" and "nan", which normalized never lets into the store.
        if (real && std::isfinite(*real))
            return QVariant(*real);
        return std::nullopt;
    }
    if (kind == kFlag && value.isBool())
        return QVariant(value.toBool());
    if (kind == kBytes && value.isString()) {
        // Strict decoding: by default Qt skips characters that are not base64, and damaged text
        // would come back as other bytes.
        auto bytes = QByteArray::fromBase64Encoding(value.toString().toLatin1(),
                                                    QByteArray::AbortOnBase64DecodingErrors);
        if (!bytes)
            return std::nullopt;
        return QVariant(*bytes);
    }
    if (kind == kTextList && value.isArray()) {
        QStringList texts;
        for (const QJsonValue member : value.toArray()) {
            if (!member.isString())
                return std::nullopt;
            texts.append(member.toString());
        }
        return QVariant(texts);
    }
    if (kind == kList && value.isArray()) {
        QVariantList members;
        for (const QJsonValue member : value.toArray()) {
            auto decoded = decodeValue(member);
            // One unreadable member makes the whole list unreadable, so a caller does not get a
            // shortened list.
            if (!decoded)
                return std::nullopt;
            members.append(*decoded);
        }
        return QVariant(members);
    }
    if (kind == kMap && value.isObject()) {
        QVariantMap members;
        const QJsonObject map = value.toObject();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            auto decoded = decodeValue(it.value());
            if (!decoded)
                return std::nullopt;
            members.insert(it.key(), *decoded);
        }
        return QVariant(members);
    }
    return std::nullopt;
}

} // namespace

namespace SettingsValue {

bool isValidKey(const QString &key)
{
    return !key.isEmpty();
}

// Decides what may be stored and in which form. Lists and maps are rebuilt member by member, so an
// int deep inside a map is widened as well, and one refused member refuses the whole value.
std::optional<QVariant> normalized(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::Bool:
    case QMetaType::QByteArray:
    case QMetaType::QStringList:
        return value;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double real = value.toDouble();
        // Infinities and NaN are refused here, as decodeValue would not read them back.
        if (!std::isfinite(real))
            return std::nullopt;
        return QVariant(real);
    }
    case QMetaType::QVariantList: {
        QVariantList members;
        for (const QVariant &member : value.toList()) {
            auto kept = normalized(member);
            if (!kept)
                return std::nullopt;
            members.append(*kept);
        }
        return QVariant(members);
    }
    case QMetaType::QVariantMap: {
        QVariantMap members;
        const QVariantMap map = value.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            auto kept = normalized(it.value());
            if (!kept)
                return std::nullopt;
            members.insert(it.key(), *kept);
        }
        return QVariant(members);
    }
    // An invalid QVariant ends here too and is refused.
    default:
        return normalizedInteger(value);
    }
}

QString encode(const QVariant &normalizedValue)
{
    return QString::fromUtf8(QJsonDocument(encodeValue(normalizedValue)).toJson(QJsonDocument::Compact));
}

// Text that is not JSON, or whose top level is not an object, gives nothing, the same answer as
// for a bad tag.
std::optional<QVariant> decode(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return decodeValue(document.object());
}

} // namespace SettingsValue
