#pragma once

#include <QByteArray>
#include <QVariantMap>

#include <optional>

// The stored form of a document's fields: JSON in which every value carries its kind, so that
// integers and doubles, text and bytes, time stamps and numbers stay apart, and NaN and the
// infinities survive.
namespace DocumentCodec {

QByteArray encode(const QVariantMap &fields);
// The fields, or none when `record` is not a record this codec wrote.
std::optional<QVariantMap> decode(const QByteArray &record);

} // namespace DocumentCodec
