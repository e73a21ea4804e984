#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// The content key that one of the rider's report documents ("contentReports/{id}") collapses: the
// document path of the reported thing ("posts/<id>", "users/<uid>",
// "groups/<group id>/messages/<id>", ...), built by plain concatenation. None while the report is not
// "OPEN", when a needed field is missing or not text, and for kinds that nothing on screen wraps
// (stories, repair entries, anything unknown).
std::optional<QString> reportContentKey(const QVariantMap &report);
