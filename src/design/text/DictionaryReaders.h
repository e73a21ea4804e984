#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// Lenient readers of backend dictionaries (documents and server-function answers). They never fail
// and never convert between kinds: text is never parsed as a number, and a number never becomes
// text. A number is an integer, a floating-point value or a flag (true counts 1, false 0); a time
// stamp is no number. A floating-point value loses its fraction toward zero; NaN, the infinities
// and values outside the signed 64-bit range are no number (none, or 0 where the reader gives 0).
// Any thread may call them.

// The text under `key`, or none when the key is missing or holds another kind.
std::optional<QString> str(const QVariantMap &dictionary, const QString &key);

// The number under `key` as a signed 64-bit integer; 0 when there is no number.
qint64 int64(const QVariantMap &dictionary, const QString &key);

// The number under `key` as a signed 64-bit integer, or none when there is no number.
std::optional<qint64> optInt64(const QVariantMap &dictionary, const QString &key);

// As optInt64(): the native integer of the target devices is 64 bits wide.
std::optional<qint64> optInt(const QVariantMap &dictionary, const QString &key);

// The identity of one row of a server answer: the text under "id", or the empty text.
QString featureIdentity(const QVariantMap &dictionary);
