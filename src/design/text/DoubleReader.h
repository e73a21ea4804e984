#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// The number under `key` as a double with its fraction kept (positions, time stamps): integers,
// floating-point values and flags as DictionaryReaders.h counts them; none when the key is missing,
// holds another kind (text is never parsed), NaN or an infinity. Any thread may call it.
std::optional<double> optDouble(const QVariantMap &dictionary, const QString &key);
