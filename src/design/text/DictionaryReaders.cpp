/*
 * Looks entries up in a QVariantMap and yields them as text or as a signed 64-bit integer. The
 * integer readers all end in optInt64(), which finds the entry and hands it to asNumber(); that
 * switches on the stored type and passes floating-point values to fromDouble(). A missing key and
 * a value of another kind give the same answer, so callers cannot tell them apart.
 */
#include "DictionaryReaders.h"

#include <cmath>
#include <limits>

namespace {

// 2^63: the first double above the signed 64-bit range (its lower end, -2^63, is a double itself).
constexpr double twoToThe63 = 9223372036854775808.0;

std::optional<qint64> fromDouble(double value)
{
    // The upper test is >= because 2^63 - 1 has no double of its own and rounds to 2^63, which the
    // cast could not represent.
    if (!std::isfinite(value) || value < -twoToThe63 || value >= twoToThe63)
        return std::nullopt;
    return static_cast<qint64>(value); // truncates toward zero
}

std::optional<qint64> asNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::SChar:
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
        return value.toLongLong();
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong unsignedValue = value.toULongLong();
        // Above 2^63 - 1 the cast would wrap to a negative number.
        if (unsignedValue > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return static_cast<qint64>(unsignedValue);
    }
    case QMetaType::Float:
    case QMetaType::Double:
        return fromDouble(value.toDouble());
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<QString> str(const QVariantMap &dictionary, const QString &key)
{
    const auto found = dictionary.constFind(key);
    // toString() would also turn a number into text, so the stored type decides first.
    if (found == dictionary.constEnd() || found->typeId() != QMetaType::QString)
        return std::nullopt;
    return found->toString();
}

qint64 int64(const QVariantMap &dictionary, const QString &key)
{
    return optInt64(dictionary, key).value_or(0);
}

std::optional<qint64> optInt64(const QVariantMap &dictionary, const QString &key)
{
    const auto found = dictionary.constFind(key);
    if (found == dictionary.constEnd())
        return std::nullopt;
    return asNumber(*found);
}

std::optional<qint64> optInt(const QVariantMap &dictionary, const QString &key)
{
    return optInt64(dictionary, key);
}

QString featureIdentity(const QVariantMap &dictionary)
{
    return str(dictionary, QStringLiteral("id")).value_or(QString());
}
