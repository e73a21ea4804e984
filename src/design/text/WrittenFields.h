#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <limits>
#include <memory>
#include <optional>
#include <utility>

class WrittenFields;

// The kind of one field that riders write into a stored record, with its bound: a text of at most so
// many characters (as a reader counts them), one of a few texts, a flag, a number within a range, a
// list, a map of ids to values, or a map of named fields. Every kind may also admit null.
class FieldKind
{
public:
    // No bound of its own: the record's size bounds it.
    static constexpr int unbounded = std::numeric_limits<int>::max();

    static FieldKind text(int maxCharacters = unbounded);
    static FieldKind oneOf(QStringList values);
    static FieldKind flag();
    // A whole number (a counter, a year, milliseconds since 1970) within [min, max].
    static FieldKind wholeNumber(qint64 min = std::numeric_limits<qint64>::min(),
                                 qint64 max = std::numeric_limits<qint64>::max());
    // A time in milliseconds since 1970: a whole number, not before 1970.
    static FieldKind time();
    // A finite number, whole or not, within [min, max].
    static FieldKind number(double min, double max);
    // A list of at most `maxItems` values of `element`.
    static FieldKind listOf(const FieldKind &element, int maxItems = unbounded);
    // A map from ids to values of `value` (a read mark per rider).
    static FieldKind mapOf(const FieldKind &value);
    // A map holding exactly the named fields of `fields`, each of its kind.
    static FieldKind record(const WrittenFields &fields);
    // The same kind, or null.
    FieldKind orNull() const;

    // Whether `value` is of this kind within its bound.
    bool admits(const QVariant &value) const;
    // Whether a database change (FieldValue) of this field fits: an increment of a number, a union
    // with or removal from a list of admitted elements, the server's time of a time, or the field's
    // deletion. False for a value that is no change.
    bool admitsChange(const QVariant &value) const;
    // The kind a dotted path reaches below this one ("readAt.<uid>"); none when it reaches nowhere.
    std::optional<FieldKind> below(const QString &key) const;

private:
    enum class Shape { text, oneOf, flag, wholeNumber, number, list, map, record };

    explicit FieldKind(Shape shape) : m_shape(shape) {}

    Shape m_shape;
    bool m_nullable = false;
    bool m_time = false;
    int m_maxCharacters = unbounded;
    QStringList m_values;
    qint64 m_minWhole = std::numeric_limits<qint64>::min();
    qint64 m_maxWhole = std::numeric_limits<qint64>::max();
    double m_minNumber = 0;
    double m_maxNumber = 0;
    int m_maxItems = unbounded;
    std::shared_ptr<const FieldKind> m_element;
    std::shared_ptr<const WrittenFields> m_fields;
};

// The fields that riders write into one kind of stored record, each with its kind and bound, stated
// once beside the record type that reads it. The backend's access rules hold every client write to
// it: a key the record does not name, a value of another kind, a text over its bound, or more than
// the store keeps of one record (maxRecordBytes, as a hosted document store keeps) is refused.
class WrittenFields
{
public:
    // The most one stored record holds, in UTF-8 bytes of its texts and keys and eight bytes for each
    // other value.
    static constexpr qint64 maxRecordBytes = 1024 * 1024;

    WrittenFields(QString name, QList<std::pair<QString, FieldKind>> fields);

    const QString &name() const { return m_name; }
    QStringList fieldNames() const;
    // The kind of `field`; none when the record does not name it.
    std::optional<FieldKind> kindOf(const QString &field) const;

    // Why `written` (a new record's fields, or an update's as sent: a dotted key reaches into a map,
    // a FieldValue changes a field) does not fit the record; none when it does. `stored` is what the
    // record holds before the write (empty for a new one), counted against maxRecordBytes with it.
    std::optional<QString> refusal(const QVariantMap &written, const QVariantMap &stored = {}) const;
    // Whether `value` is a map holding exactly the named fields, each of its kind.
    bool admitsWhole(const QVariant &value) const;

    // The size of `value` as maxRecordBytes counts it.
    static qint64 sizeOf(const QVariant &value);

private:
    QString m_name;
    QList<std::pair<QString, FieldKind>> m_fields;
};
