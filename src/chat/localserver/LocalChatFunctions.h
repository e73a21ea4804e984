#pragma once

class Clock;
class DocumentDatabase;
class LocalFunctions;

// The chat's server functions on the embedded backend:
// - "createChatGroup" {"name", "invited"}: a group founded by the caller, with the invited riders
//   (existing riders other than the caller, each once, 1 to 19; a name of 1 to 60 characters after
//   trimming) and every rider's profile snapshot; answers {"id"}.
// - "deleteOwnMessage" {"conversationId" or "groupId", "messageId"}: removes a message its caller
//   wrote, from a chat the caller takes part in; when it was the newest, the chat's last-message
//   fields name the newest message left.
void registerLocalChatFunctions(LocalFunctions &functions, DocumentDatabase &database, Clock &clock);
