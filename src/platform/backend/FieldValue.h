#pragma once

#include <QMetaType>
#include <QVariant>
#include <QVariantList>

// Values in backend dictionaries keep their kinds apart:
//   null          QVariant::fromValue(nullptr)     (QMetaType::Nullptr)
//   flag          bool
//   integer       qint64                           (int is accepted on writing and widened)
//   floating      double
//   time stamp    QDateTime in UTC, millisecond precision
//   text          QString
//   bytes         QByteArray
//   list          QVariantList
//   map           QVariantMap
// A FieldValue stands for a change that the database applies when it writes: the server's time,
// an increment, a union with or removal from a list, or the deletion of the field.
struct FieldValue
{
    enum class Kind { ServerTimestamp, Increment, ArrayUnion, ArrayRemove, Delete };

    Kind kind = Kind::Delete;
    QVariant operand; // the increment (qint64 or double) or the list of elements

    static QVariant serverTimestamp();
    static QVariant increment(qint64 by);
    static QVariant increment(double by);
    static QVariant arrayUnion(const QVariantList &elements);
    static QVariant arrayRemove(const QVariantList &elements);
    static QVariant deleteField();

    // The FieldValue inside `value`, or none.
    static const FieldValue *from(const QVariant &value);

    bool operator==(const FieldValue &other) const = default;
};

Q_DECLARE_METATYPE(FieldValue)

// The null value of a backend dictionary.
inline QVariant nullValue()
{
    return QVariant::fromValue(nullptr);
}
