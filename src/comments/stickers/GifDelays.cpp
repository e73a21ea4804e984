/*
 * Walks a GIF's block structure without decoding pixels and notes the delay that applies to each
 * image. Reader holds the position; scanGifDelays() steps over the header and colour table, then
 * handles one block per turn. A delay read from a control extension waits in pending until the
 * next image takes it.
 */
#include "GifDelays.h"

namespace {

// Keeps only a pointer into the byte array, which must outlive it. The position never passes the
// end, since skip() moves fully or not at all.
class Reader
{
public:
    explicit Reader(const QByteArray &bytes) : m_data(reinterpret_cast<const uchar *>(bytes.constData())), m_size(bytes.size()) {}

    // Compares with the bytes left instead of adding to the position, so a large count cannot
    // overflow.
    bool has(qsizetype count) const { return count >= 0 && m_size - m_pos >= count; }
    // Does no bounds check; callers ask has() for offset + 1 bytes first.
    uchar byte(qsizetype offset = 0) const { return m_data[m_pos + offset]; }
    bool skip(qsizetype count)
    {
        if (!has(count))
            return false;
        m_pos += count;
        return true;
    }
    // Skips data sub-blocks up to and including the terminator.
    bool skipSubBlocks()
    {
        // Each sub-block is a length byte and that many data bytes: 02 AA BB 00 moves four bytes
        // on and returns true.
        while (has(1)) {
            const uchar length = byte();
            ++m_pos;
            if (length == 0)
                return true;
            if (!skip(length))
                return false;
        }
        return false;
    }

private:
    const uchar *m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
};

qsizetype colourTableBytes(uchar packed)
{
    // The top bit says a table follows and the low three bits give its size: 0x80 yields 3 * 2 = 6
    // bytes, 0xF7 yields 3 * 256 = 768.
    return (packed & 0x80) ? 3 * (qsizetype(1) << ((packed & 0x07) + 1)) : 0;
}

} // namespace

QList<std::optional<int>> scanGifDelays(const QByteArray &bytes)
{
    QList<std::optional<int>> delays;
    if (!bytes.startsWith("GIF87a") && !bytes.startsWith("GIF89a"))
        return delays;
    Reader in(bytes);
    if (!in.has(13))
        return delays;
    const uchar screenPacked = in.byte(10);
    if (!in.skip(13) || !in.skip(colourTableBytes(screenPacked)))
        return delays;

    std::optional<int> pending;
    while (in.has(1)) {
        const uchar introducer = in.byte();
        if (introducer == 0x3B)
            break;
        if (introducer == 0x21) {
            if (!in.has(2))
                break;
            const uchar label = in.byte(1);
            in.skip(2);
            if (label == 0xF9 && in.has(6) && in.byte() == 4) {
                // The delay is little-endian: bytes 2C 01 give 0x2C + 256 = 300.
                pending = int(in.byte(2)) | (int(in.byte(3)) << 8);
                // Stops on the extension's terminator, which skipSubBlocks() below then consumes
                // as an empty block.
                in.skip(5);
            }
            if (!in.skipSubBlocks())
                break;
        } else if (introducer == 0x2C) {
            if (!in.has(10))
                break;
            const uchar imagePacked = in.byte(9);
            // The separator, the descriptor, the local colour table and the LZW code size.
            if (!in.skip(10) || !in.skip(colourTableBytes(imagePacked)) || !in.skip(1))
                break;
            // Added before the pixel data is skipped, so an image cut off there still has its
            // entry. The reset keeps the delay from carrying over to a later image.
            delays.append(pending);
            pending.reset();
            if (!in.skipSubBlocks())
                break;
        } else {
            break;
        }
    }
    return delays;
}
