/*
 * Packs each pending change into a QVariant so that it can sit among plain values in a write's
 * data, and from() picks it out again.
 */
#include "FieldValue.h"

namespace {

QVariant wrap(FieldValue::Kind kind, QVariant operand = {})
{
    return QVariant::fromValue(FieldValue{kind, std::move(operand)});
}

} // namespace

QVariant FieldValue::serverTimestamp()
{
    return wrap(Kind::ServerTimestamp);
}

QVariant FieldValue::increment(qint64 by)
{
    // The operand keeps its type, so an increment by 1 stays a qint64 and one by 1.0 a double.
    return wrap(Kind::Increment, QVariant::fromValue(by));
}

QVariant FieldValue::increment(double by)
{
    return wrap(Kind::Increment, QVariant::fromValue(by));
}

QVariant FieldValue::arrayUnion(const QVariantList &elements)
{
    return wrap(Kind::ArrayUnion, elements);
}

QVariant FieldValue::arrayRemove(const QVariantList &elements)
{
    return wrap(Kind::ArrayRemove, elements);
}

QVariant FieldValue::deleteField()
{
    return wrap(Kind::Delete);
}

const FieldValue *FieldValue::from(const QVariant &value)
{
    if (value.metaType() != QMetaType::fromType<FieldValue>())
        return nullptr;
    // Points into the variant's own storage, so it must not outlive `value`.
    return static_cast<const FieldValue *>(value.constData());
}
