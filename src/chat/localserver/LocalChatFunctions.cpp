/*
 * Founds chat groups and deletes single messages for signed-in callers, through two coroutine
 * handlers that registration binds to their names. Each handler checks the caller and the request
 * first, then reads the documents its decision rests on, and gathers its writes in one batch
 * committed last. A refusal is thrown before that commit, so a refused call writes nothing. The
 * handlers keep no state between calls; they share only the database, and group creation also
 * takes the time from the clock.
 */
#include "LocalChatFunctions.h"

#include "LastMessageFields.h"

#include "records/ChatRecords.h"

#include "RiderBlocks.h"
#include "SocialIds.h"

#include "backend/BackendError.h"
#include "backend/DocumentDatabase.h"
#include "backend/local/FunctionRefusal.h"
#include "backend/local/LocalFunctions.h"
#include "core/Clock.h"
#include "text/DictionaryReaders.h"
#include "text/Graphemes.h"

namespace {

constexpr int groupNameLimit = 60;
// The founder is not counted here, so a new group holds at most 20 riders, founder included.
constexpr int groupInviteLimit = 19;

QString requiredId(const QVariantMap &request, const QString &key)
{
    const std::optional<QString> id = str(request, key);
    // The id becomes one segment of a document path, so a slash would make it address another
    // depth of the tree.
    if (!id || id->isEmpty() || id->contains(QLatin1Char('/')) || *id == QLatin1String(".") || *id == QLatin1String(".."))
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("Missing or invalid \"%1\".").arg(key));
    return *id;
}

// Drops the caller and repeated riders silently, but one malformed entry refuses the whole list.
// With caller A, the list A, B, B becomes just B.
QStringList invitedOf(const QVariantMap &request, const QString &caller)
{
    const QVariant value = request.value(QStringLiteral("invited"));
    if (value.typeId() != QMetaType::QVariantList)
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("\"invited\" must be a list of riders."));
    QStringList invited;
    for (const QVariant &entry : value.toList()) {
        if (entry.typeId() != QMetaType::QString || !SocialIds::isValidUid(entry.toString()))
            throw refuse(BackendCode::InvalidArgument, QStringLiteral("\"invited\" holds an invalid rider."));
        if (entry.toString() != caller && !invited.contains(entry.toString()))
            invited.append(entry.toString());
    }
    // The size is tested after the list is reduced: 20 entries with one repeated pass as 19, while
    // a list naming only the caller ends up empty and is refused.
    if (invited.isEmpty() || invited.size() > groupInviteLimit)
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("A group invites 1 to 19 other riders."));
    return invited;
}

// Only the founder starts as a member; the others stay in "invited" even though "memberInfo"
// already describes them. Empty last-message fields with time 0 stand for a group without
// messages.
QVariantMap newGroup(const QString &name, const QString &caller, const QStringList &invited,
                     const QVariantMap &memberInfo, qint64 now)
{
    return {{QStringLiteral("name"), name},
            {QStringLiteral("createdBy"), caller},
            {QStringLiteral("members"), QVariantList{caller}},
            {QStringLiteral("invited"), QVariantList(invited.cbegin(), invited.cend())},
            {QStringLiteral("memberInfo"), memberInfo},
            {QStringLiteral("lastMessageText"), QString()},
            {QStringLiteral("lastMessageSenderUid"), QString()},
            {QStringLiteral("lastMessageAtEpochMillis"), qint64(0)},
            {QStringLiteral("createdAtEpochMillis"), now},
            {QStringLiteral("updatedAtEpochMillis"), now},
            {QStringLiteral("readAt"), QVariantMap{{caller, now}}}};
}

QVariant idAnswer(const QString &id)
{
    return QVariantMap{{QStringLiteral("id"), id}};
}

// The request and context are taken by value because the coroutine suspends at each database read,
// and references could dangle by the time it resumes. The two pointers must stay valid until it
// finishes.
QCoro::Task<QVariant> createChatGroup(DocumentDatabase *database, Clock *clock, QVariantMap request, CallContext context)
{
    const QString caller = requireCaller(context);
    const QString name = str(request, QStringLiteral("name")).value_or(QString()).trimmed();
    // The length is counted in graphemes after trimming, so an emoji built from several code
    // points uses one of the 60 places, and a name of spaces alone is refused as empty.
    if (name.isEmpty() || Graphemes::count(name) > groupNameLimit)
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("A group's name has 1 to 60 characters."));
    const QStringList invited = invitedOf(request, caller);
    QVariantMap memberInfo;
    for (const QString &uid : QStringList{caller} + invited) {
        const DocumentSnapshot user = co_await database->getDocument(SocialIds::userDocument(uid));
        if (!user.exists)
            throw refuse(BackendCode::NotFound, QStringLiteral("A rider of the group does not exist."));
        memberInfo.insert(uid, ChatParticipant::fromMap(uid, user.data).asFirestoreData());
    }
    // An invitation is addressed to its rider: a group that would invite a rider who blocked the
    // caller is not made.
    for (const QString &uid : invited) {
        // The check runs one way: it asks whether the invited rider blocked the caller, not
        // whether the caller blocked them.
        if (co_await RiderBlocks::hasBlocked(*database, uid, caller))
            throw RiderBlocks::refusal(QStringLiteral("Eine eingeladene Person nimmt keine Einladung von dir an."));
    }
    const DocumentPath path = CollectionPath(QStringLiteral("groups")).newDocument();
    WriteBatch batch;
    batch.create(path, newGroup(name, caller, invited, memberInfo, clock->nowMs()));
    co_await database->commit(std::move(batch));
    co_return idAnswer(path.id());
}

// The newest message written before `message`.
Query newestBefore(const DocumentPath &parent, const QVariantMap &message)
{
    // Ascending order with the last entry kept gives the latest message before the cursor: of
    // times 100, 200 and 300, deleting 300 yields 200. The cursor excludes its own time, so the
    // message being deleted, still stored when this runs, is not returned.
    return Query(parent.collection(QStringLiteral("messages")))
        .orderBy(QStringLiteral("createdAtEpochMillis"))
        .endBefore(QVariantList{int64(message, QStringLiteral("createdAtEpochMillis"))})
        .limitToLast(1);
}

QCoro::Task<QVariant> deleteOwnMessage(DocumentDatabase *database, QVariantMap request, CallContext context)
{
    const QString caller = requireCaller(context);
    const bool group = request.contains(QStringLiteral("groupId"));
    // Equal answers mean that both ids were named or neither was, and either case is refused.
    if (group == request.contains(QStringLiteral("conversationId")))
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("Name either \"conversationId\" or \"groupId\"."));
    const QString parentId = requiredId(request, group ? QStringLiteral("groupId") : QStringLiteral("conversationId"));
    const QString messageId = requiredId(request, QStringLiteral("messageId"));
    const DocumentPath parent(group ? QStringLiteral("groups") : QStringLiteral("conversations"), parentId);
    const DocumentSnapshot chat = co_await database->getDocument(parent);
    const QStringList riders = group ? ChatGroup::fromDocument(parentId, chat.data).members
                                     : Conversation::fromDocument(parentId, chat.data).participants;
    // A missing chat gets the same refusal as one the caller is not in, so the answer does not
    // reveal which ids exist. A rider merely invited to a group is refused too.
    if (!chat.exists || !riders.contains(caller))
        throw refuse(BackendCode::PermissionDenied, QStringLiteral("Only the chat's riders delete its messages."));
    const DocumentPath path = parent.collection(QStringLiteral("messages")).document(messageId);
    const DocumentSnapshot message = co_await database->getDocument(path);
    if (!message.exists)
        throw refuse(BackendCode::NotFound, QStringLiteral("The message does not exist."));
    // A message without a readable sender matches nobody, since an empty optional never equals a
    // string.
    if (str(message.data, QStringLiteral("senderUid")) != caller)
        throw refuse(BackendCode::PermissionDenied, QStringLiteral("Only its sender deletes a message."));

    WriteBatch batch;
    batch.deleteExisting(path);
    // Time and sender must both match what the chat records. If the chat shows time 300, deleting
    // the caller's message of time 200 leaves its last-message fields alone.
    const bool wasNewest = int64(chat.data, QStringLiteral("lastMessageAtEpochMillis"))
            == int64(message.data, QStringLiteral("createdAtEpochMillis"))
        && str(chat.data, QStringLiteral("lastMessageSenderUid")) == caller;
    if (wasNewest) {
        Query before = newestBefore(parent, message.data);
        const QuerySnapshot left = co_await database->getDocuments(std::move(before));
        std::optional<QVariantMap> newest;
        if (!left.isEmpty())
            newest = left.documents.constLast().data;
        // This joins the deletion's batch, so both go in one commit. `newest` stays empty when no
        // earlier message was found.
        batch.update(parent, lastMessage::fieldsOf(newest));
    }
    co_await database->commit(std::move(batch));
    co_return QVariantMap{};
}

} // namespace

void registerLocalChatFunctions(LocalFunctions &functions, DocumentDatabase &database, Clock &clock)
{
    // The handlers keep these pointers, so the database and the clock must outlive every call made
    // through `functions`.
    DocumentDatabase *db = &database;
    Clock *time = &clock;
    functions.setHandler(QStringLiteral("createChatGroup"),
                         LocalFunctions::Handler([db, time](QVariantMap request, CallContext context) {
                             return createChatGroup(db, time, std::move(request), std::move(context));
                         }));
    functions.setHandler(QStringLiteral("deleteOwnMessage"),
                         LocalFunctions::Handler([db](QVariantMap request, CallContext context) {
                             return deleteOwnMessage(db, std::move(request), std::move(context));
                         }));
}
