#pragma once

class Clock;
class DocumentDatabase;
class RuledDocumentDatabase;

// The embedded backend's access rules for chats, as the hosted backend applies them to app clients
// (server functions work on the database behind them, unchecked). A refusal is PermissionDenied.
//
// Conversations ("conversations/<a>_<b>", the two uids sorted): only <a> and <b> read or write them
// and their messages; the conversation is created once, "pending", by the rider who writes first,
// naming the other as "requestedTo", showing both riders in "participantInfo" exactly as their
// records do (name, picture and tick, nothing else) and marked read by its writer alone, and only
// when the other's "chatRequestsPrivacy" allows it ("EVERYONE", "FOLLOWERS": riders who follow them,
// "NOBODY"; anything else counts as "NOBODY") and the other has not blocked the writer (nor, for a
// message with a "location", the writer the other); only
// "requestedTo" sets the status, to "accepted" or "declined"; a rider moves only their own read
// mark; messages are only added, by their sender, dated near `clock` (the backend's), while the chat
// is accepted (the first, "request", only in the batch that creates the conversation, and as the
// same choice allows); the last-message fields show a message the writer adds in the same batch
// (sender, time and preview); nobody deletes one; nothing is added once the other rider's record is
// gone (the account was deleted).
//
// Groups ("groups/<id>"): created and deleted by the server only; the rider's own changes are
// joining (from "invited"), declining and leaving, the own read mark, and, for members only, the
// last-message fields of the message the rider adds in the same batch; members read the messages
// and add their own, dated now; a chat's "updatedAtEpochMillis" is dated now as well;
// members and invited riders read the group; queries list only the caller's own conversations and
// groups. Positions in chats between riders with a block between them are withheld
// (WithheldPositions.h).
void registerLocalChatRules(RuledDocumentDatabase &rules, DocumentDatabase &database, const Clock &clock);
