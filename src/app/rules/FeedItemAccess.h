#pragma once

#include "backend/local/AccessTable.h"

class Clock;

// Who creates and changes posts and shorts through the app's clients.
namespace accessrules {

// A new post holds only what the composer writes: its writer as author with the writer's own stored
// name, picture and tick, the category, kind, text and picture address, counters at zero, no
// moderator's or spotlight marks, and a creation time near `clock`'s.
AccessCheck newPostOfCaller(const Clock &clock);

// The fields of a stored post (`isPost`) or short that its author, the administrator or any reader
// may change. Counters move in steps of one and are judged over the whole batch: "commentCount" moves
// by exactly the comments the same batch adds to or removes from the item, "viewCount" by one view
// per batch.
AccessCheck feedItemUpdate(bool isPost);

} // namespace accessrules
