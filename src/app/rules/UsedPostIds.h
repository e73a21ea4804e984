#pragma once

class DocumentDatabase;
class FileStorage;
class RuledDocumentDatabase;

// A new post takes an id that nothing of an earlier post still names: no picture under its path,
// no comments under it, no report about it. A removed post's id carries those along, so a rider who
// wrote a post under it would take over the earlier author's picture, the comments readers left
// there, and the reports (a moderator deciding an old report would remove the new post; its
// reporter would find it collapsed). The composer gives every post a new random id, so this refuses
// only a client that picks another rider's.
void registerUsedPostIdRule(RuledDocumentDatabase &database, DocumentDatabase &store, const FileStorage &files);
