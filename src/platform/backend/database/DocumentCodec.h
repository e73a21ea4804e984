#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// The stored form of a document's fields: JSON in which every value carries its kind, so that
// integers and doubles, text and bytes, time stamps and numbers stay apart, and NaN and the
// infinities survive.
namespace DocumentCodec {

// The version every record carries.
inline constexpr int recordVersion = 1;
// How deep a document's values may nest, the store's one limit on what it takes: a field's map or list
// is one level, and every map or list inside it one more. A write that would nest deeper is refused
// whole (InvalidArgument, see DocumentWrites::prepare), so that every record the store acknowledges
// reads back.
inline constexpr int maxNesting = 20;
// How deep the reader follows a record's JSON before it gives up on it (a map takes two levels there:
// its kind's object and its fields; a list one), which keeps a damaged record from exhausting the
// stack. It reaches past maxNesting, so that what earlier builds stored deeper, before writes had a
// limit, still reads.
inline constexpr int maxDepth = 64;
static_assert(2 * maxNesting + 1 <= maxDepth, "every value the store takes must read back");

QByteArray encode(const QVariantMap &fields);
// The fields, or none when `record` is not a record this codec wrote. Records are read in one pass
// (DocumentRecordReader); what that declines goes to decodeGeneral.
std::optional<QVariantMap> decode(QByteArrayView record);
// The same through a full JSON parser and its tree: slower, and the judge of every record that the
// one-pass reader declines. Tests and the fuzzer check that both read every record alike.
std::optional<QVariantMap> decodeGeneral(QByteArrayView record);

// What can still be read of a record that `decode` refuses (damaged, or written by an earlier build
// past what this one reads): its top-level fields that read, and the names of those that do not.
struct Salvage
{
    QVariantMap fields;
    QStringList unreadable;
};
// None when not even the record's frame (its version and its map of fields) reads.
std::optional<Salvage> salvage(QByteArrayView record);

} // namespace DocumentCodec
