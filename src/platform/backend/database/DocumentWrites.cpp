/*
 * Turns a write into the document it leaves behind, in two steps. `prepare` checks the write and
 * normalises its values, leaving each FieldValue in place as a marker; `apply` then resolves the
 * markers against the document as it was before. `apply` relies on the first step, reading
 * operands as already normalised without checking them again, so a write must go through `prepare`
 * first. Sets, creates, merges and the maps inside updates all share `mergeInto`. Storage is not
 * touched here: the result is returned, or an error thrown.
 */
#include "DocumentWrites.h"

#include "DatabaseError.h"
#include "DocumentCodec.h"
#include "DocumentValues.h"
#include "FieldPaths.h"
#include "backend/FieldValue.h"

#include <algorithm>
#include <limits>

namespace DocumentWrites {

namespace {

using Kind = WriteBatch::Write::Kind;

[[noreturn]] void refuse(const QString &message)
{
    throw databaseError(BackendCode::InvalidArgument, message);
}

// Whether `value` holds maps and lists more than `levels` levels deep (the operand of a FieldValue
// counts as its value); looks no deeper than that.
bool nestsDeeperThan(const QVariant &value, int levels)
{
    const FieldValue *fieldValue = FieldValue::from(value);
    // The operand stands in for the FieldValue, so an array union counts its list as one level
    // like a plain list would.
    const QVariant &held = fieldValue ? fieldValue->operand : value;
    const int typeId = held.typeId();
    if (typeId != QMetaType::QVariantMap && typeId != QMetaType::QVariantList && typeId != QMetaType::QStringList)
        return false;
    // The value is a map or list and no level is left for it, even if it is empty. With one level
    // allowed, {b: 1} passes, while {a: {b: 1}} fails on its inner map. Stopping here also bounds
    // the recursion for very deep input.
    if (levels == 0)
        return true;
    if (typeId == QMetaType::QVariantMap) {
        const QVariantMap &map = DocumentValues::asMap(held);
        return std::any_of(map.cbegin(), map.cend(), [&](const QVariant &v) { return nestsDeeperThan(v, levels - 1); });
    }
    if (typeId == QMetaType::QVariantList) {
        const QVariantList &list = DocumentValues::asList(held);
        return std::any_of(list.cbegin(), list.cend(), [&](const QVariant &v) { return nestsDeeperThan(v, levels - 1); });
    }
    // A string list holds only text, so it is never more than the one level already allowed above.
    return false;
}

// Refuses a value for `fieldPath` that would leave its top-level field nested deeper than the store
// keeps: `segments` is how many segments the path has, each one after the first a map on the way.
void refuseTooDeep(const QString &fieldPath, qsizetype segments, const QVariant &value)
{
    // The path a.b.c passes through two maps, which leaves its value `maxNesting` - 2 levels. The
    // first test below refuses a path that is too long by itself and keeps the remaining levels
    // from going negative, where the stop at zero in `nestsDeeperThan` would be missed.
    const qsizetype mapsOnTheWay = segments - 1;
    if (mapsOnTheWay > DocumentCodec::maxNesting || nestsDeeperThan(value, int(DocumentCodec::maxNesting - mapsOnTheWay)))
        refuse(QStringLiteral("the value of \"%1\" nests maps and lists more than %2 levels deep")
                   .arg(fieldPath)
                   .arg(DocumentCodec::maxNesting));
}

// Checks the operand now, since `transformed` uses it unchecked later. The result is still a
// FieldValue, because its outcome depends on the document before the write.
QVariant preparedFieldValue(const FieldValue &fieldValue, bool allowDelete)
{
    FieldValue prepared = fieldValue;
    switch (fieldValue.kind) {
    case FieldValue::Kind::Delete:
        if (!allowDelete)
            refuse(QStringLiteral("deleteField() can only be used in a merge or at the top level of an update"));
        break;
    case FieldValue::Kind::ServerTimestamp:
        break;
    case FieldValue::Kind::Increment:
        if (DocumentValues::kindOf(fieldValue.operand) != DocumentValues::Kind::Number)
            refuse(QStringLiteral("an increment needs a number"));
        // The stored form makes the operand a qint64 or a double, the two types that `incremented`
        // tells apart.
        prepared.operand = DocumentValues::stored(fieldValue.operand);
        break;
    case FieldValue::Kind::ArrayUnion:
    case FieldValue::Kind::ArrayRemove:
        if (DocumentValues::kindOf(fieldValue.operand) != DocumentValues::Kind::List)
            refuse(QStringLiteral("an array union or removal needs a list of elements"));
        // The stored form turns a string list into the QVariantList that `transformed` reads by
        // reference. It also refuses elements that are themselves lists or FieldValues.
        prepared.operand = DocumentValues::stored(fieldValue.operand);
        break;
    }
    return QVariant::fromValue(prepared);
}

// Maps are walked here rather than handed to `stored`, which would refuse the FieldValues that are
// allowed inside them. `allowDelete` goes down unchanged, so a merge may delete at any depth of
// its maps.
QVariantMap preparedMap(const QVariantMap &data, bool allowDelete)
{
    QVariantMap prepared;
    for (auto it = data.cbegin(); it != data.cend(); ++it) {
        if (it.key().isEmpty())
            refuse(QStringLiteral("a field name cannot be empty"));
        if (const FieldValue *fieldValue = FieldValue::from(it.value()))
            prepared.insert(it.key(), preparedFieldValue(*fieldValue, allowDelete));
        else if (it.value().typeId() == QMetaType::QVariantMap)
            prepared.insert(it.key(), preparedMap(DocumentValues::asMap(it.value()), allowDelete));
        else
            prepared.insert(it.key(), DocumentValues::stored(it.value()));
    }
    return prepared;
}

QVariantMap preparedUpdate(const QVariantMap &fields)
{
    QVariantMap prepared;
    QList<QStringList> paths;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        paths.append(FieldPaths::split(it.key()));
        // The depth check runs before the value is prepared, so the recursion of `preparedMap` and
        // `stored` only meets values of limited depth.
        refuseTooDeep(it.key(), paths.constLast().size(), it.value());
        // A deletion is accepted as the direct value of a path, but not within a map given as the
        // value, since that map replaces the old one whole.
        if (const FieldValue *fieldValue = FieldValue::from(it.value()))
            prepared.insert(it.key(), preparedFieldValue(*fieldValue, true));
        else if (it.value().typeId() == QMetaType::QVariantMap)
            prepared.insert(it.key(), preparedMap(DocumentValues::asMap(it.value()), false));
        else
            prepared.insert(it.key(), DocumentValues::stored(it.value()));
    }
    // Sorted, a path that lies inside another comes right after it or after another path inside it.
    std::sort(paths.begin(), paths.end());
    for (qsizetype i = 1; i < paths.size(); ++i) {
        const QStringList &outer = paths.at(i - 1);
        const QStringList &inner = paths.at(i);
        // Overlap is judged by whole segments: "a" and "a.b" clash, because the result would
        // depend on which was written first, while "a" and "ab" do not.
        if (inner.size() > outer.size() && std::equal(outer.cbegin(), outer.cend(), inner.cbegin()))
            refuse(QStringLiteral("the update paths \"%1\" and \"%2\" overlap")
                       .arg(outer.join(QLatin1Char('.')), inner.join(QLatin1Char('.'))));
    }
    return prepared;
}

qint64 saturatedSum(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    // A sum can only overflow when both numbers have the same sign, so the sign of `b` tells which
    // end was passed: the maximum plus 1 stays the maximum.
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

QVariant incremented(const QVariant *previous, const QVariant &by)
{
    // A missing field or one that holds no number counts as nothing to add to, so the operand
    // itself becomes the value.
    if (!previous || DocumentValues::kindOf(*previous) != DocumentValues::Kind::Number)
        return by;
    // Two integers stay an integer and saturate; one double makes the result a double, so 2 plus
    // 1.0 gives 3.0.
    if (previous->typeId() == QMetaType::LongLong && by.typeId() == QMetaType::LongLong)
        return QVariant::fromValue(saturatedSum(previous->toLongLong(), by.toLongLong()));
    return previous->toDouble() + by.toDouble();
}

// Uses `equal`, not `identical`, so 1 and 1.0 are the same element: a union of [1] with [1.0] adds
// nothing.
bool holds(const QVariantList &list, const QVariant &element)
{
    return std::any_of(list.cbegin(), list.cend(),
                       [&](const QVariant &e) { return DocumentValues::equal(e, element); });
}

// Anything but a list counts as an empty one, so a union over a text replaces it with the new
// elements and a removal leaves an empty list.
QVariantList previousList(const QVariant *previous)
{
    if (previous && previous->typeId() == QMetaType::QVariantList)
        return DocumentValues::asList(*previous);
    return {};
}

// The value that the FieldValue `fieldValue` (not a deletion) gives, from the field's value before.
QVariant transformed(const FieldValue &fieldValue, const QVariant *previous, const QDateTime &now)
{
    switch (fieldValue.kind) {
    case FieldValue::Kind::ServerTimestamp:
        return now;
    case FieldValue::Kind::Increment:
        return incremented(previous, fieldValue.operand);
    case FieldValue::Kind::ArrayUnion: {
        QVariantList list = previousList(previous);
        for (const QVariant &element : DocumentValues::asList(fieldValue.operand)) {
            // `list` grows during the loop, so an element repeated in the operand is added once:
            // [1] with [2, 2] gives [1, 2]. Repeats that were in the field before stay.
            if (!holds(list, element))
                list.append(element);
        }
        return list;
    }
    case FieldValue::Kind::ArrayRemove: {
        const QVariantList &removed = DocumentValues::asList(fieldValue.operand);
        QVariantList list = previousList(previous);
        // Every equal occurrence goes, not just the first: [1, 2, 1] without [1] is [2].
        list.removeIf([&](const QVariant &element) { return holds(removed, element); });
        return list;
    }
    // Callers handle a deletion themselves, as it gives no value; one that got here would run into
    // `Q_UNREACHABLE`.
    case FieldValue::Kind::Delete:
        break;
    }
    Q_UNREACHABLE();
    return {};
}

// Null in gives null out, so `mergeInto` can go down through levels the old document never had.
// The pointer leads into `map` and holds only while that is unchanged.
const QVariantMap *mapIn(const QVariantMap *map, const QString &key)
{
    if (!map)
        return nullptr;
    const auto found = map->constFind(key);
    if (found == map->cend() || found->typeId() != QMetaType::QVariantMap)
        return nullptr;
    return &DocumentValues::asMap(*found);
}

// Null means the key is absent; a field that holds a null value still gives a pointer to it.
const QVariant *valueIn(const QVariantMap *map, const QString &key)
{
    if (!map)
        return nullptr;
    const auto found = map->constFind(key);
    return found == map->cend() ? nullptr : &*found;
}

// Writes the prepared `data` into `target` key by key; non-empty maps merge into the maps there.
// `previous` is the same level of the document before the write, the base of increments and arrays.
void mergeInto(QVariantMap &target, const QVariantMap &data, const QVariantMap *previous, const QDateTime &now)
{
    for (auto it = data.cbegin(); it != data.cend(); ++it) {
        const QString &key = it.key();
        if (const FieldValue *fieldValue = FieldValue::from(it.value())) {
            if (fieldValue->kind == FieldValue::Kind::Delete)
                target.remove(key);
            else
                target.insert(key, transformed(*fieldValue, valueIn(previous, key), now));
        } else if (it.value().typeId() == QMetaType::QVariantMap && !DocumentValues::asMap(it.value()).isEmpty()) {
            // The child comes from `target` but its base from `previous`, and the two can differ:
            // in a set, `target` starts empty while `previous` still has the old fields.
            QVariantMap child = FieldPaths::takeMap(target, key);
            mergeInto(child, DocumentValues::asMap(it.value()), mapIn(previous, key), now);
            target.insert(key, child);
        } else {
            // Empty maps come here on purpose: writing {} over {a: 1} clears the map, where
            // merging it would change nothing. Lists are replaced whole as well.
            target.insert(key, it.value());
        }
    }
}

QVariantMap updated(const QVariantMap &before, const QVariantMap &fields, const QDateTime &now)
{
    QVariantMap after = before;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        const QStringList path = FieldPaths::split(it.key());
        // Looked up in `before`, not in `after`, so the base of an increment does not depend on
        // the paths already written, and the pointer stays valid while `after` changes.
        const QVariant *previous = FieldPaths::find(before, path);
        if (const FieldValue *fieldValue = FieldValue::from(it.value())) {
            if (fieldValue->kind == FieldValue::Kind::Delete)
                FieldPaths::remove(after, path);
            else
                FieldPaths::assign(after, path, transformed(*fieldValue, previous, now));
        } else if (it.value().typeId() == QMetaType::QVariantMap) {
            // An update replaces a map whole; only FieldValues inside it still need their values.
            const QVariantMap *previousMap =
                previous && previous->typeId() == QMetaType::QVariantMap ? &DocumentValues::asMap(*previous) : nullptr;
            // Starting empty drops the keys the update does not name, while `previousMap` still
            // feeds the FieldValues: for {a: 1, b: 2}, a map with an increment of `a` by 1 gives
            // {a: 2}.
            QVariantMap replacement;
            mergeInto(replacement, DocumentValues::asMap(it.value()), previousMap, now);
            FieldPaths::assign(after, path, replacement);
        } else {
            FieldPaths::assign(after, path, it.value());
        }
    }
    return after;
}

} // namespace

WriteBatch::Write prepare(const WriteBatch::Write &write)
{
    if (!write.path.isValid())
        refuse(write.path.problem());
    // Keys of the other kinds are plain field names, one segment each. An update is left to
    // `preparedUpdate`, which knows how many segments each path has.
    if (write.kind != Kind::Update) {
        for (auto it = write.data.cbegin(); it != write.data.cend(); ++it)
            refuseTooDeep(it.key(), 1, it.value());
    }
    switch (write.kind) {
    case Kind::Set:
    case Kind::Create:
        return {write.kind, write.path, preparedMap(write.data, false)};
    case Kind::Merge:
        return {write.kind, write.path, preparedMap(write.data, true)};
    case Kind::Update:
        return {write.kind, write.path, preparedUpdate(write.data)};
    case Kind::Delete:
    case Kind::DeleteExisting:
        return {write.kind, write.path, {}};
    }
    Q_UNREACHABLE();
    return write;
}

std::optional<QVariantMap> apply(const WriteBatch::Write &write, const std::optional<QVariantMap> &before,
                                 const QDateTime &now)
{
    const QVariantMap *previous = before ? &*before : nullptr;
    switch (write.kind) {
    case Kind::Create:
        if (before)
            throw databaseError(BackendCode::AlreadyExists,
                                QStringLiteral("the document \"%1\" already exists").arg(write.path.toString()));
        // From here a create is a set with no previous document, so its increments give their
        // operands.
        [[fallthrough]];
    case Kind::Set: {
        // Fields not in the write vanish because the result starts empty, yet FieldValues still
        // see the old document: setting `n` to an increment of 2 over {n: 4, x: 1} gives {n: 6}.
        QVariantMap after;
        mergeInto(after, write.data, previous, now);
        return after;
    }
    case Kind::Merge: {
        // A merge into a missing document starts from an empty map and so creates it.
        QVariantMap after = before.value_or(QVariantMap());
        mergeInto(after, write.data, previous, now);
        return after;
    }
    case Kind::Update:
        if (!before)
            throw databaseError(BackendCode::NotFound,
                                QStringLiteral("no document to update at \"%1\"").arg(write.path.toString()));
        return updated(*before, write.data, now);
    case Kind::DeleteExisting:
        if (!before)
            throw databaseError(BackendCode::NotFound,
                                QStringLiteral("no document to delete at \"%1\"").arg(write.path.toString()));
        // Only the check for existence sets the two deletions apart.
        [[fallthrough]];
    case Kind::Delete:
        return std::nullopt;
    }
    Q_UNREACHABLE();
    return std::nullopt;
}

} // namespace DocumentWrites
