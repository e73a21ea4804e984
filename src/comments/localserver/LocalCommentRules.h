#pragma once

class Clock;
class DocumentDatabase;
class RuledDocumentDatabase;

// The checks of clients' writes to comment documents ("{shorts|posts}/{id}/comments/{commentId}"),
// as the hosted backend's rules make them: a rider writes only a new comment of their own whose
// author fields are those of their own user record (never what the client claims), dated near
// `clock` (the backend's), holding the comment record's fields only, each of its kind, and nothing
// only the server sets (sticker, moderation, edit time, heart); nobody whom the item's author
// blocked comments under it, nor replies in a thread to a rider who blocked them
// (ItemAuthorBlocks.h); a comment is deleted only by its author or the administrator; other changes
// are the administrator's. `database` is the one underneath the rules, for reading the records the
// checks compare with.
void registerLocalCommentRules(RuledDocumentDatabase &rules, DocumentDatabase &database, const Clock &clock);
