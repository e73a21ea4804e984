#pragma once

#include <QJsonValue>
#include <QVariant>

// Backend dictionaries kept as JSON text (caches, stored payloads).

// Whether `value` is of a kind a JSON document carries unchanged: null, flags, integers, finite
// doubles, texts, lists and maps of them. Anything else (time stamps, bytes, NaN) would be converted
// on the way and come back as something the server never sent.
bool isJsonValue(const QVariant &value);
// The backend value of a JSON value. JSON keeps no kinds of numbers: a whole number up to 2^53 reads
// back as the 64-bit integer it was written as, any other number as a double; null stays null.
QVariant variantFromJson(const QJsonValue &value);
