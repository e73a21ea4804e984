#pragma once

#include "backend/local/AccessTable.h"

#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

// Questions the rows of the app's access table ask of a request.
namespace accessrules {

bool isAdmin(const AccessRequest &request);
// The stored document names the caller as "authorUid".
bool isAuthor(const AccessRequest &request);
bool authorOrAdmin(const AccessRequest &request);
// The caller's own record carries the administrator's ban.
bool isBanned(const AccessRequest &request);
// The write changes no top-level field outside `fields`.
bool changesOnly(const AccessRequest &request, const QSet<QString> &fields);
// The step of a whole-number increment; none for any other value or sentinel.
std::optional<qint64> incrementOf(const QVariant &value);
// Whether `query` filters or orders by one of `hidden` (a dotted path by its top-level field), other
// than by a filter that `allowed` accepts. A reader may not do so: the answer would tell the hidden
// value, and cursors only ever follow the orders.
bool queryUsesFields(const Query &query, const QSet<QString> &hidden,
                     const std::function<bool(const Query::Filter &)> &allowed = {});

} // namespace accessrules
