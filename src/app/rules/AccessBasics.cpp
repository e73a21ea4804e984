/*
 * Answers an access rule's questions from the caller's record, the stored document, the changed
 * fields or the query. The checks on the caller require a sign-in first, so an anonymous request
 * counts as neither admin, author nor banned.
 */
#include "AccessBasics.h"

#include "session/User.h"

#include "backend/FieldValue.h"
#include "text/DictionaryReaders.h"

namespace accessrules {

bool isAdmin(const AccessRequest &request)
{
    return request.signedIn() && User::fromDocument(request.callerUid(), request.callerRecord).role == UserRole::admin;
}

bool isAuthor(const AccessRequest &request)
{
    // A document that does not exist has no author, so this is false for it.
    return request.signedIn() && request.exists && str(request.stored, QStringLiteral("authorUid")) == request.callerUid();
}

bool authorOrAdmin(const AccessRequest &request)
{
    return isAuthor(request) || isAdmin(request);
}

bool isBanned(const AccessRequest &request)
{
    return request.signedIn() && User::fromDocument(request.callerUid(), request.callerRecord).isBanned;
}

bool changesOnly(const AccessRequest &request, const QSet<QString> &fields)
{
    // A write that changes nothing passes, whatever `fields` holds.
    return QSet<QString>(request.changedFields).subtract(fields).isEmpty();
}

std::optional<qint64> incrementOf(const QVariant &value)
{
    const FieldValue *change = FieldValue::from(value);
    // The operand must be held as a 64-bit integer: a double 1.0 gives none instead of 1.
    if (!change || change->kind != FieldValue::Kind::Increment || change->operand.typeId() != QMetaType::LongLong)
        return std::nullopt;
    return change->operand.toLongLong();
}

bool queryUsesFields(const Query &query, const QSet<QString> &hidden,
                     const std::function<bool(const Query::Filter &)> &allowed)
{
    for (const Query::Filter &filter : query.filters()) {
        // With `a` hidden, a filter on `a.b` counts as well; without `allowed`, no filter is
        // excepted.
        if (hidden.contains(filter.field.section(u'.', 0, 0)) && !(allowed && allowed(filter)))
            return true;
    }
    for (const Query::Order &order : query.orders()) {
        // `allowed` is not asked here: ordering by a hidden field has no exception.
        if (hidden.contains(order.field.section(u'.', 0, 0)))
            return true;
    }
    return false;
}

} // namespace accessrules
