/*
 * Writes a UUID as short or full upper-case hex text.
 */
#include "Bluetooth.h"

#include <algorithm>
#include <iterator>

QString bleUuidText(const QUuid &uuid)
{
    // 0000xxxx-0000-1000-8000-00805F9B34FB: the numbers the Bluetooth SIG assigns.
    static const QUuid base(QStringLiteral("{00000000-0000-1000-8000-00805F9B34FB}"));
    if (uuid.data2 == base.data2 && uuid.data3 == base.data3
        && std::equal(std::begin(uuid.data4), std::end(uuid.data4), std::begin(base.data4))) {
        // Padded with zeros to a fixed width: 0x2A becomes "002A", while 0x12345 no longer fits
        // four digits and becomes "00012345".
        const int digits = uuid.data1 <= 0xFFFF ? 4 : 8;
        return QStringLiteral("%1").arg(uuid.data1, digits, 16, QLatin1Char('0')).toUpper();
    }
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

#include "moc_Bluetooth.cpp"
