#pragma once

#include "LocalAssistantLimits.h"

#include <QVariant>
#include <QVariantMap>
#include <qcorotask.h>

class Clock;
class DocumentDatabase;
struct CallContext;

// The embedded backend's assistant chats. Chats live in "aiChats/{id}" ("ownerUid", "title",
// "closed", "tokens", "tokenLimit", "messages" with "role" and "text", "createdAtEpochMillis",
// "updatedAtEpochMillis"); riders reach them only through these functions, and only their own: a
// chat of another rider answers as a missing one (NotFound). Every function needs a signed-in caller.
struct LocalAssistantServer
{
    DocumentDatabase *database = nullptr;
    Clock *clock = nullptr;
    LocalAssistantLimits limits;
};

// "aiChatSend": "text" (trimmed; empty is refused with reason "TOO_SHORT", longer than the message
// limit with "TOO_LONG"), "images" (base64 JPEG texts, at most the per-message limit, each within the
// byte limit) and an optional "chatId" (missing or empty starts a chat). Refuses with "DAILY" or
// "IMAGES" (with "resetAt") when the rider's messages or images are used up, with "CHAT_FULL" when
// the chat is full. Answers "chatId", "reply", "tokens", "tokenLimit", "closed".
QCoro::Task<QVariant> localAssistantSend(LocalAssistantServer server, QVariantMap request, CallContext context);
// "aiChatContinue": "chatId" of the rider's chat; makes a new chat that starts with a short note on
// the old one and answers its "chatId".
QCoro::Task<QVariant> localAssistantContinue(LocalAssistantServer server, QVariantMap request, CallContext context);
// "aiChatGet": "chatId"; answers "id", "closed", "tokens", "tokenLimit", "messages".
QCoro::Task<QVariant> localAssistantGet(LocalAssistantServer server, QVariantMap request, CallContext context);
// "aiChatList": the rider's chats, most recently used first, as "chats" with "id", "title", "closed".
QCoro::Task<QVariant> localAssistantList(LocalAssistantServer server, QVariantMap request, CallContext context);
// "aiChatDelete": "chatId"; deletes the rider's chat.
QCoro::Task<QVariant> localAssistantDelete(LocalAssistantServer server, QVariantMap request, CallContext context);

// What a text costs of a chat's tokens: a quarter of its characters, at least 1.
qint64 localAssistantTokens(const QString &text);
