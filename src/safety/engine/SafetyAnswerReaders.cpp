/*
 * Looks a key up in an answer and checks the stored type before converting, so that a value of the
 * wrong kind gives the empty value and not a converted one.
 */
#include "SafetyAnswerReaders.h"

#include <cmath>

double featureNumber(const QVariantMap &dictionary, const QString &key)
{
    const auto found = dictionary.constFind(key);
    if (found == dictionary.constEnd())
        return 0;
    switch (found->typeId()) {
    case QMetaType::Bool:
        return found->toBool() ? 1 : 0;
    case QMetaType::SChar:
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double: {
        const double value = found->toDouble();
        // NaN or an infinity would spread through later sums and comparisons.
        return std::isfinite(value) ? value : 0;
    }
    default:
        return 0;
    }
}

QVariantMap featureRecord(const QVariantMap &dictionary, const QString &key)
{
    const auto found = dictionary.constFind(key);
    if (found == dictionary.constEnd() || found->typeId() != QMetaType::QVariantMap)
        return {};
    return found->toMap();
}
