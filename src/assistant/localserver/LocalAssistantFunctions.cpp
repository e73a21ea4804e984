/*
 * Connects the assistant's function names to their handlers and closes its collections to direct
 * access. A call goes from the registered lambda into a coroutine that owns its request and
 * context, checks the caller and answers with a dictionary. The problem hint and the status are
 * answered here; the chat functions are only registered, each with a copy of the same
 * LocalAssistantServer, so the status reports the very limits that sending enforces. The rules are
 * registered separately and hold no state.
 */
#include "LocalAssistantFunctions.h"

#include "LocalAssistantChats.h"
#include "LocalAssistantReplies.h"
#include "LocalAssistantUsage.h"
#include "LocalRepairRetrieval.h"
#include "LocalWishStatus.h"

#include "backend/DocumentDatabase.h"
#include "backend/local/FunctionRefusal.h"
#include "backend/local/LocalFunctions.h"
#include "backend/local/RuledDocumentDatabase.h"
#include "core/Clock.h"
#include "text/DictionaryReaders.h"

namespace {

constexpr int hintMinimumCharacters = 8;
constexpr int hintMaximumCharacters = 2000;

// A missing field reads as empty, so an absent description ends in the "TOO_SHORT" refusal and an
// absent brand or model merely leaves that part of the vehicle blank.
QString hintRequestText(const QVariantMap &request, const QString &key)
{
    return str(request, key).value_or(QString()).trimmed();
}

BackendError hintTooShort()
{
    return BackendError(ErrorDomain::functions, BackendCode::InvalidArgument,
                        QStringLiteral("Bitte beschreibe es etwas genauer."),
                        {{QStringLiteral("reason"), QStringLiteral("TOO_SHORT")}});
}

QVariant hintAnswer(const QString &answer)
{
    return QVariantMap{{QStringLiteral("answer"), answer}};
}

QCoro::Task<QVariant> answerProblemHint(DocumentDatabase *database, QVariantMap request, CallContext context)
{
    // The uid is not needed, as a hint is neither counted nor stored; the call is there to refuse
    // a caller who is not signed in.
    requireCaller(context);
    const QString text = hintRequestText(request, QStringLiteral("text"));
    // Both bounds are inclusive: 8 and 2000 characters pass, 7 and 2001 do not. size() counts
    // UTF-16 units, so an emoji can count as two or more here, while chat messages are measured in
    // graphemes.
    if (text.size() < hintMinimumCharacters)
        throw hintTooShort();
    if (text.size() > hintMaximumCharacters)
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("Die Beschreibung ist zu lang."));
    // Any value other than "de", a missing one included, gives an English answer; the
    // description's own language is not examined, unlike in the chat.
    const bool german = hintRequestText(request, QStringLiteral("lang")) == QLatin1String("de");
    const LocalRetrieval::Vehicle vehicle{hintRequestText(request, QStringLiteral("category")),
                                          hintRequestText(request, QStringLiteral("brand")),
                                          hintRequestText(request, QStringLiteral("model"))};

    const QuerySnapshot entries = co_await database->getDocuments(Query(CollectionPath(QStringLiteral("repairEntries"))));
    QList<QVariantMap> data;
    for (const DocumentSnapshot &entry : entries.documents)
        data.append(entry.data);
    // One match is enough, because LocalReplies::problemHint() reads only the first. An empty list
    // is fine and leads to the general advice.
    co_return hintAnswer(LocalReplies::problemHint(LocalRetrieval::bestEntries(data, text, vehicle, 1), german));
}

QVariantMap statusAnswer(const LocalAssistantUsage &usage, const LocalAssistantLimits &limits, const QVariantMap &wish)
{
    return {{QStringLiteral("available"), true},
            {QStringLiteral("chatTokenLimit"), limits.chatTokenLimit},
            {QStringLiteral("messageMaxChars"), limits.messageMaxChars},
            {QStringLiteral("messagesLeftToday"), usage.messagesLeft(limits)},
            {QStringLiteral("imagesLeft"), usage.imagesLeft(limits)},
            {QStringLiteral("maxImagesPerMessage"), limits.maxImagesPerMessage},
            {QStringLiteral("wish"), wish}};
}

QCoro::Task<QVariant> answerStatus(LocalAssistantServer server, QVariantMap request, CallContext context)
{
    Q_UNUSED(request);
    const QString uid = requireCaller(context);
    // Loaded with the same function, clock and limits as in localAssistantSend(), so the counts
    // shown follow the same reckoning as the refusals.
    const LocalAssistantUsage usage =
        co_await loadLocalAssistantUsage(server.database, uid, server.clock->nowMs(), server.limits);
    const QVariantMap wish = co_await localWishStatus(server.database, server.clock, uid);
    co_return statusAnswer(usage, server.limits, wish);
}

// Compares the complete collection path, so a collection with one of these names below some
// document does not match.
bool isAssistantCollection(const CollectionPath &collection)
{
    return collection.toString() == QLatin1String("aiChats") || collection.toString() == QLatin1String("aiUsage");
}

// An exception is the refusal; ending normally means that this rule has no objection. The test
// uses the parent collection, so it covers every document in it, whatever its id or owner.
QCoro::Task<> refuseAssistantWrite(WriteBatch::Write write)
{
    if (isAssistantCollection(write.path.parent()))
        throw RuledDocumentDatabase::refused(QStringLiteral("Assistenten-Chats schreibt nur der Server."));
    co_return;
}

QCoro::Task<> refuseAssistantRead(RuledDocumentDatabase::Read read)
{
    // A read may name a document or a query, and each is tested for presence before it is
    // dereferenced. Both forms have to be covered, or a query could list what a single read may
    // not fetch.
    const bool assistant = (read.document && isAssistantCollection(read.document->parent()))
                           || (read.query && isAssistantCollection(read.query->collection()));
    if (assistant)
        throw RuledDocumentDatabase::refused(QStringLiteral("Assistenten-Chats liest nur der Server."));
    co_return;
}

using AssistantHandler = QCoro::Task<QVariant> (*)(LocalAssistantServer, QVariantMap, CallContext);

void setAssistantHandler(LocalFunctions &functions, const QString &name, const LocalAssistantServer &server,
                         AssistantHandler handler)
{
    // The lambda is no coroutine itself: it copies `server` into the handler's parameter and moves
    // the rest, so the running task does not depend on the lambda's captures. The copy still holds
    // plain pointers to database and clock.
    functions.setHandler(name, LocalFunctions::Handler([server, handler](QVariantMap request, CallContext context) {
                             return handler(server, std::move(request), std::move(context));
                         }));
}

} // namespace

void registerLocalAssistantFunctions(LocalFunctions &functions, DocumentDatabase &database, Clock &clock,
                                     LocalAssistantLimits limits)
{
    DocumentDatabase *db = &database;
    // Registered apart from the others because its handler takes just the database; it needs
    // neither clock nor limits.
    functions.setHandler(QStringLiteral("aiProblemHint"),
                         LocalFunctions::Handler([db](QVariantMap request, CallContext context) {
                             return answerProblemHint(db, std::move(request), std::move(context));
                         }));
    const LocalAssistantServer server{&database, &clock, limits};
    setAssistantHandler(functions, QStringLiteral("aiStatus"), server, &answerStatus);
    setAssistantHandler(functions, QStringLiteral("aiChatSend"), server, &localAssistantSend);
    setAssistantHandler(functions, QStringLiteral("aiChatContinue"), server, &localAssistantContinue);
    setAssistantHandler(functions, QStringLiteral("aiChatGet"), server, &localAssistantGet);
    setAssistantHandler(functions, QStringLiteral("aiChatList"), server, &localAssistantList);
    setAssistantHandler(functions, QStringLiteral("aiChatDelete"), server, &localAssistantDelete);
}

void registerLocalAssistantRules(RuledDocumentDatabase &rules)
{
    // The second argument of both rules is ignored, so they hold for every user alike, for a
    // rider's own chats as well.
    rules.addRule([](WriteBatch::Write write, QString) { return refuseAssistantWrite(std::move(write)); });
    rules.addReadRule([](RuledDocumentDatabase::Read read, QString) { return refuseAssistantRead(std::move(read)); });
}
