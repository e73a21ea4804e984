#pragma once

#include "backend/local/AccessTable.h"

class Clock;
class FileStorage;

// Who creates and changes posts and shorts through the app's clients.
namespace accessrules {

// A new post holds only what the composer writes: its writer as author with the writer's own stored
// name, picture and tick, the category, kind, text and picture address (none, or the address `files`
// gives for the post's own picture), counters at zero, no moderator's or spotlight marks, and a
// creation time near `clock`'s.
AccessCheck newPostOfCaller(const Clock &clock, const FileStorage &files);

// The fields of a stored post (`isPost`) or short that its author, the administrator or any reader
// may change. The author's picture is the one the author's record holds, a post's picture the post's
// own file in `files` or none. Counters move in steps of one and are judged over the whole batch:
// "commentCount" moves by exactly the comments the same batch adds to or removes from the item,
// "viewCount" by one view per batch.
AccessCheck feedItemUpdate(bool isPost, const FileStorage &files);

// A document with an author (a comment) as every reader is given it: the author's picture as the
// author's record (the row's named record) holds it now.
QVariantMap withRecordPicture(const AccessRequest &request);
// What withRecordPicture shows otherwise than stored.
QSet<QString> recordPictureFields();

// A post (`isPost`) or short as every reader is given it: the author's picture as the author's record
// (the row's named record) holds it now, and a post's picture only when it is the post's own file in
// `files`, so that what was stored before the writes were held to that reaches no image cache.
AccessView feedItemView(bool isPost, const FileStorage &files);
// What feedItemView may show otherwise than stored, or leave out.
QSet<QString> feedItemViewFields(bool isPost);

} // namespace accessrules
