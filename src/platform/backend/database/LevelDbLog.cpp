/*
 * Splits the bytes of a log into logical records and builds such bytes from records. read() walks
 * the physical records block by block, checks each checksum and joins the pieces in `pending`; it
 * notes damage in a flag and goes on as long as the next header can still be located. write() cuts
 * records by the same block rules, so read() gets back what write() was given.
 */
#include "LevelDbLog.h"

#include <array>
#include <cstdint>

namespace LevelDbLog {

namespace {

// The log's framing: blocks of 32 KiB; each physical record has a 7-byte header (masked CRC-32C of
// type and payload, payload length, type); a logical record is FULL, or FIRST, MIDDLE..., LAST.
constexpr qsizetype blockSize = 32768;
constexpr qsizetype headerSize = 7;
enum Type : std::uint8_t { Zero = 0, Full = 1, First = 2, Middle = 3, Last = 4 };
constexpr std::uint32_t maskDelta = 0xa282ead8u;

std::array<std::uint32_t, 256> crcTable()
{
    // Each entry is the checksum step for one byte, low bit first. For 128, seven shifts bring the
    // bit down to 1 and the eighth step yields the polynomial 0x82f63b78 itself.
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t crc = i;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0x82f63b78u : crc >> 1;
        table[i] = crc;
    }
    return table;
}

std::uint32_t crc32c(std::uint8_t type, const char *data, qsizetype size)
{
    static const std::array<std::uint32_t, 256> table = crcTable();
    std::uint32_t crc = 0xffffffffu;
    const auto feed = [&crc](std::uint8_t byte) { crc = table[(crc ^ byte) & 0xff] ^ (crc >> 8); };
    feed(type);
    for (qsizetype i = 0; i < size; ++i)
        feed(std::uint8_t(data[i]));
    return crc ^ 0xffffffffu;
}

// Rotates right by 15 bits and adds the delta, wrapping at 32 bits: 0x8000 becomes 1, then
// 0xa282ead9.
std::uint32_t masked(std::uint32_t crc)
{
    return ((crc >> 15) | (crc << 17)) + maskDelta;
}

std::uint32_t fixed32(const char *bytes)
{
    // Read as unsigned bytes, since a plain char above 0x7f could extend its sign over the higher
    // bits.
    const auto *b = reinterpret_cast<const std::uint8_t *>(bytes);
    return std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) | (std::uint32_t(b[3]) << 24);
}

// The caller keeps `size` within a block less its header, at most 32761, so it fits the two length
// bytes.
void appendPhysical(QByteArray &out, std::uint8_t type, const char *data, qsizetype size)
{
    const std::uint32_t crc = masked(crc32c(type, data, size));
    const char header[headerSize] = {char(crc & 0xff), char((crc >> 8) & 0xff), char((crc >> 16) & 0xff),
                                     char((crc >> 24) & 0xff), char(size & 0xff), char((size >> 8) & 0xff),
                                     char(type)};
    out.append(header, headerSize);
    out.append(data, size);
}

bool allZero(const QByteArray &bytes, qsizetype from)
{
    for (qsizetype i = from; i < bytes.size(); ++i) {
        if (bytes.at(i) != 0)
            return false;
    }
    return true;
}

} // namespace

Contents read(const QByteArray &log)
{
    Contents contents;
    QByteArray pending; // the pieces of a logical record read so far
    bool inRecord = false;
    qsizetype at = 0;
    while (at < log.size()) {
        const qsizetype leftInBlock = blockSize - at % blockSize;
        if (leftInBlock < headerSize) {
            // The writer fills a block's tail that cannot hold a header with zeros.
            if (!allZero(log.mid(at, leftInBlock), 0))
                contents.damaged = true;
            at += leftInBlock;
            continue;
        }
        if (log.size() - at < headerSize) {
            contents.damaged = true;
            break;
        }
        const char *header = log.constData() + at;
        const qsizetype length = qsizetype(std::uint8_t(header[4])) | (qsizetype(std::uint8_t(header[5])) << 8);
        const auto type = std::uint8_t(header[6]);
        if (type == Zero && length == 0 && fixed32(header) == 0) {
            // Zeros where a record should start: a file extended but never written. Harmless only
            // when nothing follows.
            if (!allZero(log, at))
                contents.damaged = true;
            break;
        }
        if (headerSize + length > leftInBlock || at + headerSize + length > log.size()) {
            contents.damaged = true;
            break; // the length itself may be what is damaged: nothing after it can be framed
        }
        const char *payload = header + headerSize;
        // The length fits the block, so reading goes on at the next header. A record in progress
        // is dropped too, as it may have lost a piece; its later pieces then arrive with no record
        // open and are skipped.
        if (masked(crc32c(type, payload, length)) != fixed32(header)) {
            contents.damaged = true;
            inRecord = false;
            pending.clear();
            at += headerSize + length;
            continue;
        }
        at += headerSize + length;
        switch (type) {
        case Full:
            // A new record while another is open means that the earlier one never got its last
            // piece; its pieces are discarded.
            if (inRecord)
                contents.damaged = true;
            contents.records.append(QByteArray(payload, length));
            inRecord = false;
            pending.clear();
            break;
        case First:
            if (inRecord)
                contents.damaged = true;
            pending = QByteArray(payload, length);
            inRecord = true;
            break;
        case Middle:
        case Last:
            if (!inRecord) {
                contents.damaged = true;
                break;
            }
            pending.append(payload, length);
            if (type == Last) {
                contents.records.append(pending);
                pending.clear();
                inRecord = false;
            }
            break;
        default:
            contents.damaged = true;
            inRecord = false;
            pending.clear();
        }
    }
    // The log ended between the pieces of a record, which is therefore not listed.
    if (inRecord)
        contents.damaged = true;
    return contents;
}

QByteArray write(const QList<QByteArray> &records)
{
    QByteArray out;
    for (const QByteArray &record : records) {
        qsizetype done = 0;
        bool first = true;
        // The body runs once even for an empty record, which becomes a Full piece of length 0.
        do {
            qsizetype leftInBlock = blockSize - out.size() % blockSize;
            if (leftInBlock < headerSize) {
                out.append(QByteArray(leftInBlock, '\0'));
                leftInBlock = blockSize;
            }
            // With exactly 7 bytes left in the block the piece is empty: a non-empty record then
            // starts with a First of length 0 and continues in the next block.
            const qsizetype piece = std::min(record.size() - done, leftInBlock - headerSize);
            const bool last = done + piece == record.size();
            // A record of 40000 bytes at the start of a log becomes a First of 32761 bytes and a
            // Last of 7239.
            const std::uint8_t type = first && last ? Full : first ? First : last ? Last : Middle;
            appendPhysical(out, type, record.constData() + done, piece);
            done += piece;
            first = false;
        } while (done < record.size());
    }
    return out;
}

} // namespace LevelDbLog
