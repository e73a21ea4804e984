#include "IndexKeys.h"

#include "DocumentValues.h"

#include <QDateTime>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace IndexKeys {

namespace {

using DocumentValues::Kind;

// Texts and bytes beyond this many bytes tie in the index: keys stay small however long a caption is.
constexpr qsizetype maxValueBytes = 256;
// Maps deeper than this are indexed as a whole only.
constexpr int maxDepth = 8;

// Kind bytes start above the terminators, so a shorter key of one kind never meets a terminator.
char kindByte(Kind kind)
{
    return char(0x10 + int(kind));
}

void appendBigEndian(std::string &out, std::uint64_t bits)
{
    for (int shift = 56; shift >= 0; shift -= 8)
        out.push_back(char((bits >> shift) & 0xff));
}

// IEEE doubles as unsigned integers that sort like the numbers: the sign bit flipped for positives,
// every bit flipped for negatives.
std::uint64_t sortableDouble(double value)
{
    if (value == 0)
        value = 0; // -0 equals 0
    const auto bits = std::bit_cast<std::uint64_t>(value);
    return (bits & (std::uint64_t(1) << 63)) ? ~bits : bits | (std::uint64_t(1) << 63);
}

void appendNumber(std::string &out, const QVariant &value)
{
    const double number = value.toDouble(); // integers round to the nearest double: they may tie, never swap
    if (std::isnan(number)) {
        out.push_back(char(0x00)); // below every other number
        return;
    }
    out.push_back(char(0x01));
    appendBigEndian(out, sortableDouble(number));
}

void appendCut(std::string &out, const QByteArray &bytes)
{
    appendBytes(out, bytes.left(maxValueBytes));
}

// UTF-16 units big-endian, reordered as DocumentValues::compareText orders them (surrogates above the
// rest of the basic plane), so that even unpaired surrogates keep their place; NUL units escaped.
void appendCodePointOrdered(std::string &out, const QString &text)
{
    const qsizetype units = std::min(text.size(), maxValueBytes / 2);
    for (qsizetype i = 0; i < units; ++i) {
        char16_t unit = text.at(i).unicode();
        if (unit >= 0xD800 && unit <= 0xDFFF)
            unit = char16_t(unit + 0x2000);
        else if (unit >= 0xE000)
            unit = char16_t(unit - 0x800);
        out.push_back(char(unit >> 8));
        out.push_back(char(unit & 0xff));
        if (unit == 0)
            out.push_back(char(0xff));
    }
    out.append("\0\0\x01", 3);
}

void collect(std::vector<Entry> &entries, QStringList &path, const QVariantMap &map, int depth)
{
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        path.append(it.key());
        entries.push_back({path, valueKey(it.value())});
        if (depth < maxDepth && it.value().typeId() == QMetaType::QVariantMap)
            collect(entries, path, DocumentValues::asMap(it.value()), depth + 1);
        path.removeLast();
    }
}

} // namespace

void appendBytes(std::string &out, const QByteArray &bytes)
{
    for (const char byte : bytes) {
        out.push_back(byte);
        if (byte == '\0')
            out.push_back(char(0xff));
    }
    out.push_back('\0');
    out.push_back(char(0x01));
}

std::string kindPrefix(const QVariant &value)
{
    return std::string(1, kindByte(DocumentValues::kindOf(value)));
}

std::string valueKey(const QVariant &value)
{
    const Kind kind = DocumentValues::kindOf(value);
    std::string key(1, kindByte(kind));
    switch (kind) {
    case Kind::Null:
    case Kind::Unsupported:
    case Kind::List:
    case Kind::Map:
        break;
    case Kind::Bool:
        key.push_back(value.toBool() ? char(1) : char(0));
        break;
    case Kind::Number:
        appendNumber(key, value);
        break;
    case Kind::Timestamp:
        appendBigEndian(key, std::uint64_t(value.toDateTime().toMSecsSinceEpoch()) ^ (std::uint64_t(1) << 63));
        break;
    case Kind::Text:
        appendCodePointOrdered(key, *static_cast<const QString *>(value.constData()));
        break;
    case Kind::Bytes:
        appendCut(key, value.toByteArray());
        break;
    }
    return key;
}

std::vector<Entry> entriesOf(const QVariantMap &data)
{
    std::vector<Entry> entries;
    QStringList path;
    collect(entries, path, data, 1);
    return entries;
}

} // namespace IndexKeys
