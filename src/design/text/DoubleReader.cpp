/*
 * Reads a floating-point entry directly, so its fraction survives, and leaves every other type to
 * optInt64().
 */
#include "DoubleReader.h"

#include "DictionaryReaders.h"

#include <cmath>

std::optional<double> optDouble(const QVariantMap &dictionary, const QString &key)
{
    const auto found = dictionary.constFind(key);
    if (found == dictionary.constEnd())
        return std::nullopt;
    if (found->typeId() == QMetaType::Double || found->typeId() == QMetaType::Float) {
        const double value = found->toDouble();
        return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
    }
    // Whole numbers beyond 2^53 may be rounded here: 9007199254740993 becomes 9007199254740992.
    const std::optional<qint64> whole = optInt64(dictionary, key);
    return whole ? std::optional<double>(double(*whole)) : std::nullopt;
}
