#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

// How the database compares, matches and stores the values of a document (the kinds of
// backend/FieldValue.h), the way the hosted database does.
namespace DocumentValues {

// The kinds in their order: a value of an earlier kind sorts before any value of a later one.
enum class Kind { Null, Bool, Number, Timestamp, Text, Bytes, List, Map, Unsupported };

Kind kindOf(const QVariant &value);

// A total order over stored values: first by kind; integers and doubles by value (NaN below every
// other number, 1 equal to 1.0); time stamps by instant; text by code points; bytes unsigned; lists
// element by element, then by length; maps entry by entry in key order (key, then value), then by size.
int compare(const QVariant &a, const QVariant &b);
inline bool equal(const QVariant &a, const QVariant &b)
{
    return compare(a, b) == 0;
}

// Text in code-point order (QString's own order is by UTF-16 units, which differs above U+D7FF).
int compareText(const QString &a, const QString &b);

// Whether two stored values are the same, kinds included: the integer 1 and the double 1.0 differ.
// Tells whether a write changed a document.
bool identical(const QVariant &a, const QVariant &b);
bool identical(const QVariantMap &a, const QVariantMap &b);

// `value` as the database keeps it: integers as qint64, floating numbers as double, time stamps as
// UTC QDateTime with millisecond precision, string lists as lists of text, an invalid QVariant as
// null. Throws BackendError (InvalidArgument) for what the database cannot hold: another type, an
// invalid time stamp, an unsigned number beyond the 64-bit range, an empty field name, a list
// directly inside a list, or a FieldValue anywhere inside.
QVariant stored(const QVariant &value);

// The map held by `value` without a copy; only for a value of kind Map (or List for asList).
const QVariantMap &asMap(const QVariant &value);
const QVariantList &asList(const QVariant &value);

} // namespace DocumentValues
