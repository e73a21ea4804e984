#pragma once

#include "backend/database/DocumentPath.h"

#include <QString>

#include <qcorotask.h>

class DocumentDatabase;

// Whether the author of the post or short at `item` blocked `rider`. A blocked rider writes nothing
// under the blocker's items, neither comment nor reply nor sticker, and adds no like: the blocker's
// sheet hides the blocked rider's comments, so the blocker could neither read nor report what is
// said under their own post. A block is its maker's: the blocker still writes under the blocked
// rider's items, as they still may write to them in a chat. False when the item or its author is
// missing. `database` is the one underneath the rules.
QCoro::Task<bool> itemAuthorBlocked(DocumentDatabase &database, DocumentPath item, QString rider);

// Whether a rider whom a reply answers blocked `rider`, for the same reason, under anybody's item:
// the author of the thread's first comment `threadId` in `comments` (every reply of a thread sits
// under it), and every rider who wrote in that thread under `answeredName`, the name the reply says
// it answers (a comment keeps the name its author had when writing it, so the name alone would miss
// a rider who renamed since). Names are compared by their lower-case form, by which usernames are
// unique: "ANA" answers the rider "ana".
QCoro::Task<bool> answeredRiderBlocked(DocumentDatabase &database, CollectionPath comments, QString threadId,
                                       QString answeredName, QString rider);
