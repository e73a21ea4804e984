#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// The rules every Settings store shares: which keys and values it keeps, in which normal form, and
// how a value is written as text so that its kind survives a store that only keeps text.
namespace SettingsValue {

// A key names one value; the empty key names none.
bool isValidKey(const QString &key);

// `value` in the form a store keeps and hands back (int widened to qint64, float to double), or none
// when its kind, or the kind of a member, cannot be kept. NaN and infinities are refused: whatever
// reads a number back from the store expects a finite one.
std::optional<QVariant> normalized(const QVariant &value);

// A normalised value as compact JSON with a kind tag on every value, nested ones included.
// Integers and doubles are written as decimal text, so every qint64 and every double come back
// exactly (doubles in their shortest round-trip form).
QString encode(const QVariant &normalizedValue);

// The value that encode() wrote, or none when `text` is not such a value.
std::optional<QVariant> decode(const QString &text);

} // namespace SettingsValue
