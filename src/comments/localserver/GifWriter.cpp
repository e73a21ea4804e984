/*
 * Encodes a list of pictures as one GIF byte array. writeGif emits the header, the shared palette
 * and the loop extension, then for each frame its optional delay and its pixels, which lzwCodes
 * packs and putSubBlocks cuts into blocks. An empty list gives a 1 by 1 GIF without a frame.
 */
#include "GifWriter.h"

namespace {

// Low byte first, as GIF wants it: 320 is written as 40 01 in hex.
void putWord(QByteArray &out, int value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

// Three bits of red, three of green, two of blue.
uchar paletteIndex(QRgb pixel)
{
    return uchar((qRed(pixel) & 0xE0) | ((qGreen(pixel) >> 3) & 0x1C) | (qBlue(pixel) >> 6));
}

// The inverse of paletteIndex, with each channel set to the middle of its step. Pixel (255, 128,
// 64) has index 0xF1, whose entry is (240, 144, 96).
void putPalette(QByteArray &out)
{
    for (int index = 0; index < 256; ++index) {
        out.append(char((index & 0xE0) | 0x10));
        out.append(char(((index & 0x1C) << 3) | 0x10));
        out.append(char(((index & 0x03) << 6) | 0x20));
    }
}

// Image data as 9-bit codes, one per pixel, with a clear code often enough that the decoder's table
// never grows past 9 bits: simple and valid, if not small.
QByteArray lzwCodes(const QImage &image)
{
    constexpr int clearCode = 256;
    constexpr int endCode = 257;
    constexpr int codesPerClear = 250;
    QByteArray packed;
    quint32 bits = 0;
    int bitCount = 0;
    const auto put = [&](int code) {
        bits |= quint32(code) << bitCount;
        bitCount += 9;
        while (bitCount >= 8) {
            packed.append(char(bits & 0xFF));
            bits >>= 8;
            bitCount -= 8;
        }
    };
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    // Starts at the limit so that the first code written is a clear code.
    int sinceClear = codesPerClear;
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            if (sinceClear == codesPerClear) {
                put(clearCode);
                sinceClear = 0;
            }
            put(paletteIndex(line[x]));
            ++sinceClear;
        }
    }
    put(endCode);
    // The last bits rarely fill a byte; the rest of it is zero.
    if (bitCount > 0)
        packed.append(char(bits & 0xFF));
    return packed;
}

// Each block carries its length in one byte, hence at most 255: 600 bytes become 255, 255 and 90.
// The closing zero ends the data.
void putSubBlocks(QByteArray &out, const QByteArray &data)
{
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        out.append(char(block.size()));
        out.append(block);
    }
    out.append('\0');
}

} // namespace

QByteArray writeGif(const QList<GifFrame> &frames)
{
    QByteArray out("GIF89a");
    const QSize size = frames.isEmpty() ? QSize(1, 1) : frames.first().image.size();
    putWord(out, size.width());
    putWord(out, size.height());
    out.append(char(0xF7));
    out.append('\0');
    out.append('\0');
    putPalette(out);
    // The explicit lengths here and below keep the zero bytes, at which a plain C string would
    // end.
    out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (const GifFrame &frame : frames) {
        if (frame.delayHundredths) {
            out.append("\x21\xF9\x04\x00", 4);
            putWord(out, *frame.delayHundredths);
            out.append("\x00\x00", 2);
        }
        const QImage image = frame.image.size() == size ? frame.image : frame.image.scaled(size);
        out.append(char(0x2C));
        putWord(out, 0);
        putWord(out, 0);
        putWord(out, size.width());
        putWord(out, size.height());
        out.append('\0');
        out.append(char(8));
        putSubBlocks(out, lzwCodes(image));
    }
    out.append(char(0x3B));
    return out;
}
