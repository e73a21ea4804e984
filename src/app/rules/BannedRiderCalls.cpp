/*
 * Checks each listed call against the caller's stored record through one call rule: a banned
 * record makes the rule throw, and any other outcome ends it without a refusal.
 */
#include "BannedRiderCalls.h"

#include "session/User.h"

#include "backend/DocumentDatabase.h"
#include "backend/local/FunctionRefusal.h"
#include "backend/local/LocalFunctions.h"

const QStringList &callsRefusedWhileBanned()
{
    // Names match whole and case-sensitively, so a function renamed elsewhere escapes the ban
    // until its entry here changes too.
    static const QStringList calls{
        // Comments and stickers.
        QStringLiteral("sendCommentSticker"), QStringLiteral("createCommentSticker"), QStringLiteral("deleteComment"),
        // Likes, short videos and stories.
        QStringLiteral("setFeedLike"), QStringLiteral("reserveShortUpload"), QStringLiteral("prepareBunnyShortUpload"),
        QStringLiteral("finalizeShortUpload"), QStringLiteral("publishStory"), QStringLiteral("deleteStory"),
        // Reports and hazards.
        QStringLiteral("submitContentReport"), QStringLiteral("submitHazardReport"), QStringLiteral("deleteHazardReport"),
        // Chats, friends and the shared position.
        QStringLiteral("createChatGroup"), QStringLiteral("deleteOwnMessage"), QStringLiteral("sendFriendRequest"),
        QStringLiteral("respondFriendRequest"), QStringLiteral("removeFriend"), QStringLiteral("shareFriendLocation"),
        // The assistant, suggestions and repair research.
        QStringLiteral("aiChatSend"), QStringLiteral("aiChatContinue"), QStringLiteral("aiProblemHint"),
        QStringLiteral("aiWishSubmit"), QStringLiteral("getRepairLookup"), QStringLiteral("trackRepairLookup"),
        // The names other riders see.
        QStringLiteral("updateUsername"), QStringLiteral("updateDisplayName")};
    return calls;
}

namespace {

// Takes its arguments by value: the coroutine may suspend at the read, and references could dangle
// by the time it resumes.
QCoro::Task<> refuseIfBanned(DocumentDatabase *store, QString name, CallContext context)
{
    // The uid becomes a path segment below, so an empty or malformed one stops here, unrefused.
    // Unlisted names stop here too, without a database read.
    if (context.uid.isEmpty() || !isValidPathId(context.uid) || !callsRefusedWhileBanned().contains(name))
        co_return;
    // No result is kept between calls, so a later ban or its lifting needs no reset here.
    const DocumentSnapshot record = co_await store->getDocument(DocumentPath(QStringLiteral("users"), context.uid));
    if (User::fromDocument(context.uid, record.data).isBanned)
        throw refuse(BackendCode::PermissionDenied, QStringLiteral("Dieses Konto wurde gesperrt."));
}

} // namespace

void refuseBannedRiderCalls(LocalFunctions &functions, DocumentDatabase &store)
{
    // Captures a pointer, so `store` must outlive the rule.
    functions.addCallRule([store = &store](QString name, CallContext context) {
        return refuseIfBanned(store, std::move(name), std::move(context));
    });
}
