#pragma once

#include "WriteBatch.h"

#include <QDateTime>
#include <QVariantMap>

#include <optional>

// What one write of a batch does to a document.
namespace DocumentWrites {

// Checks `write` and brings its values into their stored form. Throws BackendError (InvalidArgument)
// for an invalid path, field path or value, a value nested deeper than DocumentCodec::maxNesting
// (counting the maps an update's dotted path reaches through), a deleteField() outside a merge or an
// update's top level, and update paths of which one lies inside another.
WriteBatch::Write prepare(const WriteBatch::Write &write);

// The document after the prepared `write`, given the document before it (none when missing, and
// none after a deletion). Server time stamps become `now`; increments and array operations start
// from the field's value before the write. Throws BackendError: NotFound for an update or a
// deleteExisting of a missing document, AlreadyExists for a create of an existing one.
std::optional<QVariantMap> apply(const WriteBatch::Write &write, const std::optional<QVariantMap> &before,
                                 const QDateTime &now);

} // namespace DocumentWrites
