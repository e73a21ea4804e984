#pragma once

#include "LocalAssistantLimits.h"

class Clock;
class DocumentDatabase;
class LocalFunctions;
class RuledDocumentDatabase;

// Registers the assistant functions of the embedded backend. It has no language model: it answers
// by retrieving the best-matching entries of the repair knowledge base ("repairEntries", see
// LocalRepairRetrieval.h) for the rider's active vehicle of the garage ("users/{uid}/garage") and
// phrasing them; it generates nothing. Every function needs a signed-in caller.
//   "aiStatus"       the caller's limits: "available" (true), "chatTokenLimit", "messageMaxChars",
//                    "messagesLeftToday", "imagesLeft", "maxImagesPerMessage", and under "wish" the
//                    weekly suggestion's state (LocalWishStatus.h)
//   "aiChatSend", "aiChatContinue", "aiChatGet", "aiChatList", "aiChatDelete"
//                    the caller's chats (LocalAssistantChats.h), with `limits` enforced here
//   "aiProblemHint"  a short assessment of a described problem: the best entry for the description,
//                    preferring the caller's vehicle, or general advice when none matches; a
//                    description under 8 characters is refused with reason "TOO_SHORT"
// The database and the clock must outlive the handlers.
void registerLocalAssistantFunctions(LocalFunctions &functions, DocumentDatabase &database, Clock &clock,
                                     LocalAssistantLimits limits = {});

// The chats and the usage counts are the server's: riders may neither read nor write "aiChats" and
// "aiUsage" directly.
void registerLocalAssistantRules(RuledDocumentDatabase &rules);
