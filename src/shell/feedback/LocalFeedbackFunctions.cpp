/*
 * Answers the feedback calls from the given database, in the place of a server.
 * registerLocalFeedbackFunctions ties each function name to a coroutine, which checks the caller
 * first, then the request, and writes only after that. A check that fails here throws a
 * BackendError, which FeedbackRepository turns into a FeedbackApiError with the reason from the
 * details. No counter is kept: the daily limit is worked out from the stored messages at each
 * submit.
 */
#include "LocalFeedbackFunctions.h"

#include "FeedbackRepository.h"
#include "FeedbackViewModel.h"
#include "FeedbackWrittenFields.h"

#include "backend/BackendError.h"
#include "backend/DocumentDatabase.h"
#include "backend/local/FunctionRefusal.h"
#include "backend/local/LocalFunctions.h"
#include "core/Clock.h"
#include "text/DictionaryReaders.h"

namespace {

const QString collection = QStringLiteral("feedback");
constexpr int dailyLimit = 5;
// 86,400,000, which still fits the int the product is computed in; 25 days written this way would
// overflow before the widening to qint64.
constexpr qint64 dayMs = 24 * 60 * 60 * 1000;

BackendError refusal(BackendCode code, const QString &message, const QString &reason = {})
{
    // Without a reason the details stay empty, and the rider gets the general text for "ERROR".
    QVariantMap details;
    if (!reason.isEmpty())
        details.insert(QStringLiteral("reason"), reason);
    return BackendError(ErrorDomain::functions, code, message, details);
}

// Maps are built outside the coroutines: g++ 12 cannot keep brace-initialised maps of string
// literals in a coroutine frame.
QVariant okAnswer()
{
    return QVariantMap{{QStringLiteral("ok"), true}};
}

QVariantMap storedEntry(const QVariantMap &request, const CallContext &context, const QString &text, qint64 now)
{
    QString category = str(request, QStringLiteral("category")).value_or(QString());
    // A missing or unknown category is stored as "other" and not refused, so the check of the
    // written fields cannot fail on it.
    if (!FeedbackViewModel::categories().contains(category))
        category = QStringLiteral("other");
    return {
        {QStringLiteral("authorUid"), context.uid},
        {QStringLiteral("user"), context.email.isEmpty() ? context.uid : context.email},
        {QStringLiteral("text"), text},
        {QStringLiteral("category"), category},
        {QStringLiteral("platform"), str(request, QStringLiteral("platform")).value_or(QString())},
        {QStringLiteral("appVersion"), str(request, QStringLiteral("appVersion")).value_or(QString())},
        {QStringLiteral("createdAt"), now},
        {QStringLiteral("status"), QStringLiteral("NEW")},
    };
}

// The window slides with the clock and is not a calendar day. Greater leaves out a message created
// exactly at `since`: one that is 24 hours old to the millisecond no longer counts.
Query recentBy(const QString &uid, qint64 since)
{
    return Query(CollectionPath(collection))
        .where(QStringLiteral("authorUid"), Query::Op::Equal, uid)
        .where(QStringLiteral("createdAt"), Query::Op::Greater, since);
}

Query newestFirst()
{
    return Query(CollectionPath(collection)).orderBy(QStringLiteral("createdAt"), Query::Direction::Descending);
}

QVariantMap listItem(const DocumentSnapshot &document)
{
    // Works on a copy. storedEntry writes no id, so it is added from the document; authorUid
    // serves the daily count and is no field of FeedbackEntry.
    QVariantMap item = document.data;
    item.remove(QStringLiteral("authorUid"));
    item.insert(QStringLiteral("id"), document.id);
    return item;
}

QVariant listAnswer(const QVariantList &items)
{
    return QVariantMap{{QStringLiteral("items"), items}};
}

QVariantMap statusChange(const QString &status)
{
    return {{QStringLiteral("status"), status}};
}

QCoro::Task<> requireAdmin(DocumentDatabase *database, CallContext context)
{
    requireCaller(context);
    const DocumentSnapshot user = co_await database->getDocument(DocumentPath(QStringLiteral("users"), context.uid));
    // str gives an optional: a record with no role text compares unequal to "ADMIN" and is refused
    // too.
    if (str(user.data, QStringLiteral("role")) != QStringLiteral("ADMIN"))
        throw refusal(BackendCode::PermissionDenied, QStringLiteral("Nur für Administratoren."));
}

QCoro::Task<QVariant> submit(DocumentDatabase *database, Clock *clock, QVariantMap request, CallContext context)
{
    requireCaller(context);
    const QString text = FeedbackViewModel::trimmed(str(request, QStringLiteral("text")).value_or(QString()));
    // Comes before the query, so a short text costs no read; it is not stored either and so does
    // not count toward the limit.
    if (FeedbackViewModel::characterCount(text) < FeedbackViewModel::minimumLength)
        throw refusal(BackendCode::InvalidArgument, QStringLiteral("Text zu kurz."), QStringLiteral("TOO_SHORT"));
    // Read once, so the window and the stored createdAt rest on the same instant however long the
    // query takes.
    const qint64 now = clock->nowMs();
    const QuerySnapshot recent = co_await database->getDocuments(recentBy(context.uid, now - dayMs));
    // The new message is not among the counted ones: the fifth finds 4 and passes, the sixth finds
    // 5 and is refused.
    if (recent.size() >= dailyLimit)
        throw refusal(BackendCode::ResourceExhausted, QStringLiteral("Tageslimit erreicht."), QStringLiteral("DAILY"));
    QVariantMap entry = storedEntry(request, context, text, now);
    // The form cuts what is typed to its bound; the function keeps the same, so that no sender
    // fills the administrator's inbox with what no form sends.
    if (feedbackWrittenFields().refusal(entry))
        throw refusal(BackendCode::InvalidArgument, QStringLiteral("Text zu lang."));
    co_await database->set(CollectionPath(collection).newDocument(), std::move(entry));
    co_return okAnswer();
}

QCoro::Task<QVariant> list(DocumentDatabase *database, CallContext context)
{
    // The await is what enforces the check: a refusal is thrown out of it, and the query below
    // does not run.
    co_await requireAdmin(database, context);
    const QuerySnapshot all = co_await database->getDocuments(newestFirst());
    QVariantList items;
    for (const DocumentSnapshot &document : all.documents)
        items.append(listItem(document));
    co_return listAnswer(items);
}

QCoro::Task<QVariant> setStatus(DocumentDatabase *database, QVariantMap request, CallContext context)
{
    co_await requireAdmin(database, context);
    const QString id = str(request, QStringLiteral("id")).value_or(QString());
    const QString status = str(request, QStringLiteral("status")).value_or(QString());
    // "NEW" is refused as well, so a message once marked cannot go back to it; a missing status
    // reads as empty and fails here too.
    if (status != QLatin1String("READ") && status != QLatin1String("ARCHIVED"))
        throw refusal(BackendCode::InvalidArgument, QStringLiteral("Unbekannter Status."));
    const DocumentPath path(collection, id);
    if (!path.isValid())
        throw refusal(BackendCode::InvalidArgument, QStringLiteral("Ungültige ID."));
    const DocumentSnapshot existing = co_await database->getDocument(path);
    if (!existing.exists)
        throw refusal(BackendCode::NotFound, QStringLiteral("Feedback nicht gefunden."));
    QVariantMap change = statusChange(status);
    co_await database->update(path, std::move(change));
    co_return okAnswer();
}

} // namespace

void registerLocalFeedbackFunctions(LocalFunctions &functions, DocumentDatabase &database, Clock &clock)
{
    // The handlers keep these bare pointers, so the database and the clock have to outlive every
    // call made through them.
    DocumentDatabase *db = &database;
    Clock *time = &clock;
    functions.setHandler(FeedbackRepository::submitFunction,
                         LocalFunctions::Handler([db, time](QVariantMap request, CallContext context) {
                             return submit(db, time, std::move(request), std::move(context));
                         }));
    functions.setHandler(FeedbackRepository::listFunction,
                         LocalFunctions::Handler([db](QVariantMap, CallContext context) {
                             return list(db, std::move(context));
                         }));
    functions.setHandler(FeedbackRepository::setStatusFunction,
                         LocalFunctions::Handler([db](QVariantMap request, CallContext context) {
                             return setStatus(db, std::move(request), std::move(context));
                         }));
}
