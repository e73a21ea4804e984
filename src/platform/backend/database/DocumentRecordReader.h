#pragma once

#include <QByteArrayView>
#include <QVariantMap>

#include <optional>

// Reads a stored document record (DocumentCodec's JSON) in one pass straight into its fields, without
// building a JSON tree first: reading records is most of what a query of the LevelDB store costs.
// It takes only what it is sure of, and declines the rest: anything malformed, and the rare forms
// that valid JSON allows but the encoder never writes (escaped keys, surrogate escapes, integers
// written as doubles, repeated keys, numbers out of range). DocumentCodec hands what it declines to a
// full JSON parser, which has the last word; whatever this reader accepts, that parser reads the same.
namespace DocumentRecordReader {

std::optional<QVariantMap> read(QByteArrayView record);

} // namespace DocumentRecordReader
