#pragma once

#include <QString>
#include <QVariantMap>

// Readers of server-function answers. They never fail: what is missing or of another kind reads as
// the empty value. The row identity of an answer record is featureIdentity() of the design module.
// Any thread may call them.

// The number under `key` as a double: integers, floating-point values and flags (true 1, false 0),
// as the design module's readers count them; 0 when the key is missing, holds text or any other
// kind, or holds NaN or an infinity.
double featureNumber(const QVariantMap &dictionary, const QString &key);

// The dictionary under `key`; an empty one when the key is missing or holds any other kind.
QVariantMap featureRecord(const QVariantMap &dictionary, const QString &key);
