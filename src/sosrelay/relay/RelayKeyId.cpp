#include "RelayKeyId.h"

std::optional<QByteArray> parseRelayKeyId(const QString &hex)
{
    // A shorter or partly broken id would name another key: refuse it rather than read around it.
    if (hex.size() != 16)
        return std::nullopt;
    for (const QChar c : hex) {
        const bool digit = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
                           || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
        if (!digit)
            return std::nullopt;
    }
    return QByteArray::fromHex(hex.toLatin1());
}
