#include "LocalAccessRules.h"

#include "AccessBasics.h"
#include "BannedRiderCalls.h"
#include "FeedItemAccess.h"
#include "UsedPostIds.h"
#include "UserRecordAccess.h"

#include "localserver/LocalAssistantFunctions.h"
#include "localserver/LocalChatRules.h"
#include "localserver/LocalCommentRules.h"
#include "localserver/LocalFriendFunctions.h"
#include "localserver/LocalGarageRules.h"
#include "localserver/LocalRepairFunctions.h"
#include "localserver/LocalWishFunctions.h"
#include "localserver/SocialGraphRules.h"

#include "SocialWrittenFields.h"
#include "data/records/FeedWrittenFields.h"
#include "records/ChatWrittenFields.h"
#include "records/ScooterWrittenFields.h"
#include "session/UserWrittenFields.h"

#include "backend/local/AccessTable.h"
#include "backend/local/RuledDocumentDatabase.h"
#include "text/DictionaryReaders.h"

#include <algorithm>

namespace {

using Request = AccessRequest;
using namespace accessrules;

bool anyone(const Request &)
{
    return true;
}

bool signedIn(const Request &request)
{
    return request.signedIn();
}

// The signed-in rider is the one the path names in `capture`.
AccessCheck owner(const QString &capture)
{
    return [capture](const Request &request) { return request.signedIn() && request.capture(capture) == request.callerUid(); };
}

// A query that asks only for the caller's own documents, by an equality filter on `field`; a
// document read sees the stored field.
AccessCheck ownedBy(const QString &field)
{
    return [field](const Request &request) {
        if (!request.signedIn())
            return false;
        if (!request.query)
            return request.exists && str(request.stored, field) == request.callerUid();
        for (const Query::Filter &filter : request.query->filters()) {
            if (filter.field == field && filter.op == Query::Op::Equal && filter.value == QVariant(request.callerUid()))
                return true;
        }
        return false;
    };
}

const QString lookupAskerField = QStringLiteral("requesterUid");
const QString lookupAskersField = QStringLiteral("requesterUids");
// Who asked for a research request: the server's alone (see lookupWithoutAskers).
const QSet<QString> lookupAskerFields{lookupAskerField, lookupAskersField};

// A research request is read by the riders who asked for it ("requesterUids"; older requests name
// their one asker in "requesterUid"): it tells which vehicle and error code they looked up, and
// when. Queries must ask for the caller's own, and may not otherwise filter or order by who asked: as
// every rider's uid can be read, a second condition on the askers would tell who else asked. A
// request that does not exist shows nothing.
bool readsOwnLookups(const Request &request)
{
    if (!request.signedIn())
        return false;
    const QString caller = request.callerUid();
    if (request.query) {
        const auto asksForOwn = [&caller](const Query::Filter &filter) {
            return filter.field == lookupAskersField && filter.op == Query::Op::ArrayContains
                && filter.value == QVariant(caller);
        };
        const QList<Query::Filter> &filters = request.query->filters();
        return std::any_of(filters.cbegin(), filters.cend(), asksForOwn)
            && !queryUsesFields(*request.query, lookupAskerFields, asksForOwn);
    }
    return !request.exists || str(request.stored, lookupAskerField) == caller
        || request.stored.value(lookupAskersField).toList().contains(QVariant(caller));
}

// Who asked is the server's alone: a rider who asks what others asked before (or tries common codes
// for a model) would otherwise collect the accounts with that fault, also after the research ended.
QVariantMap lookupWithoutAskers(const Request &request)
{
    QVariantMap shown = request.stored;
    for (const QString &field : lookupAskerFields)
        shown.remove(field);
    return shown;
}

// "blockedUsers/<me>_<other>" belongs to <me>; the follow graph's rules check its fields.
bool ownBlockRecord(const Request &request)
{
    return request.signedIn() && request.capture(QStringLiteral("blockId")).startsWith(request.callerUid() + u'_');
}

bool readsOwnBlocks(const Request &request)
{
    return request.query ? ownedBy(QStringLiteral("currentUserId"))(request) : ownBlockRecord(request);
}

bool newDocument(const Request &request)
{
    return request.signedIn() && !request.exists;
}

bool storedDocument(const Request &request)
{
    return request.signedIn() && request.exists;
}

// A post's picture is written by the post's author; it is removed with its post, so once the post
// is gone anybody signed in may remove what is left.
bool writesOwnPostPicture(const Request &request)
{
    return isAuthor(request);
}

bool removesPostPicture(const Request &request)
{
    return request.signedIn() && (!request.exists || authorOrAdmin(request));
}

// A banned account is signed out by the app; a client that keeps its token still writes nothing,
// in any collection or file path: not new content, not changes, and no removal of what moderators
// may still have to see.
QList<AccessRow> withoutBannedWriters(QList<AccessRow> rows)
{
    for (AccessRow &row : rows) {
        for (AccessCheck *check : {&row.create, &row.update, &row.remove}) {
            if (*check)
                *check = [allowed = *check](const Request &request) { return !isBanned(request) && allowed(request); };
        }
    }
    return rows;
}

// The record that riders write at each document row's path, with its fields' kinds and bounds, as
// stated beside the record type that reads it.
const WrittenFields *writtenRecordAt(const QString &pattern)
{
    static const QHash<QString, const WrittenFields *> records{
        {QStringLiteral("users/{uid}"), &userWrittenFields()},
        {QStringLiteral("users/{uid}/followers/{other}"), &followEdgeWrittenFields()},
        {QStringLiteral("users/{uid}/following/{other}"), &followEdgeWrittenFields()},
        {QStringLiteral("users/{uid}/garage/{vehicleId}"), &scooterWrittenFields()},
        {QStringLiteral("blockedUsers/{blockId}"), &blockRecordWrittenFields()},
        {QStringLiteral("shorts/{shortId}"), &shortVideoWrittenFields()},
        {QStringLiteral("posts/{postId}"), &postWrittenFields()},
        {QStringLiteral("shorts/{shortId}/comments/{commentId}"), &commentWrittenFields()},
        {QStringLiteral("posts/{postId}/comments/{commentId}"), &commentWrittenFields()},
        {QStringLiteral("conversations/{conversationId}"), &conversationWrittenFields()},
        {QStringLiteral("conversations/{conversationId}/messages/{messageId}"), &messageWrittenFields()},
        {QStringLiteral("groups/{groupId}"), &groupWrittenFields()},
        {QStringLiteral("groups/{groupId}/messages/{messageId}"), &messageWrittenFields()},
    };
    return records.value(pattern);
}

// What a write gives its record: every field of a new one; of a stored one, the fields whose value
// it changes (a value written back as stored stays as it is, whatever an older build stored).
QVariantMap writtenChanges(const Request &request)
{
    if (request.operation == Request::Operation::Create)
        return request.data;
    QVariantMap changes;
    for (auto it = request.data.cbegin(); it != request.data.cend(); ++it) {
        if (request.changedFields.contains(it.key().section(u'.', 0, 0)))
            changes.insert(it.key(), it.value());
    }
    return changes;
}

// Every record riders write holds its fields' kinds within their bounds and no key it does not name,
// and no more than the store keeps of one record. A row that lets riders write but names no record
// refuses every write: a record added later is not left unchecked.
QList<AccessRow> withWrittenFields(QList<AccessRow> rows)
{
    for (AccessRow &row : rows) {
        const WrittenFields *record = writtenRecordAt(row.pattern);
        for (AccessCheck *check : {&row.create, &row.update}) {
            if (*check)
                *check = [allowed = *check, record](const Request &request) {
                    return record && !record->refusal(writtenChanges(request), request.stored) && allowed(request);
                };
        }
    }
    return rows;
}

QList<AccessRow> documentRows(const Settings &settings, const FileStorage &files, const Clock &clock)
{
    const AccessCheck uidOwner = owner(QStringLiteral("uid"));
    return {
        // Rider records: made and removed by the account functions.
        {QStringLiteral("users/{uid}"), readsUserRecords, {}, userUpdate(settings, files), {}, {}, userRecordView(files),
         {}, userRecordViewFields()},
        // Follow edges: the follow graph's rules check the batch and the lists' visibility.
        {QStringLiteral("users/{uid}/followers/{other}"), signedIn, signedIn, {}, signedIn, {}, {}},
        {QStringLiteral("users/{uid}/following/{other}"), signedIn, signedIn, {}, signedIn, {}, {}},
        // A vehicle's "photoUrl" opens its owner-only picture: the garage is its owner's alone.
        {QStringLiteral("users/{uid}/garage/{vehicleId}"), uidOwner, uidOwner, uidOwner, uidOwner, {}, {}},
        {QStringLiteral("blockedUsers/{blockId}"), readsOwnBlocks, ownBlockRecord, ownBlockRecord, ownBlockRecord, {}, {}},
        // Short videos are published by the upload functions. Readers see the author's picture as
        // the author's record ("authorUid") holds it.
        {QStringLiteral("shorts/{shortId}"), signedIn, {}, feedItemUpdate(false, files), authorOrAdmin, {},
         feedItemView(false, files), QStringLiteral("authorUid"), feedItemViewFields(false)},
        {QStringLiteral("posts/{postId}"), signedIn, newPostOfCaller(clock, files), feedItemUpdate(true, files),
         authorOrAdmin, {}, feedItemView(true, files), QStringLiteral("authorUid"), feedItemViewFields(true)},
        // Comments: their own rules check author, fields and who removes them; readers see the
        // author's picture as the author's record holds it.
        {QStringLiteral("shorts/{shortId}/comments/{commentId}"), signedIn, newDocument, {}, storedDocument, {},
         withRecordPicture, QStringLiteral("authorUid"), recordPictureFields()},
        {QStringLiteral("posts/{postId}/comments/{commentId}"), signedIn, newDocument, {}, storedDocument, {},
         withRecordPicture, QStringLiteral("authorUid"), recordPictureFields()},
        {QStringLiteral("shortUploadReservations/{shortId}"), ownedBy(QStringLiteral("ownerUid")), {}, {}, {}, {}, {}},
        {QStringLiteral("contentReports/{reportId}"), ownedBy(QStringLiteral("reporterUid")), {}, {}, {}, {}, {}},
        // Chats: the chat rules decide who reads and writes each conversation, group and message.
        {QStringLiteral("conversations/{conversationId}"), signedIn, signedIn, signedIn, signedIn, {}, {}},
        {QStringLiteral("conversations/{conversationId}/messages/{messageId}"), signedIn, signedIn, signedIn, signedIn, {}, {}},
        {QStringLiteral("groups/{groupId}"), signedIn, signedIn, signedIn, signedIn, {}, {}},
        {QStringLiteral("groups/{groupId}/messages/{messageId}"), signedIn, signedIn, signedIn, signedIn, {}, {}},
        {QStringLiteral("appConfig/{platform}"), anyone, {}, {}, {}, {}, {}},
        {QStringLiteral("scooterModels/{modelId}"), anyone, {}, {}, {}, {}, {}},
        {QStringLiteral("repairEntries/{entryId}"), anyone, {}, {}, {}, {}, {}},
        // Who asked is left out for every reader, and asked by only in the own look-ups' filter, which
        // the read check judges.
        {QStringLiteral("repairLookupRequests/{lookupKey}"), readsOwnLookups, {}, {}, {}, {}, lookupWithoutAskers},
    };
}

QList<AccessRow> fileRows()
{
    const AccessCheck uidOwner = owner(QStringLiteral("uid"));
    return {
        {QStringLiteral("users/{uid}/avatar.jpg"), signedIn, uidOwner, {}, uidOwner, {}, {}},
        {QStringLiteral("users/{uid}/banner.jpg"), signedIn, uidOwner, {}, uidOwner, {}, {}},
        {QStringLiteral("posts/{postId}/image.jpg"), signedIn, writesOwnPostPicture, {}, removesPostPicture,
         QStringLiteral("posts/{postId}"), {}},
        {QStringLiteral("garageImages/{uid}/{file}"), uidOwner, uidOwner, {}, uidOwner, {}, {}},
        // Pictures the server publishes to every rider: stories, own stickers, community badges.
        {QStringLiteral("stories/{uid}/{file}"), signedIn, {}, {}, {}, {}, {}},
        {QStringLiteral("commentStickers/{uid}/{file}"), signedIn, {}, {}, {}, {}, {}},
        {QStringLiteral("profileBadges/{file}"), signedIn, {}, {}, {}, {}, {}},
    };
}

} // namespace

void registerLocalAccessRules(RuledDocumentDatabase &database, RuledFileStorage &files, LocalFunctions &functions,
                              DocumentDatabase &store, const Auth &auth, const Settings &settings, const Clock &clock)
{
    auto table = std::make_shared<AccessTable>(store, auth, QStringLiteral("users"),
                                               withoutBannedWriters(withWrittenFields(documentRows(settings, files, clock))),
                                               withoutBannedWriters(fileRows()));
    table->install(database, files);
    refuseBannedRiderCalls(functions, store);
    registerUsedPostIdRule(database, store, files);
    registerSocialGraphRules(database, store);
    registerLocalCommentRules(database, store, clock);
    registerLocalChatRules(database, store, clock);
    registerLocalFriendRules(database);
    registerLocalGarageRules(database);
    registerLocalRepairRules(database);
    registerLocalAssistantRules(database);
    registerLocalWishRules(database);
}
