#pragma once

class AccountErasure;
class DocumentDatabase;
class FileStorage;

// A deleted rider's comments leave every post and short video, each item's "commentCount" going
// down with them as a deletion by its author does; the rider's own stickers go with their pictures.
// Replies others wrote to those comments stay: they are the others' words. The clients must outlive
// the step.
void registerLocalCommentErasure(AccountErasure &erasure, DocumentDatabase &database, FileStorage &files);
