#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QVariantMap>

#include <optional>

// The stored form of a document's fields: JSON in which every value carries its kind, so that
// integers and doubles, text and bytes, time stamps and numbers stay apart, and NaN and the
// infinities survive.
namespace DocumentCodec {

// The version every record carries.
inline constexpr int recordVersion = 1;
// Deeper than anything the app writes; a limit keeps a damaged record from exhausting the stack.
inline constexpr int maxDepth = 64;

QByteArray encode(const QVariantMap &fields);
// The fields, or none when `record` is not a record this codec wrote. Records are read in one pass
// (DocumentRecordReader); what that declines goes to decodeGeneral.
std::optional<QVariantMap> decode(QByteArrayView record);
// The same through a full JSON parser and its tree: slower, and the judge of every record that the
// one-pass reader declines. Tests and the fuzzer check that both read every record alike.
std::optional<QVariantMap> decodeGeneral(QByteArrayView record);

} // namespace DocumentCodec
