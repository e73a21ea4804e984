#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

// The values a callable server function carries between client and server: null, flags, 64-bit
// integers, finite doubles, texts, lists and text-keyed dictionaries. Converting a value copies it
// as the wire would: integers of any width become qint64, floats become double, string lists and
// hashes become lists and maps, an invalid QVariant becomes null. Anything else (time stamps,
// bytes, NaN, unsigned values beyond 64-bit signed, ...) throws BackendError with domain
// ErrorDomain::functions and InvalidArgument, naming where it sits.
QVariant toCallableValue(const QVariant &value, const QString &where = QStringLiteral("value"));
QVariantMap toCallableMap(const QVariantMap &map, const QString &where = QStringLiteral("value"));
