/*
 * Parses a record by recursive descent: the frame leads to the map of fields, each field to a
 * value, and lists and maps inside a value lead back to values. All steps share one cursor that
 * moves through the caller's bytes, and the first step that fails makes its callers fail too, so
 * no partial result comes out. Text and bytes are copied or decoded into the result, which
 * therefore does not depend on the record's memory. A table of field names, one per thread,
 * outlives the single parse and is the state shared between records.
 */
#include "DocumentRecordReader.h"

#include "DocumentCodec.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <charconv>
#include <cstring>
#include <limits>
#include <map>
#include <string_view>
#include <system_error>

namespace DocumentRecordReader {

namespace {

// Counted as DocumentCodec counts: the record's fields are at depth 1, a map's or a list's values one
// deeper than the map or list.
constexpr int maxRecordDepth = DocumentCodec::maxDepth;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isContinuation(unsigned char c)
{
    // The top two bits must be 10, which covers 0x80 to 0xBF.
    return (c & 0xC0) == 0x80;
}

// Field names come again in record after record: the names met last are kept, so that a name met
// before shares its text instead of being made again.
class RecordFieldNames
{
public:
    // Longer names are read through string() instead. With 64 slots, this bounds the spellings
    // held to 64 * 64 = 4096 bytes.
    static constexpr qsizetype longestKept = 64;

    // The name spelt by `ascii` (printable ASCII, at most `longestKept` bytes).
    QString name(QByteArrayView ascii)
    {
        Slot &slot = m_slots[slotOf(ascii)];
        // Two names can fall into the same slot, so the spelling itself must match; otherwise the
        // newcomer replaces the old name. An unused slot holds two empty texts, which is already
        // right for the empty name.
        if (slot.ascii.size() != ascii.size()
            || std::memcmp(slot.ascii.constData(), ascii.data(), size_t(ascii.size())) != 0) {
            // A deep copy, since the view points into a record whose memory may be gone by the
            // next lookup.
            slot.ascii = ascii.toByteArray();
            slot.name = QString::fromLatin1(ascii);
        }
        return slot.name;
    }

private:
    struct Slot
    {
        QByteArray ascii;
        QString name;
    };
    static constexpr size_t slotCount = 64;

    // Starts from the length and lets the unsigned arithmetic wrap. For "id": 2 * 31 + 105 = 167,
    // then 167 * 31 + 100 = 5277, and 5277 % 64 is slot 29.
    static size_t slotOf(QByteArrayView ascii)
    {
        size_t hash = size_t(ascii.size());
        for (const char c : ascii)
            hash = hash * 31 + static_cast<unsigned char>(c);
        return hash % slotCount;
    }

    std::array<Slot, slotCount> m_slots;
};

// Every method returns false when the record is not one this reader is sure of; the reader is then
// left somewhere in the middle and is not used again.
class RecordParser
{
public:
    // Keeps pointers into `record` and a reference to `names`, so both must outlive the parser.
    RecordParser(QByteArrayView record, RecordFieldNames &names)
        : m_at(record.data()), m_end(record.data() + record.size()), m_names(names)
    {}

    // The version and the fields may come in either order, but each exactly once: a second "v" or
    // "f" fails its flag test and ends in the last branch, as an unknown key does.
    std::optional<QVariantMap> record()
    {
        QVariantMap fields;
        bool haveVersion = false;
        bool haveFields = false;
        if (!take('{'))
            return std::nullopt;
        do {
            QByteArrayView key;
            if (!plainString(key) || key.size() != 1 || !take(':'))
                return std::nullopt;
            if (key.front() == 'v' && !haveVersion) {
                qint64 version = 0;
                if (!integer(version) || version != DocumentCodec::recordVersion)
                    return std::nullopt;
                haveVersion = true;
            } else if (key.front() == 'f' && !haveFields) {
                // Depth 0 for the map itself puts the fields' values at depth 1.
                if (!map(0, fields))
                    return std::nullopt;
                haveFields = true;
            } else {
                return std::nullopt;
            }
        } while (take(','));
        if (!take('}') || !haveVersion || !haveFields)
            return std::nullopt;
        // White space may follow the closing brace; any other byte there makes the record
        // declined.
        skipSpace();
        if (m_at != m_end)
            return std::nullopt;
        return fields;
    }

private:
    void skipSpace()
    {
        while (m_at != m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t'))
            ++m_at;
    }

    // Skips white space first, so it may stand between any two tokens. On a mismatch the wanted
    // character is left unread, which lets a caller try ',' and then '}' at the same place.
    bool take(char c)
    {
        skipSpace();
        if (m_at == m_end || *m_at != c)
            return false;
        ++m_at;
        return true;
    }

    // Does not look at what follows the word: "nullx" passes here and fails at the closing brace
    // that value() demands. A failed attempt consumes no more than white space, so "false" can be
    // tried after "true".
    bool word(std::string_view expected)
    {
        skipSpace();
        if (size_t(m_end - m_at) < expected.size() || std::string_view(m_at, expected.size()) != expected)
            return false;
        m_at += expected.size();
        return true;
    }

    // A string of printable ASCII without escapes, as kinds, base64 and the words of doubles are.
    bool plainString(QByteArrayView &out)
    {
        if (!take('"'))
            return false;
        const char *begin = m_at;
        for (; m_at != m_end; ++m_at) {
            const auto c = static_cast<unsigned char>(*m_at);
            if (c == '"') {
                // A view into the record, without the quotes and without a copy.
                out = QByteArrayView(begin, m_at - begin);
                ++m_at;
                return true;
            }
            if (c < 0x20 || c >= 0x80 || c == '\\')
                return false;
        }
        return false;
    }

    // One well-formed UTF-8 sequence of two to four bytes (no overlong forms, no surrogates, nothing
    // above U+10FFFF), as the full JSON parser demands.
    bool utf8Sequence()
    {
        // The caller must have made sure that a byte is left. Leads 0x80 to 0xC1 fit no branch
        // below: they are continuation bytes or would start an overlong form.
        const auto lead = static_cast<unsigned char>(*m_at);
        int length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            // After 0xE0 a second byte below 0xA0 would spell a value under U+0800, which fits in
            // two bytes. After 0xED one above 0x9F would spell a surrogate: ED A0 80 would be
            // U+D800.
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            // After 0xF0 a second byte below 0x90 would spell a value under U+10000, and after
            // 0xF4 one above 0x8F would go past U+10FFFF.
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        if (m_end - m_at < length)
            return false;
        // The lead narrows the range of the second byte alone; later ones may be any continuation
        // byte.
        const auto second = static_cast<unsigned char>(m_at[1]);
        if (second < low || second > high)
            return false;
        for (int i = 2; i < length; ++i) {
            if (!isContinuation(static_cast<unsigned char>(m_at[i])))
                return false;
        }
        m_at += length;
        return true;
    }

    int hexDigit(char c) const
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // The rest of a string that holds escapes, from the first backslash; `begin` is its first byte.
    bool escapedString(const char *begin, QString &out)
    {
        // Starts with the part that string() has already checked. Everything is gathered as UTF-8
        // and converted once at the closing quote.
        QByteArray utf8(begin, m_at - begin);
        while (m_at != m_end) {
            const auto c = static_cast<unsigned char>(*m_at);
            if (c == '"') {
                ++m_at;
                out = QString::fromUtf8(utf8);
                return true;
            }
            if (c < 0x20)
                return false;
            if (c >= 0x80) {
                const char *sequence = m_at;
                if (!utf8Sequence())
                    return false;
                utf8.append(sequence, m_at - sequence);
                continue;
            }
            if (c != '\\') {
                utf8.append(char(c));
                ++m_at;
                continue;
            }
            if (m_end - m_at < 2)
                return false;
            const char escape = m_at[1];
            m_at += 2;
            switch (escape) {
            case '"':
            case '\\':
            case '/':
                utf8.append(escape);
                break;
            case 'b':
                utf8.append('\b');
                break;
            case 'f':
                utf8.append('\f');
                break;
            case 'n':
                utf8.append('\n');
                break;
            case 'r':
                utf8.append('\r');
                break;
            case 't':
                utf8.append('\t');
                break;
            case 'u': {
                if (m_end - m_at < 4)
                    return false;
                // Four hex digits fill the 16 bits exactly, so this cannot overflow: "001f" gives
                // 0, 0, 1, then 1 * 16 + 15 = 31.
                char16_t unit = 0;
                for (int i = 0; i < 4; ++i) {
                    const int digit = hexDigit(m_at[i]);
                    if (digit < 0)
                        return false;
                    unit = char16_t(unit * 16 + digit);
                }
                m_at += 4;
                // The encoder writes text as UTF-8 and escapes only control characters; surrogate
                // pairs are left to the full parser.
                if (unit >= 0xD800 && unit <= 0xDFFF)
                    return false;
                utf8.append(QStringView(&unit, 1).toUtf8());
                break;
            }
            default:
                return false;
            }
        }
        return false;
    }

    bool string(QString &out)
    {
        if (!take('"'))
            return false;
        const char *begin = m_at;
        // Stays true while all bytes are below 0x80, where Latin-1 and UTF-8 agree and the simpler
        // conversion will do.
        bool ascii = true;
        while (m_at != m_end) {
            const auto c = static_cast<unsigned char>(*m_at);
            if (c == '"') {
                const qsizetype size = m_at - begin;
                out = ascii ? QString::fromLatin1(begin, size) : QString::fromUtf8(begin, size);
                ++m_at;
                return true;
            }
            // Passes the start of the string along, because the bytes read so far belong to the
            // result as well.
            if (c == '\\')
                return escapedString(begin, out);
            if (c < 0x20)
                return false;
            if (c < 0x80) {
                ++m_at;
                continue;
            }
            ascii = false;
            if (!utf8Sequence())
                return false;
        }
        return false;
    }

    bool fieldName(QString &out)
    {
        skipSpace();
        // plainString may stop in the middle of a name with an escape or a non-ASCII byte, or read
        // past one that is too long for the table. Going back to this place lets string() read it
        // from its opening quote.
        const char *start = m_at;
        QByteArrayView plain;
        if (plainString(plain) && plain.size() <= RecordFieldNames::longestKept) {
            out = m_names.name(plain);
            return true;
        }
        m_at = start;
        return string(out);
    }

    bool digits()
    {
        const char *begin = m_at;
        while (m_at != m_end && isDigit(*m_at))
            ++m_at;
        return m_at != begin;
    }

    // A number as JSON writes it; `integral` when it has neither fraction nor exponent.
    bool number(const char *&begin, bool &integral)
    {
        skipSpace();
        begin = m_at;
        if (m_at != m_end && *m_at == '-')
            ++m_at;
        if (m_at == m_end)
            return false;
        // A leading zero ends the integer part, as JSON demands. In "012" the number read is 0,
        // and the record then fails because "12" stands where a comma or brace should be.
        if (*m_at == '0')
            ++m_at;
        else if (!digits())
            return false;
        integral = true;
        if (m_at != m_end && *m_at == '.') {
            ++m_at;
            integral = false;
            if (!digits())
                return false;
        }
        if (m_at != m_end && (*m_at == 'e' || *m_at == 'E')) {
            ++m_at;
            integral = false;
            if (m_at != m_end && (*m_at == '+' || *m_at == '-'))
                ++m_at;
            if (!digits())
                return false;
        }
        return true;
    }

    bool integer(qint64 &out)
    {
        const char *begin = nullptr;
        bool integral = false;
        if (!number(begin, integral) || !integral)
            return false;
        // The range check is here: 9223372036854775808, one above the largest qint64, comes back
        // as an error and the record is declined. The end must also match, so that number() and
        // from_chars agree on where the number stops.
        const auto [end, error] = std::from_chars(begin, m_at, out);
        return error == std::errc() && end == m_at;
    }

    // Doubles are written with a fraction or an exponent; one without is left to the full parser.
    bool floating(double &out)
    {
        const char *begin = nullptr;
        bool integral = true;
        if (!number(begin, integral) || integral)
            return false;
        const auto [end, error] = std::from_chars(begin, m_at, out);
        return error == std::errc() && end == m_at;
    }

    bool doubleValue(QVariant &out)
    {
        skipSpace();
        // JSON has no number for NaN and the infinities, so they come as quoted words, spelt
        // exactly as below.
        if (m_at != m_end && *m_at == '"') {
            QByteArrayView word;
            if (!plainString(word))
                return false;
            if (word == "NaN")
                out = std::numeric_limits<double>::quiet_NaN();
            else if (word == "Infinity")
                out = std::numeric_limits<double>::infinity();
            else if (word == "-Infinity")
                out = -std::numeric_limits<double>::infinity();
            else
                return false;
            return true;
        }
        double number = 0;
        if (!floating(number))
            return false;
        out = number;
        return true;
    }

    bool list(int depth, QVariant &out)
    {
        if (!take('['))
            return false;
        QVariantList elements;
        skipSpace();
        // An empty list is settled first, because the loop below needs at least one value. That
        // also makes it refuse a comma with nothing after it, as in "[1,]".
        if (m_at != m_end && *m_at == ']') {
            ++m_at;
        } else {
            do {
                QVariant element;
                // The elements' depth is checked in value(), so the list needs no check of its
                // own.
                if (!value(depth + 1, element))
                    return false;
                elements.append(std::move(element));
            } while (take(','));
            if (!take(']'))
                return false;
        }
        out = std::move(elements);
        return true;
    }

    bool map(int depth, QVariantMap &out)
    {
        if (depth > maxRecordDepth || !take('{'))
            return false;
        // A std::map, because QVariantMap can take it over whole at the end and it allows
        // insertion with a hint. A key out of order still lands in its right place, just with a
        // longer search.
        std::map<QString, QVariant> entries;
        skipSpace();
        if (m_at != m_end && *m_at == '}') {
            ++m_at;
        } else {
            do {
                QString key;
                QVariant entry;
                if (!fieldName(key) || !take(':') || !value(depth + 1, entry))
                    return false;
                // emplace_hint does not say whether it inserted anything; a size that has not
                // grown shows that the key was already there.
                const size_t before = entries.size();
                // Written in key order, so the end is nearly always the place.
                entries.emplace_hint(entries.end(), std::move(key), std::move(entry));
                if (entries.size() == before)
                    return false; // a repeated key
            } while (take(','));
            if (!take('}'))
                return false;
        }
        out = QVariantMap(std::move(entries));
        return true;
    }

    // One value: an object whose single key names its kind.
    bool value(int depth, QVariant &out)
    {
        QByteArrayView kind;
        // The depth is tested before anything is read, which bounds the recursion through list()
        // and map().
        if (depth > maxRecordDepth || !take('{') || !plainString(kind) || kind.size() != 1 || !take(':'))
            return false;
        bool read = false;
        switch (kind.front()) {
        case 'n':
            read = word("null");
            // Here and in some other cases `out` is set even when reading failed; that does no
            // harm, since the callers drop the value when this method returns false.
            out = QVariant::fromValue(nullptr);
            break;
        case 'b':
            if (word("true")) {
                out = true;
                read = true;
            } else if (word("false")) {
                out = false;
                read = true;
            }
            break;
        case 'i': {
            qint64 number = 0;
            read = integer(number);
            // Stored as a qint64, so an integer stays distinct from the double that 'd' gives.
            out = QVariant::fromValue(number);
            break;
        }
        case 'd':
            read = doubleValue(out);
            break;
        case 't': {
            qint64 ms = 0;
            read = integer(ms);
            // Milliseconds since 1970 in UTC: 1000 gives 1970-01-01 00:00:01.
            if (read)
                out = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
            break;
        }
        case 's': {
            QString text;
            read = string(text);
            out = std::move(text);
            break;
        }
        case 'y': {
            QByteArrayView base64;
            read = plainString(base64);
            if (read) {
                // Wraps the record's bytes without copying them, for the length of this call.
                // Without the abort option, characters outside the base64 alphabet would be
                // skipped, and damaged text would read as different bytes.
                auto bytes = QByteArray::fromBase64Encoding(QByteArray::fromRawData(base64.data(), base64.size()),
                                                            QByteArray::AbortOnBase64DecodingErrors);
                read = bool(bytes);
                if (read)
                    out = std::move(*bytes);
            }
            break;
        }
        case 'l':
            read = list(depth, out);
            break;
        case 'm': {
            QVariantMap fields;
            // One level for the kind's object and one for the fields: a map value at depth 1 calls
            // map() with 2, and its fields' values are at depth 3. Twenty maps nested this way
            // reach depth 41.
            read = map(depth + 1, fields);
            out = std::move(fields);
            break;
        }
        default:
            break;
        }
        // The closing brace must follow at once, so an object with a second key, such as
        // {"i":1,"s":"a"}, is refused. An unknown kind leaves `read` false and fails here too.
        return read && take('}');
    }

    // The next unread byte. It may equal m_end, so each method compares the two before it reads
    // through it.
    const char *m_at;
    const char *m_end;
    RecordFieldNames &m_names;
};

} // namespace

std::optional<QVariantMap> read(QByteArrayView record)
{
    // One table per thread, so no lock is needed, and it lives as long as the thread. The parser
    // itself is made anew for each record, as it cannot be used again after a failure.
    thread_local RecordFieldNames names;
    return RecordParser(record, names).record();
}

} // namespace DocumentRecordReader
