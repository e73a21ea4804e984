#pragma once

#include "backend/DocumentDatabase.h"
#include "backend/local/RuledDocumentDatabase.h"

#include <QString>

// The embedded backend's access rules for the follow and block graph, as the hosted database applies
// them to its app clients (server functions work on the database behind them, unchecked). `store` is
// that database; `caller` is the signed-in rider's uid, empty when nobody is signed in. A refusal is
// PermissionDenied of the database's error domain, and nothing of the batch is written.

// The writes of one batch:
// - an edge "users/<a>/following/<b>" or "users/<b>/followers/<a>" is written by <a> alone, only
//   created (when absent) or deleted (when present), always with its mirror in the same batch, and
//   created only when <b> has not blocked <a>;
// - "followerCount" and "followingCount" of a "users" document change only by increments of one that
//   add up, over the whole batch, to the edges it creates less those it deletes for that rider; a write
//   that sets them otherwise (a value, another sentinel, a dotted path into them) is refused, unless
//   it creates the document with 0 or leaves them as stored;
// - "blockedUsers/<me>_<other>" is written and deleted by <me> alone, holding exactly
//   "currentUserId" <me>, "blockedUserId" <other> and "createdAtEpochMillis".
QCoro::Task<> checkSocialGraphWrites(DocumentDatabase &store, QList<WriteBatch::Write> writes, QString caller);

// Another rider's "followers" and "following" lists are read (queried, listened to, or entry by entry)
// as the owner's "followListVisibility" allows: "EVERYONE", "FOLLOWERS" (the owner's followers) or, for
// "PRIVATE" and any value the app does not offer, the owner alone. An entry naming the caller is
// always theirs to read.
QCoro::Task<> checkFollowListRead(DocumentDatabase &store, RuledDocumentDatabase::Read read, QString caller);

// Both, on the clients' database; and a block record made or removed shows its two riders' listeners
// their reads again, through every rule whose answer rests on a block.
void registerSocialGraphRules(RuledDocumentDatabase &rules, DocumentDatabase &store);
