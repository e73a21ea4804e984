/*
 * Checks whether a QVariant tree fits JSON and rebuilds such a tree from parsed JSON, each by
 * recursing through lists and maps without shared state.
 */
#include "JsonValues.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QVariantList>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

bool isJsonValue(const QVariant &value)
{
    switch (value.metaType().id()) {
    // An invalid QVariant passes as null, but variantFromJson() gives null back as a valid nullptr
    // variant.
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
    case QMetaType::Bool:
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return true;
    case QMetaType::Double:
        return std::isfinite(value.toDouble());
    case QMetaType::QStringList:
        return true;
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        // One unfit entry at any depth rejects the whole tree; an empty list passes.
        return std::all_of(list.cbegin(), list.cend(), isJsonValue);
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        return std::all_of(map.cbegin(), map.cend(), isJsonValue);
    }
    // Numeric kinds not listed above, such as ULongLong and Float, are refused too.
    default:
        return false;
    }
}

QVariant variantFromJson(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // 3.0 becomes the integer 3 and 2.5 stays a double. The bound also keeps the cast in
        // range: 1e300 is whole but overflows qint64.
        if (std::trunc(number) == number && std::fabs(number) <= 9007199254740992.0)
            return QVariant(qint64(number));
        return QVariant(number);
    }
    case QJsonValue::Array: {
        QVariantList list;
        for (const QJsonValue &entry : value.toArray())
            list.append(variantFromJson(entry));
        return list;
    }
    case QJsonValue::Object: {
        QVariantMap map;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            map.insert(it.key(), variantFromJson(it.value()));
        return map;
    }
    case QJsonValue::Null:
        return QVariant::fromValue(nullptr);
    // Flags and texts convert directly; an undefined value becomes an invalid QVariant.
    default:
        return value.toVariant();
    }
}
