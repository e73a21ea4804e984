/*
 * Draws bytes from OpenSSL's generator and maps them to letters and digits, throwing when the
 * generator fails instead of returning unfilled bytes.
 */
#include "RandomText.h"

#include <openssl/rand.h>

#include <stdexcept>

QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), count) != 1)
        throw std::runtime_error("the random generator failed");
    return bytes;
}

QString randomAlphanumeric(int length)
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static constexpr int size = sizeof(alphabet) - 1;
    // Bytes at or above the largest multiple of 62 are dropped so every character is equally likely.
    static constexpr int limit = 256 - 256 % size;

    QString text;
    text.reserve(length);
    while (text.size() < length) {
        for (const char byte : randomBytes(length)) {
            const int value = static_cast<unsigned char>(byte);
            // The limit is 248: byte 247 gives index 61, the last character, and 248 to 255 are
            // dropped. The outer loop draws another batch for whatever is still missing.
            if (value < limit && text.size() < length)
                text.append(QLatin1Char(alphabet[value % size]));
        }
    }
    return text;
}
