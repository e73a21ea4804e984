/*
 * Checks the fields about to be written against a description of their record and answers with a
 * refusal text or none. The FieldKind factories build that description as a tree: a list or map
 * holds one kind for its elements, a record holds a nested WrittenFields. refusal() follows each
 * key to its kind, tries admits() for a plain value and admitsChange() for a FieldValue operation,
 * and then adds up the sizes.
 */
#include "WrittenFields.h"

#include "Graphemes.h"

#include "backend/FieldValue.h"

#include <algorithm>
#include <cmath>

namespace {

// Narrower than asNumber() in DictionaryReaders.cpp: flags and unsigned integers are not whole
// numbers here.
bool isWhole(const QVariant &value)
{
    return value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int;
}

// A map key that names one entry: a dotted path could not reach it, and no document path holds it.
bool isEntryKey(const QString &key)
{
    return !key.isEmpty() && !key.contains(u'.') && !key.contains(u'/');
}

} // namespace

FieldKind FieldKind::text(int maxCharacters)
{
    FieldKind kind(Shape::text);
    kind.m_maxCharacters = maxCharacters;
    return kind;
}

FieldKind FieldKind::oneOf(QStringList values)
{
    FieldKind kind(Shape::oneOf);
    kind.m_values = std::move(values);
    return kind;
}

FieldKind FieldKind::flag()
{
    return FieldKind(Shape::flag);
}

FieldKind FieldKind::wholeNumber(qint64 min, qint64 max)
{
    FieldKind kind(Shape::wholeNumber);
    kind.m_minWhole = min;
    kind.m_maxWhole = max;
    return kind;
}

FieldKind FieldKind::time()
{
    // A time has the lower bound 0; the mark makes admitsChange() refuse to increment it.
    FieldKind kind = wholeNumber(0);
    kind.m_time = true;
    return kind;
}

FieldKind FieldKind::number(double min, double max)
{
    FieldKind kind(Shape::number);
    kind.m_minNumber = min;
    kind.m_maxNumber = max;
    return kind;
}

FieldKind FieldKind::listOf(const FieldKind &element, int maxItems)
{
    FieldKind kind(Shape::list);
    // A FieldKind cannot contain another by value, so the element is copied to shared, constant
    // storage, and the caller's own object need not outlive this call.
    kind.m_element = std::make_shared<const FieldKind>(element);
    kind.m_maxItems = maxItems;
    return kind;
}

FieldKind FieldKind::mapOf(const FieldKind &value)
{
    FieldKind kind(Shape::map);
    kind.m_element = std::make_shared<const FieldKind>(value);
    return kind;
}

FieldKind FieldKind::record(const WrittenFields &fields)
{
    FieldKind kind(Shape::record);
    kind.m_fields = std::make_shared<const WrittenFields>(fields);
    return kind;
}

FieldKind FieldKind::orNull() const
{
    // Works on a copy, so the same kind can serve one field with null and another without.
    FieldKind kind = *this;
    kind.m_nullable = true;
    return kind;
}

bool FieldKind::admits(const QVariant &value) const
{
    // Null is settled before the shape. A nullable list may itself be null, yet its elements may
    // not unless their own kind is nullable.
    if (value.typeId() == QMetaType::Nullptr)
        return m_nullable;
    switch (m_shape) {
    case Shape::text: {
        if (value.typeId() != QMetaType::QString)
            return false;
        const QString text = value.toString();
        // A text holds at least as many UTF-8 bytes as UTF-16 code units: one beyond the record's
        // size is refused before its characters are counted.
        if (text.size() > WrittenFields::maxRecordBytes)
            return false;
        // A character takes at least one UTF-16 unit, so a text of few units passes without being
        // counted. Ten emoji of two units each against a limit of 10 fail the first test with 20
        // and pass the second with 10.
        return text.size() <= m_maxCharacters || Graphemes::count(text) <= m_maxCharacters;
    }
    case Shape::oneOf:
        return value.typeId() == QMetaType::QString && m_values.contains(value.toString());
    case Shape::flag:
        return value.typeId() == QMetaType::Bool;
    case Shape::wholeNumber:
        return isWhole(value) && value.toLongLong() >= m_minWhole && value.toLongLong() <= m_maxWhole;
    case Shape::number: {
        if (!isWhole(value) && value.typeId() != QMetaType::Double)
            return false;
        const double number = value.toDouble();
        // isfinite() matters where a bound is itself infinite; NaN would already fail both
        // comparisons.
        return std::isfinite(number) && number >= m_minNumber && number <= m_maxNumber;
    }
    case Shape::list: {
        if (value.typeId() != QMetaType::QVariantList)
            return false;
        const QVariantList items = value.toList();
        if (items.size() > m_maxItems)
            return false;
        // An empty list passes, and lists of lists or records are checked by recursion.
        return std::all_of(items.cbegin(), items.cend(), [this](const QVariant &item) { return m_element->admits(item); });
    }
    case Shape::map: {
        if (value.typeId() != QMetaType::QVariantMap)
            return false;
        const QVariantMap entries = value.toMap();
        // The number of entries has no limit here; only the size total in refusal() holds a map
        // down.
        for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
            if (!isEntryKey(it.key()) || !m_element->admits(it.value()))
                return false;
        }
        return true;
    }
    case Shape::record:
        return m_fields->admitsWhole(value);
    }
    return false;
}

bool FieldKind::admitsChange(const QVariant &value) const
{
    const FieldValue *change = FieldValue::from(value);
    if (!change)
        return false;
    switch (change->kind) {
    case FieldValue::Kind::Delete:
        return true;
    case FieldValue::Kind::ServerTimestamp:
        return false;
    case FieldValue::Kind::Increment:
        // For a whole number only the type of the step is tested, not its range: -1 is accepted
        // even where m_minWhole is 0. The stored value is not known here, so the sum cannot be
        // tested.
        return (m_shape == Shape::wholeNumber && !m_time && isWhole(change->operand))
            || (m_shape == Shape::number && admits(change->operand));
    case FieldValue::Kind::ArrayUnion:
    case FieldValue::Kind::ArrayRemove: {
        if (m_shape != Shape::list)
            return false;
        const QVariantList elements = change->operand.toList();
        // The bound applies to the elements sent with this change, not to the list that results.
        return elements.size() <= m_maxItems
            && std::all_of(elements.cbegin(), elements.cend(), [this](const QVariant &item) { return m_element->admits(item); });
    }
    }
    return false;
}

// One step down a dotted path. Every valid key of a map leads to the same element kind, while a
// record's key leads to that field's own kind. Lists and simple values have nothing below them and
// give none.
std::optional<FieldKind> FieldKind::below(const QString &key) const
{
    if (m_shape == Shape::map && isEntryKey(key))
        return *m_element;
    if (m_shape == Shape::record)
        return m_fields->kindOf(key);
    return std::nullopt;
}

WrittenFields::WrittenFields(QString name, QList<std::pair<QString, FieldKind>> fields)
    : m_name(std::move(name)), m_fields(std::move(fields))
{
}

QStringList WrittenFields::fieldNames() const
{
    QStringList names;
    for (const auto &[name, kind] : m_fields)
        names.append(name);
    return names;
}

std::optional<FieldKind> WrittenFields::kindOf(const QString &field) const
{
    for (const auto &[name, kind] : m_fields) {
        if (name == field)
            return kind;
    }
    return std::nullopt;
}

std::optional<QString> WrittenFields::refusal(const QVariantMap &written, const QVariantMap &stored) const
{
    for (auto it = written.cbegin(); it != written.cend(); ++it) {
        // A dotted key reaches through the maps its leading names hold.
        const QStringList path = it.key().split(u'.');
        // For "address.city", kindOf("address") gives a record's kind and below("city") that of
        // its field. A name that leads nowhere empties `kind` and ends the loop. split() returns
        // at least one part even for an empty key, so first() is valid.
        std::optional<FieldKind> kind = kindOf(path.first());
        for (qsizetype i = 1; kind && i < path.size(); ++i)
            kind = kind->below(path.at(i));
        if (!kind)
            return QStringLiteral("%1 holds no field \"%2\".").arg(m_name, it.key());
        if (!kind->admits(it.value()) && !kind->admitsChange(it.value()))
            return QStringLiteral("%1: \"%2\" is not of its kind or over its bound.").arg(m_name, it.key());
    }
    // Reached only when every key has passed. A total equal to maxRecordBytes is still accepted.
    if (sizeOf(written) + sizeOf(stored) > maxRecordBytes)
        return QStringLiteral("%1 would hold more than the store keeps of one record.").arg(m_name);
    return std::nullopt;
}

bool WrittenFields::admitsWhole(const QVariant &value) const
{
    if (value.typeId() != QMetaType::QVariantMap)
        return false;
    const QVariantMap entries = value.toMap();
    // With distinct field names, equal counts and every name found below mean that no field is
    // missing and none is extra. A nested record therefore has to be written whole, with null for
    // an absent value where its kind allows it.
    if (entries.size() != m_fields.size())
        return false;
    for (const auto &[name, kind] : m_fields) {
        const auto entry = entries.constFind(name);
        if (entry == entries.cend() || !kind.admits(*entry))
            return false;
    }
    return true;
}

// Text counts its UTF-8 bytes, a map adds those of its keys, and other plain values count 8.
// {"name": "Zoë", "age": 7} gives 4 + 4 + 3 + 8 = 19.
qint64 WrittenFields::sizeOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString().toUtf8().size();
    case QMetaType::QVariantList: {
        qint64 size = 0;
        for (const QVariant &item : value.toList())
            size += sizeOf(item);
        return size;
    }
    case QMetaType::QVariantMap: {
        qint64 size = 0;
        const QVariantMap entries = value.toMap();
        for (auto it = entries.cbegin(); it != entries.cend(); ++it)
            size += it.key().toUtf8().size() + sizeOf(it.value());
        return size;
    }
    default:
        // An operation weighs as much as its operand: a union of "ab" and "cd" adds 4.
        if (const FieldValue *change = FieldValue::from(value))
            return sizeOf(change->operand);
        return 8;
    }
}
