#include "LocalAccessRules.h"

#include "localserver/LocalAssistantFunctions.h"
#include "localserver/LocalChatRules.h"
#include "localserver/LocalCommentRules.h"
#include "localserver/LocalFriendFunctions.h"
#include "localserver/LocalGarageRules.h"
#include "localserver/LocalRepairFunctions.h"
#include "localserver/LocalWishFunctions.h"
#include "localserver/SocialGraphRules.h"
#include "session/AuthRepository.h"
#include "session/User.h"

#include "backend/FieldValue.h"
#include "backend/local/AccessTable.h"
#include "backend/local/RuledDocumentDatabase.h"
#include "device/Settings.h"
#include "text/DictionaryReaders.h"

namespace {

using Request = AccessRequest;

const QString authorUid = QStringLiteral("authorUid");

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

bool isAdmin(const Request &request)
{
    return request.signedIn() && User::fromDocument(request.callerUid(), request.callerRecord).role == UserRole::admin;
}

bool isAuthor(const Request &request)
{
    return request.signedIn() && request.exists && str(request.stored, authorUid) == request.callerUid();
}

bool authorOrAdmin(const Request &request)
{
    return isAuthor(request) || isAdmin(request);
}

bool changesOnly(const Request &request, const QSet<QString> &fields)
{
    return QSet<QString>(request.changedFields).subtract(fields).isEmpty();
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

std::optional<qint64> incrementOf(const QVariant &value)
{
    const FieldValue *change = FieldValue::from(value);
    if (!change || change->kind != FieldValue::Kind::Increment || change->operand.typeId() != QMetaType::LongLong)
        return std::nullopt;
    return change->operand.toLongLong();
}

// "commentCount" moves by one, up with a new comment of this item in the same batch, down with
// the removal of one; the comment's own rules check the comment.
bool countsCommentOfBatch(const Request &request)
{
    if (!request.changedFields.contains(QStringLiteral("commentCount")))
        return true;
    const std::optional<qint64> step = incrementOf(request.data.value(QStringLiteral("commentCount")));
    if (!step || (*step != 1 && *step != -1))
        return false;
    const QString comments = request.path + QStringLiteral("/comments/");
    for (const WriteBatch::Write &write : request.batch) {
        if (!write.path.toString().startsWith(comments))
            continue;
        using Kind = WriteBatch::Write::Kind;
        const bool removes = write.kind == Kind::Delete || write.kind == Kind::DeleteExisting;
        if ((*step == -1) == removes)
            return true;
    }
    return false;
}

// A feed item's fields that its author, the administrator or any reader may change:
// the author's avatar copy and the picture of an own post, the verified tick's copy (the
// administrator's fan-out), a view counted once, a comment counted with it.
AccessCheck feedItemUpdate(bool isPost)
{
    return [isPost](const Request &request) {
        if (!request.signedIn() || !request.exists)
            return false;
        QSet<QString> allowed{QStringLiteral("commentCount")};
        if (isAuthor(request)) {
            allowed.insert(QStringLiteral("authorAvatarUrl"));
            if (isPost)
                allowed.insert(QStringLiteral("imageUrl"));
        }
        if (isAdmin(request))
            allowed.insert(QStringLiteral("authorIsVerified"));
        if (!isPost && incrementOf(request.data.value(QStringLiteral("viewCount"))) == 1)
            allowed.insert(QStringLiteral("viewCount"));
        return changesOnly(request, allowed) && countsCommentOfBatch(request);
    };
}

// A new post names its writer as author with the writer's own stored name, picture and tick, and
// starts without likes, comments or a moderator's marks; a banned rider posts nothing.
bool newPostOfCaller(const Request &request)
{
    if (!request.signedIn())
        return false;
    const User caller = User::fromDocument(request.callerUid(), request.callerRecord);
    const QVariantMap &data = request.data;
    const QVariant avatar = data.value(QStringLiteral("authorAvatarUrl"));
    const bool avatarMatches = caller.avatarUrl ? str(data, QStringLiteral("authorAvatarUrl")) == caller.avatarUrl
                                                : (avatar.isNull() || avatar.typeId() == QMetaType::Nullptr);
    const auto isZero = [&data](const char *key) {
        const QVariant value = data.value(QLatin1String(key));
        return !value.isValid() || ((value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int) && value.toLongLong() == 0);
    };
    const auto isUnset = [&data](const char *key) {
        const QVariant value = data.value(QLatin1String(key));
        return !value.isValid() || value == QVariant(false);
    };
    return !caller.isBanned && str(data, authorUid) == caller.uid
        && str(data, QStringLiteral("authorUsername")) == caller.username && avatarMatches
        && data.value(QStringLiteral("authorIsVerified"), false) == QVariant(caller.isVerified) && isZero("likeCount")
        && isZero("commentCount") && data.value(QStringLiteral("likedUids"), QVariantList()).toList().isEmpty()
        && isUnset("isHiddenByModerator") && isUnset("isSpotlight");
}

const QSet<QString> ownProfileFields{QStringLiteral("bio"),
                                     QStringLiteral("avatarUrl"),
                                     QStringLiteral("bannerUrl"),
                                     QStringLiteral("vehicleCategories"),
                                     QStringLiteral("followListVisibility"),
                                     QStringLiteral("chatRequestsPrivacy")};
// Moved only by follow batches, whose arithmetic the follow graph's rules check.
const QSet<QString> followCounters{QStringLiteral("followerCount"), QStringLiteral("followingCount")};
const QSet<QString> adminFields{QStringLiteral("isVerified"), QStringLiteral("isBanned")};

// The session raises an administrator address's record to "ADMIN" and sets any other "ADMIN" back to
// "MEMBER"; nothing else moves a role but the server functions.
bool roleChangeAllowed(const Request &request, const Settings &settings)
{
    const QString email = request.caller->email.toLower();
    const QStringList admins = settings.textList(AuthRepository::adminEmailsSettingKey).value_or(QStringList());
    bool adminAddress = false;
    for (const QString &address : admins)
        adminAddress = adminAddress || (!email.isEmpty() && address.trimmed().toLower() == email);
    const std::optional<QString> role = str(request.data, QStringLiteral("role"));
    if (role == QStringLiteral("ADMIN"))
        return adminAddress && request.caller->emailVerified;
    if (role == QStringLiteral("MEMBER"))
        return !adminAddress && str(request.stored, QStringLiteral("role")) == QStringLiteral("ADMIN");
    return false;
}

AccessCheck userUpdate(const Settings *settings)
{
    return [settings](const Request &request) {
        if (!request.signedIn() || !request.exists)
            return false;
        QSet<QString> allowed = followCounters;
        const bool own = request.capture(QStringLiteral("uid")) == request.callerUid();
        if (own)
            allowed.unite(ownProfileFields);
        if (isAdmin(request))
            allowed.unite(adminFields);
        // Nobody bans themself: the administrator would lock the only holder of the console out.
        if (own)
            allowed.remove(QStringLiteral("isBanned"));
        if (own && request.changedFields.contains(QStringLiteral("role")) && roleChangeAllowed(request, *settings))
            allowed.insert(QStringLiteral("role"));
        return changesOnly(request, allowed);
    };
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

QList<AccessRow> documentRows(const Settings &settings)
{
    const AccessCheck uidOwner = owner(QStringLiteral("uid"));
    return {
        // Rider records: made and removed by the account functions.
        {QStringLiteral("users/{uid}"), signedIn, {}, userUpdate(&settings), {}, {}},
        // Follow edges: the follow graph's rules check the batch and the lists' visibility.
        {QStringLiteral("users/{uid}/followers/{other}"), signedIn, signedIn, {}, signedIn, {}},
        {QStringLiteral("users/{uid}/following/{other}"), signedIn, signedIn, {}, signedIn, {}},
        {QStringLiteral("users/{uid}/garage/{vehicleId}"), signedIn, uidOwner, uidOwner, uidOwner, {}},
        {QStringLiteral("blockedUsers/{blockId}"), readsOwnBlocks, ownBlockRecord, ownBlockRecord, ownBlockRecord, {}},
        // Short videos are published by the upload functions.
        {QStringLiteral("shorts/{shortId}"), signedIn, {}, feedItemUpdate(false), authorOrAdmin, {}},
        {QStringLiteral("posts/{postId}"), signedIn, newPostOfCaller, feedItemUpdate(true), authorOrAdmin, {}},
        // Comments: their own rules check author, fields and who removes them.
        {QStringLiteral("shorts/{shortId}/comments/{commentId}"), signedIn, newDocument, {}, storedDocument, {}},
        {QStringLiteral("posts/{postId}/comments/{commentId}"), signedIn, newDocument, {}, storedDocument, {}},
        {QStringLiteral("shortUploadReservations/{shortId}"), ownedBy(QStringLiteral("ownerUid")), {}, {}, {}, {}},
        {QStringLiteral("contentReports/{reportId}"), ownedBy(QStringLiteral("reporterUid")), {}, {}, {}, {}},
        // Chats: the chat rules decide who reads and writes each conversation, group and message.
        {QStringLiteral("conversations/{conversationId}"), signedIn, signedIn, signedIn, signedIn, {}},
        {QStringLiteral("conversations/{conversationId}/messages/{messageId}"), signedIn, signedIn, signedIn, signedIn, {}},
        {QStringLiteral("groups/{groupId}"), signedIn, signedIn, signedIn, signedIn, {}},
        {QStringLiteral("groups/{groupId}/messages/{messageId}"), signedIn, signedIn, signedIn, signedIn, {}},
        {QStringLiteral("appConfig/{platform}"), anyone, {}, {}, {}, {}},
        {QStringLiteral("scooterModels/{modelId}"), anyone, {}, {}, {}, {}},
        {QStringLiteral("repairEntries/{entryId}"), anyone, {}, {}, {}, {}},
        {QStringLiteral("repairLookupRequests/{lookupKey}"), signedIn, {}, {}, {}, {}},
    };
}

QList<AccessRow> fileRows()
{
    const AccessCheck uidOwner = owner(QStringLiteral("uid"));
    return {
        {QStringLiteral("users/{uid}/avatar.jpg"), signedIn, uidOwner, {}, uidOwner, {}},
        {QStringLiteral("users/{uid}/banner.jpg"), signedIn, uidOwner, {}, uidOwner, {}},
        {QStringLiteral("posts/{postId}/image.jpg"), signedIn, writesOwnPostPicture, {}, removesPostPicture,
         QStringLiteral("posts/{postId}")},
        {QStringLiteral("garageImages/{uid}/{file}"), uidOwner, uidOwner, {}, uidOwner, {}},
    };
}

} // namespace

void registerLocalAccessRules(RuledDocumentDatabase &database, RuledFileStorage &files, DocumentDatabase &store,
                              const Auth &auth, const Settings &settings)
{
    auto table = std::make_shared<AccessTable>(store, auth, QStringLiteral("users"), documentRows(settings), fileRows());
    table->install(database, files);
    registerSocialGraphRules(database, store);
    registerLocalCommentRules(database, store);
    registerLocalChatRules(database, store);
    registerLocalFriendRules(database);
    registerLocalGarageRules(database);
    registerLocalRepairRules(database);
    registerLocalAssistantRules(database);
    registerLocalWishRules(database);
}
