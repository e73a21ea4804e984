/*
 * Normalises a QVariant tree to the few types that a call may carry, or throws at the first value
 * that has no such form. toCallableValue and toCallableMap call each other for nested containers
 * and extend `where` on the way down, so that the error names the exact spot.
 */
#include "CallableValue.h"

#include "backend/BackendError.h"
#include "backend/FieldValue.h"

#include <cmath>
#include <limits>

namespace {

BackendError unsupported(const QVariant &value, const QString &where)
{
    return BackendError(ErrorDomain::functions, BackendCode::InvalidArgument,
                        QStringLiteral("Unsupported value of type %1 at %2.")
                            .arg(QString::fromLatin1(value.metaType().name() ? value.metaType().name() : "invalid"),
                                 where));
}

} // namespace

QVariant toCallableValue(const QVariant &value, const QString &where)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return nullValue();
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return QVariant::fromValue(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong number = value.toULongLong();
        // The largest accepted value is 9223372036854775807; one more would turn negative in the
        // cast below, so it is refused instead.
        if (number > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
            throw unsupported(value, where);
        return QVariant::fromValue(static_cast<qint64>(number));
    }
    case QMetaType::Float:
    case QMetaType::Double: {
        const double number = value.toDouble();
        // NaN and both infinities are refused here; a float has already been widened to double.
        if (!std::isfinite(number))
            throw unsupported(value, where);
        return number;
    }
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        QVariantList list;
        const QVariantList elements = value.toList();
        list.reserve(elements.size());
        // The path grows with each level: from the default `where`, the third entry of a list
        // under the key tags is reported as value.tags[2].
        for (qsizetype index = 0; index < elements.size(); ++index)
            list.append(toCallableValue(elements.at(index), QStringLiteral("%1[%2]").arg(where).arg(index)));
        return list;
    }
    case QMetaType::QVariantMap:
        return toCallableMap(value.toMap(), where);
    // Copied into a map first, so that the values of a hash go through the same conversion and
    // checks as those of a map.
    case QMetaType::QVariantHash: {
        const QVariantHash hash = value.toHash();
        QVariantMap map;
        for (auto it = hash.constBegin(); it != hash.constEnd(); ++it)
            map.insert(it.key(), it.value());
        return toCallableMap(map, where);
    }
    default:
        throw unsupported(value, where);
    }
}

QVariantMap toCallableMap(const QVariantMap &map, const QString &where)
{
    QVariantMap copy;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        copy.insert(it.key(), toCallableValue(it.value(), where + QLatin1Char('.') + it.key()));
    return copy;
}
