/*
 * Converts a document's fields to a versioned JSON record and back. Encoding and decoding each
 * work as a pair of functions, one for values and one for maps, that call each other down the
 * nesting. `decode` tries `DocumentRecordReader` first and falls back to `decodeGeneral`, where
 * one unreadable value fails the whole record. `salvage` instead decodes field by field, keeping
 * what reads and naming what does not. Malformed input is reported as an empty optional, not as an
 * exception.
 */
#include "DocumentCodec.h"

#include "DocumentRecordReader.h"
#include "DocumentValues.h"

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

// A record is {"v":1,"f":{<field>:<value>,...}}; a value is an object with one key naming its kind:
// {"n":null} {"b":true} {"i":42} {"d":1.5} {"d":"NaN"} {"t":<ms since 1970>} {"s":"text"}
// {"y":"<base64>"} {"l":[<value>,...]} {"m":{<key>:<value>,...}}.

namespace DocumentCodec {

namespace {

using nlohmann::json;

std::string utf8(const QString &text)
{
    return text.toStdString();
}

json encodeMap(const QVariantMap &map);

// JSON has no NaN or infinities, and the library would write them as null, which `decodeDouble`
// refuses. They travel as text instead.
json encodeDouble(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    return value;
}

// The doubled braces make a JSON object: the library reads a list of pairs that start with a
// string as keys and values.
json encodeValue(const QVariant &value)
{
    switch (DocumentValues::kindOf(value)) {
    case DocumentValues::Kind::Null:
    // An unsupported value is written as null, so it reads back as null and the rest of the record
    // is kept.
    case DocumentValues::Kind::Unsupported:
        return {{"n", nullptr}};
    case DocumentValues::Kind::Bool:
        return {{"b", value.toBool()}};
    case DocumentValues::Kind::Number:
        // The tag preserves the number's type: 1.0 goes under "d" and comes back as a double,
        // while 1 goes under "i" and comes back as a 64-bit integer.
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
            return {{"d", encodeDouble(value.toDouble())}};
        return {{"i", std::int64_t(value.toLongLong())}};
    case DocumentValues::Kind::Timestamp:
        // Only the instant is kept; `decodeValue` returns it in UTC whatever zone the value had.
        return {{"t", std::int64_t(value.toDateTime().toMSecsSinceEpoch())}};
    case DocumentValues::Kind::Text:
        return {{"s", utf8(value.toString())}};
    case DocumentValues::Kind::Bytes:
        return {{"y", value.toByteArray().toBase64().toStdString()}};
    case DocumentValues::Kind::List: {
        // Starting from an explicit array makes an empty list `[]`; a default `json` would be
        // null, which decoding refuses under "l".
        json list = json::array();
        for (const QVariant &element : value.toList())
            list.push_back(encodeValue(element));
        return {{"l", std::move(list)}};
    }
    case DocumentValues::Kind::Map:
        return {{"m", encodeMap(DocumentValues::asMap(value))}};
    }
    return {{"n", nullptr}};
}

json encodeMap(const QVariantMap &map)
{
    // Explicitly an object for the same reason: an empty map must be written as `{}` for
    // `decodeMap` to accept it.
    json object = json::object();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        object[utf8(it.key())] = encodeValue(it.value());
    return object;
}

std::optional<QVariantMap> decodeMap(const json &object, int depth);

std::optional<QVariant> decodeDouble(const json &payload)
{
    // Whole JSON numbers are accepted too, so a payload of 1 gives 1.0.
    if (payload.is_number())
        return payload.get<double>();
    if (!payload.is_string())
        return std::nullopt;
    const std::string &text = payload.get_ref<const std::string &>();
    if (text == "NaN")
        return std::numeric_limits<double>::quiet_NaN();
    if (text == "Infinity")
        return std::numeric_limits<double>::infinity();
    if (text == "-Infinity")
        return -std::numeric_limits<double>::infinity();
    return std::nullopt;
}

std::optional<qint64> decodeInteger(const json &payload)
{
    // The unsigned test must come first, because the library also counts unsigned numbers as
    // integers. 9223372036854775808, one above the largest `qint64`, gives none here instead of
    // wrapping to a negative number.
    if (payload.is_number_unsigned()) {
        const auto value = payload.get<std::uint64_t>();
        if (value > std::uint64_t(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(value);
    }
    if (payload.is_number_integer())
        return qint64(payload.get<std::int64_t>());
    return std::nullopt;
}

std::optional<QVariant> decodeValue(const json &value, int depth)
{
    // The single-key check makes `cbegin` below valid and rules out ambiguous kinds. The depth
    // check bounds the recursion. A nested map costs two levels: a top-level field is at depth 1,
    // its map at 2, and that map's values at 3.
    if (depth > maxDepth || !value.is_object() || value.size() != 1)
        return std::nullopt;
    const auto only = value.cbegin();
    const std::string &kind = only.key();
    const json &payload = only.value();
    if (kind == "n" && payload.is_null())
        return QVariant::fromValue(nullptr);
    if (kind == "b" && payload.is_boolean())
        return payload.get<bool>();
    if (kind == "i") {
        if (const auto integer = decodeInteger(payload))
            return QVariant::fromValue(*integer);
        return std::nullopt;
    }
    if (kind == "d")
        return decodeDouble(payload);
    if (kind == "t") {
        if (const auto ms = decodeInteger(payload))
            return QDateTime::fromMSecsSinceEpoch(*ms, Qt::UTC);
        return std::nullopt;
    }
    if (kind == "s" && payload.is_string())
        return QString::fromStdString(payload.get_ref<const std::string &>());
    if (kind == "y" && payload.is_string()) {
        // Without the abort option, Qt skips invalid characters and would return different bytes
        // without any sign of it.
        const auto bytes = QByteArray::fromBase64Encoding(
            QByteArray::fromStdString(payload.get_ref<const std::string &>()), QByteArray::AbortOnBase64DecodingErrors);
        if (!bytes)
            return std::nullopt;
        return *bytes;
    }
    if (kind == "l" && payload.is_array()) {
        QVariantList list;
        for (const json &element : payload) {
            auto decoded = decodeValue(element, depth + 1);
            // One unreadable element fails the whole list, since dropping it would shift the
            // positions of those after it.
            if (!decoded)
                return std::nullopt;
            list.append(std::move(*decoded));
        }
        return list;
    }
    if (kind == "m") {
        if (auto map = decodeMap(payload, depth + 1))
            return *map;
    }
    // Reached by unknown kinds and by known ones with the wrong payload, such as "b" holding a
    // number.
    return std::nullopt;
}

std::optional<QVariantMap> decodeMap(const json &object, int depth)
{
    if (depth > maxDepth || !object.is_object())
        return std::nullopt;
    QVariantMap map;
    for (auto it = object.cbegin(); it != object.cend(); ++it) {
        auto decoded = decodeValue(it.value(), depth + 1);
        if (!decoded)
            return std::nullopt;
        map.insert(QString::fromStdString(it.key()), std::move(*decoded));
    }
    return map;
}

} // namespace

QByteArray encode(const QVariantMap &fields)
{
    const json record = {{"v", recordVersion}, {"f", encodeMap(fields)}};
    // Written without whitespace and with non-ASCII characters left unescaped. The `replace`
    // handler substitutes invalid UTF-8, where the default one would throw.
    return QByteArray::fromStdString(record.dump(-1, ' ', false, json::error_handler_t::replace));
}

std::optional<QVariantMap> decode(QByteArrayView record)
{
    // None from the reader is not final; `decodeGeneral` has the last word on whether the record
    // is readable.
    if (auto fields = DocumentRecordReader::read(record))
        return fields;
    return decodeGeneral(record);
}

std::optional<QVariantMap> decodeGeneral(QByteArrayView record)
{
    // The last argument turns exceptions off, so bad JSON yields a discarded value to test for.
    const json parsed = json::parse(record.cbegin(), record.cend(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object() || parsed.size() != 2)
        return std::nullopt;
    // Both keys are found by name, so their order in the record does not matter. With the size
    // check above, an additional key makes the record unreadable.
    const auto version = parsed.find("v");
    const auto fields = parsed.find("f");
    if (version == parsed.end() || fields == parsed.end() || *version != recordVersion)
        return std::nullopt;
    return decodeMap(*fields, 0);
}

// More lenient than `decodeGeneral`: additional top-level keys are tolerated and a bad field costs
// only itself. Fields {"a":{"i":1},"b":{"i":"x"}} give a = 1 and list b as unreadable. None is
// left for input that is not a JSON object, has another version or holds no field object.
std::optional<Salvage> salvage(QByteArrayView record)
{
    const json parsed = json::parse(record.cbegin(), record.cend(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return std::nullopt;
    const auto version = parsed.find("v");
    const auto fields = parsed.find("f");
    if (version == parsed.end() || fields == parsed.end() || *version != recordVersion || !fields->is_object())
        return std::nullopt;
    Salvage salvaged;
    for (auto it = fields->cbegin(); it != fields->cend(); ++it) {
        const QString name = QString::fromStdString(it.key());
        // Depth 1 matches what `decodeMap` gives top-level fields, so the nesting limit is the
        // same on both paths.
        if (auto value = decodeValue(it.value(), 1))
            salvaged.fields.insert(name, std::move(*value));
        else
            salvaged.unreadable.append(name);
    }
    return salvaged;
}

} // namespace DocumentCodec
