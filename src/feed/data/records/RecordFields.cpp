/*
 * Reads and writes single values of document maps for the records. flag() and textList() check the
 * stored type instead of letting QVariant convert it. The writers produce forms the readers
 * accept: textListValue() gives a QVariantList of texts, which textList() takes apart again.
 */
#include "RecordFields.h"

#include "backend/FieldValue.h"
#include "text/DictionaryReaders.h"

namespace RecordFields {

QString text(const QVariantMap &data, const QString &key)
{
    return str(data, key).value_or(QString());
}

bool flag(const QVariantMap &data, const QString &key)
{
    // A missing key gives an invalid QVariant, which fails the type test below; so do the number 1
    // and the text "true".
    const QVariant value = data.value(key);
    return value.typeId() == QMetaType::Bool && value.toBool();
}

QStringList textList(const QVariantMap &data, const QString &key)
{
    const QVariant value = data.value(key);
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList();
    if (value.typeId() != QMetaType::QVariantList)
        return {};
    QStringList texts;
    for (const QVariant &element : value.toList()) {
        if (element.typeId() != QMetaType::QString)
            return {};
        texts.append(element.toString());
    }
    return texts;
}

QVariant optionalText(const std::optional<QString> &value)
{
    return value ? QVariant(*value) : nullValue();
}

QVariantList textListValue(const QStringList &values)
{
    QVariantList list;
    list.reserve(values.size());
    for (const QString &value : values)
        list.append(value);
    return list;
}

} // namespace RecordFields
