/*
 * Implements content reporting and moderation as handlers over the document database. A report is
 * filed with a type and an id, and targetOf() later turns these back into document paths, so
 * reading and resolving a report depend on the fields stored at filing. Every handler first loads
 * the caller's user document and checks the sign-in or role before it reads or writes anything
 * else. Resolving gathers the content change and the closing of the report in one batch and
 * removes files only after that batch is committed. Refusals are thrown as exceptions.
 */
#include "LocalModerationFunctions.h"
#include "ModeratorRole.h"

#include "backend/BackendError.h"
#include "backend/DocumentDatabase.h"
#include "backend/FileStorage.h"
#include "backend/local/AccountErasure.h"
#include "backend/local/FunctionRefusal.h"
#include "backend/local/LocalFunctions.h"
#include "core/Clock.h"
#include "text/DictionaryReaders.h"

#include <algorithm>

namespace {

const QString reportsCollection = QStringLiteral("contentReports");
// Written when a report is filed and matched by the query for open reports; reportContentKey()
// compares with the same text.
const QString statusOpen = QStringLiteral("OPEN");
// Counted in UTF-16 units, as QString::left() does.
constexpr int excerptLength = 140;

// Absent and empty values are refused alike, so callers can use the result without a check of
// their own.
QString requiredText(const QVariantMap &request, const QString &key)
{
    const std::optional<QString> value = str(request, key);
    if (!value || value->isEmpty())
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("Missing field \"%1\".").arg(key));
    return *value;
}

// The document a report names, and the one that holds it (for comments and messages).
struct ReportTarget
{
    DocumentPath path;
    DocumentPath parent;
};

// Missing fields become empty text rather than an error, so the paths returned may be invalid;
// callers read them through readIfValid(). Message and comment paths follow the same rules as
// reportContentKey(), and a change to one has to be made in the other.
ReportTarget targetOf(const QVariantMap &report)
{
    const QString type = str(report, QStringLiteral("targetType")).value_or(QString());
    const QString id = str(report, QStringLiteral("targetId")).value_or(QString());
    const QString parentId = str(report, QStringLiteral("parentId")).value_or(QString());
    const QString parentCollection = str(report, QStringLiteral("parentCollection")).value_or(QString());
    if (type == QStringLiteral("short"))
        return {DocumentPath(QStringLiteral("shorts"), id), {}};
    if (type == QStringLiteral("post"))
        return {DocumentPath(QStringLiteral("posts"), id), {}};
    if (type == QStringLiteral("profile"))
        return {DocumentPath(QStringLiteral("users"), id), {}};
    if (type == QStringLiteral("repair"))
        return {DocumentPath(QStringLiteral("repairEntries"), id), {}};
    if (type == QStringLiteral("story"))
        return {DocumentPath(QStringLiteral("stories"), id), {}};
    if (type == QStringLiteral("comment")) {
        // With parentCollection "posts", parentId "p1" and id "c1" the target is
        // posts/p1/comments/c1 and the parent posts/p1.
        const DocumentPath parent(parentCollection, parentId);
        return {parent.collection(QStringLiteral("comments")).document(id), parent};
    }
    if (type == QStringLiteral("message")) {
        // Anything but "groups", including an absent value, is looked up below "conversations".
        const QString collection = parentCollection == QStringLiteral("groups") ? parentCollection
                                                                                : QStringLiteral("conversations");
        const DocumentPath parent(collection, parentId);
        return {parent.collection(QStringLiteral("messages")).document(id), parent};
    }
    // An unknown type gives two default paths, which name no document.
    return {};
}

// Lets callers treat a path that cannot be read like a document with no data, instead of passing
// it to the database.
QCoro::Task<DocumentSnapshot> readIfValid(DocumentDatabase *database, DocumentPath path)
{
    if (!path.isValid())
        co_return DocumentSnapshot{};
    co_return co_await database->getDocument(path);
}

// The first field with text wins, in the order listed: a document with an empty "text" and the
// caption "Evening ride" gives "Evening ride". Empty when none of the four has text.
QString excerptOf(const QVariantMap &data)
{
    for (const QString &key : {QStringLiteral("text"), QStringLiteral("caption"), QStringLiteral("bio"),
                               QStringLiteral("title")}) {
        if (const std::optional<QString> text = str(data, key); text && !text->isEmpty())
            return text->left(excerptLength);
    }
    return {};
}

QCoro::Task<QVariant> submitContentReport(DocumentDatabase *database, Clock *clock, QVariantMap request,
                                          CallContext context)
{
    // Runs first because it refuses a signed-out caller; after it, context.uid names the reporter,
    // and nothing in the request can replace it.
    const QVariantMap reporter = co_await callerRecord(database, context);
    // Both requiredText() calls throw before anything is written, so an incomplete request leaves
    // no report behind. The reason is optional and stored as empty text.
    QVariantMap report{
        {QStringLiteral("reporterUid"), context.uid},
        {QStringLiteral("reporterUsername"), str(reporter, QStringLiteral("username")).value_or(QString())},
        {QStringLiteral("targetType"), requiredText(request, QStringLiteral("targetType"))},
        {QStringLiteral("targetId"), requiredText(request, QStringLiteral("targetId"))},
        {QStringLiteral("reason"), str(request, QStringLiteral("reason")).value_or(QString())},
        {QStringLiteral("status"), statusOpen},
        {QStringLiteral("createdAtEpochMillis"), clock->nowMs()},
    };
    // These must be in the report before targetOf() reads it, or comments and messages would not
    // be found. They are stored only when sent.
    for (const QString &key : {QStringLiteral("parentId"), QStringLiteral("parentCollection")}) {
        if (const std::optional<QString> value = str(request, key))
            report.insert(key, *value);
    }
    // The target need not exist: the report is filed all the same, with an empty excerpt. The
    // excerpt is a copy from the time of filing, so the list of open reports needs no read of the
    // content.
    const DocumentSnapshot target = co_await readIfValid(database, targetOf(report).path);
    report.insert(QStringLiteral("excerpt"), excerptOf(target.data));

    const DocumentPath path = CollectionPath(reportsCollection).newDocument();
    co_await database->set(path, report);
    co_return QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("reportId"), path.id()}};
}

QCoro::Task<QVariant> getOpenContentReports(DocumentDatabase *database, QVariantMap, CallContext context)
{
    // The returned user document is not needed here; the call matters for its refusal.
    co_await requireModerator(database, context);
    const Query query = Query(CollectionPath(reportsCollection)).where(QStringLiteral("status"), Query::Op::Equal, statusOpen);
    const QuerySnapshot open = co_await database->getDocuments(query);
    QList<DocumentSnapshot> documents = open.documents;
    // Newest first, so a report from 2000 ms comes before one from 1000 ms; reports with equal
    // times keep the order the database gave them.
    std::stable_sort(documents.begin(), documents.end(), [](const DocumentSnapshot &a, const DocumentSnapshot &b) {
        return int64(a.data, QStringLiteral("createdAtEpochMillis")) > int64(b.data, QStringLiteral("createdAtEpochMillis"));
    });
    QVariantList reports;
    for (const DocumentSnapshot &document : documents) {
        QVariantMap entry{{QStringLiteral("id"), document.id}};
        // Only these fields and the id leave the server here. The reporter's uid and the target's
        // id are held back, and a field without text is left out of the entry.
        for (const QString &key : {QStringLiteral("targetType"), QStringLiteral("reporterUsername"),
                                   QStringLiteral("reason"), QStringLiteral("excerpt")}) {
            if (const std::optional<QString> value = str(document.data, key))
                entry.insert(key, *value);
        }
        reports.append(entry);
    }
    co_return QVariantMap{{QStringLiteral("reports"), reports}};
}

// Separates a request that names no usable report (InvalidArgument) from one whose report does not
// exist (NotFound). The snapshot returned always exists, so callers can use its data and path
// directly.
QCoro::Task<DocumentSnapshot> requireReport(DocumentDatabase *database, const QVariantMap &request)
{
    const DocumentPath path(reportsCollection, requiredText(request, QStringLiteral("reportId")));
    if (!path.isValid())
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("Invalid report id."));
    const DocumentSnapshot report = co_await database->getDocument(path);
    if (!report.exists)
        throw refuse(BackendCode::NotFound, QStringLiteral("Report not found."));
    co_return report;
}

QCoro::Task<QVariant> getReportedContent(DocumentDatabase *database, QVariantMap request, CallContext context)
{
    co_await requireModerator(database, context);
    const DocumentSnapshot report = co_await requireReport(database, request);
    const ReportTarget where = targetOf(report.data);
    const DocumentSnapshot target = co_await readIfValid(database, where.path);
    // Type and id are taken from the report, not from the content, so they are still there when
    // the content is gone; "target" then holds no fields of it and "missing" is true.
    QVariantMap answer{
        {QStringLiteral("type"), str(report.data, QStringLiteral("targetType")).value_or(QString())},
        {QStringLiteral("targetId"), str(report.data, QStringLiteral("targetId")).value_or(QString())},
        {QStringLiteral("target"), target.data},
        {QStringLiteral("missing"), !target.exists},
    };
    const DocumentSnapshot parent = co_await readIfValid(database, where.parent);
    // The key is left out rather than set to an empty map, because
    // ReportedContentModel::hasMedia() takes its presence to mean there is a parent to show.
    if (parent.exists)
        answer.insert(QStringLiteral("parent"), parent.data);
    co_return answer;
}

// The files that belong to a deleted item, which must not stay reachable at their addresses (nor be
// taken up again as another rider's picture). A story names its picture; a path is a stored field,
// not proof, so only one in the author's own folder counts.
QStringList filesOf(const QString &type, const DocumentSnapshot &target)
{
    if (type == QStringLiteral("post"))
        return {QStringLiteral("posts/%1/image.jpg").arg(target.id)};
    if (type == QStringLiteral("profile"))
        return {QStringLiteral("users/%1/avatar.jpg").arg(target.id), QStringLiteral("users/%1/banner.jpg").arg(target.id)};
    if (type == QStringLiteral("story")) {
        const QString author = str(target.data, QStringLiteral("authorUid")).value_or(QString());
        const QString imagePath = str(target.data, QStringLiteral("imagePath")).value_or(QString());
        // The slash after the author matters: for author "u1" the path "stories/u1/a.jpg" counts,
        // while "stories/u12/a.jpg" does not.
        if (!author.isEmpty() && imagePath.startsWith(QStringLiteral("stories/%1/").arg(author)))
            return {imagePath};
    }
    // Reached by types that have no file listed here, such as comments and messages, and by
    // stories whose picture failed the test above.
    return {};
}

QCoro::Task<> deleteFilesOf(FileStorage *storage, const ShortVideoRemoval &removeShortVideo, QString type,
                            DocumentSnapshot target)
{
    // The host keeps a short's movie and still picture under the short's own id.
    if (type == QStringLiteral("short") && removeShortVideo)
        removeShortVideo(target.id);
    // Storage is optional, so this test comes after the removal of a short, which does not use it.
    if (!storage)
        co_return;
    for (const QString &path : filesOf(type, target))
        co_await erasure::deleteFile(*storage, path);
}

QCoro::Task<QVariant> resolveContentReport(DocumentDatabase *database, Clock *clock, FileStorage *storage,
                                           ShortVideoRemoval removeShortVideo, QVariantMap request, CallContext context)
{
    // The record is kept because the ban check below needs the caller's role, not just the fact
    // that the caller is a moderator.
    const QVariantMap moderator = co_await requireModerator(database, context);
    const QString action = requiredText(request, QStringLiteral("action"));
    static const QStringList actions{QStringLiteral("dismiss"), QStringLiteral("hide"), QStringLiteral("delete"),
                                     QStringLiteral("ban")};
    // The accepted text is stored later as the report's resolution, so only these four values can
    // end up there.
    if (!actions.contains(action))
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("Unknown action."));
    // requireModerator() has let ordinary moderators through; banning needs the administrator as
    // well. It is refused before the report is read.
    if (action == QStringLiteral("ban") && !isAdmin(moderator))
        throw refuse(BackendCode::PermissionDenied, QStringLiteral("Only the administrator may ban accounts."));
    const DocumentSnapshot report = co_await requireReport(database, request);
    const ReportTarget where = targetOf(report.data);
    const DocumentSnapshot target = co_await readIfValid(database, where.path);

    // Writes are only collected here. A refusal thrown before the commit changes nothing, and the
    // report stays open.
    WriteBatch batch;
    // When the content is already gone, "hide" and "delete" add no write for it, but the report is
    // still closed below. "dismiss" never touches the content.
    if (action == QStringLiteral("hide") && target.exists) {
        batch.update(where.path, {{QStringLiteral("isHiddenByModerator"), true}});
    } else if (action == QStringLiteral("delete") && target.exists) {
        batch.deleteDocument(where.path);
    } else if (action == QStringLiteral("ban")) {
        // A reported profile is itself the account to ban. For other content the author is
        // "authorUid", or "senderUid" when that is absent.
        const bool isProfile = str(report.data, QStringLiteral("targetType")) == QStringLiteral("profile");
        const QString author = isProfile ? target.id
                                         : str(target.data, QStringLiteral("authorUid"))
                                               .value_or(str(target.data, QStringLiteral("senderUid")).value_or(QString()));
        const DocumentPath user(QStringLiteral("users"), author);
        // Content that is gone or names no author can leave no usable account path; the ban is
        // then refused instead of closing the report without effect.
        if (!user.isValid())
            throw refuse(BackendCode::FailedPrecondition, QStringLiteral("The author of this content is unknown."));
        // Merge sets this one field beside the others in the user document; a plain set would
        // replace the whole document.
        batch.set(user, {{QStringLiteral("isBanned"), true}}, SetMode::Merge);
    }
    // "dismiss" gives DISMISSED, the other three give RESOLVED, with the exact action kept in
    // "resolution". Either status takes the report out of the list of open reports.
    batch.update(report.path, {{QStringLiteral("status"), action == QStringLiteral("dismiss") ? QStringLiteral("DISMISSED")
                                                                                            : QStringLiteral("RESOLVED")},
                               {QStringLiteral("resolution"), action},
                               {QStringLiteral("resolvedBy"), context.uid},
                               {QStringLiteral("resolvedAtEpochMillis"), clock->nowMs()}});
    co_await database->commit(std::move(batch));
    // Files go last, so a failed commit leaves the item with its files intact. The snapshot read
    // earlier still supplies the id and picture path, although the document is deleted by now.
    if (action == QStringLiteral("delete") && target.exists)
        co_await deleteFilesOf(storage, removeShortVideo, str(report.data, QStringLiteral("targetType")).value_or(QString()),
                               target);
    co_return QVariantMap{{QStringLiteral("ok"), true}};
}

QCoro::Task<QVariant> setModerator(DocumentDatabase *database, QVariantMap request, CallContext context)
{
    // Uses callerRecord() with isAdmin() because requireModerator() would also admit moderators,
    // who could then appoint others.
    const QVariantMap caller = co_await callerRecord(database, context);
    if (!isAdmin(caller))
        throw refuse(BackendCode::PermissionDenied, QStringLiteral("Only the administrator may change moderators."));
    const DocumentPath path(QStringLiteral("users"), requiredText(request, QStringLiteral("uid")));
    const QVariant enabled = request.value(QStringLiteral("enabled"));
    // "enabled" must be a real boolean; the text "true" or a missing value is refused rather than
    // converted.
    if (!path.isValid() || enabled.typeId() != QMetaType::Bool)
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("Invalid request."));
    const DocumentSnapshot user = co_await database->getDocument(path);
    if (!user.exists)
        throw refuse(BackendCode::NotFound, QStringLiteral("User not found."));
    // isModerator() accepts either the flag or the role, so both have to change: enabling a MEMBER
    // gives true and MODERATOR, disabling gives false and MEMBER. If only the flag were cleared,
    // the role would still grant the rights.
    QVariantMap fields{{QStringLiteral("isModerator"), enabled.toBool()}};
    // An administrator's role is left alone, since writing MODERATOR or MEMBER over ADMIN would
    // take the administrator's rights away.
    if (!isAdmin(user.data))
        fields.insert(QStringLiteral("role"), enabled.toBool() ? QStringLiteral("MODERATOR") : QStringLiteral("MEMBER"));
    co_await database->update(path, fields);
    co_return QVariantMap{{QStringLiteral("ok"), true}};
}

} // namespace

void registerLocalModerationFunctions(LocalFunctions &functions, DocumentDatabase &database, Clock &clock,
                                      FileStorage *storage, ShortVideoRemoval removeShortVideo)
{
    // The handlers outlive this call, so they capture plain pointers to the services. Each lambda
    // hands its captures to the coroutine as arguments, so the running task holds its own copies
    // and does not depend on the lambda.
    DocumentDatabase *db = &database;
    Clock *time = &clock;
    functions.setHandler(QStringLiteral("submitContentReport"),
                         LocalFunctions::Handler([db, time](QVariantMap request, CallContext context) {
                             return submitContentReport(db, time, std::move(request), std::move(context));
                         }));
    functions.setHandler(QStringLiteral("getOpenContentReports"),
                         LocalFunctions::Handler([db](QVariantMap request, CallContext context) {
                             return getOpenContentReports(db, std::move(request), std::move(context));
                         }));
    functions.setHandler(QStringLiteral("getReportedContent"),
                         LocalFunctions::Handler([db](QVariantMap request, CallContext context) {
                             return getReportedContent(db, std::move(request), std::move(context));
                         }));
    functions.setHandler(QStringLiteral("resolveContentReport"),
                         LocalFunctions::Handler([db, time, storage, removeShortVideo](QVariantMap request,
                                                                                        CallContext context) {
                             // storage may be null and removeShortVideo empty; deleteFilesOf()
                             // checks both before use.
                             return resolveContentReport(db, time, storage, removeShortVideo, std::move(request),
                                                         std::move(context));
                         }));
    functions.setHandler(QStringLiteral("setModerator"),
                         LocalFunctions::Handler([db](QVariantMap request, CallContext context) {
                             return setModerator(db, std::move(request), std::move(context));
                         }));
}
