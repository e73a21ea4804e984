#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// Field readers and writers shared by the feed's records. They are as lenient as the dictionary
// readers: a missing key or a value of another kind gives the default, never a failure.
namespace RecordFields {

// The text under `key`, or the empty text.
QString text(const QVariantMap &data, const QString &key);
// The flag under `key` when it is a real boolean, else false.
bool flag(const QVariantMap &data, const QString &key);
// The list under `key` when every element is text; otherwise (a number among texts, no list at
// all) the empty list: a partly readable list would name riders who never liked anything.
QStringList textList(const QVariantMap &data, const QString &key);

// An optional text as a document stores it: the text, or the explicit null.
QVariant optionalText(const std::optional<QString> &value);
// A text list as a document stores it.
QVariantList textListValue(const QStringList &values);

} // namespace RecordFields
