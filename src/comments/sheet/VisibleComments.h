#pragma once

#include "data/records/Comment.h"
#include "session/User.h"

#include <QList>
#include <QSet>
#include <QString>

// The comments a rider sees under an item, in display order. A comment stays when its author is not
// blocked and it is not hidden by a moderator, or is the rider's own, or the rider is the
// administrator (a moderator sees no more than anyone). Each top-level entry is followed by its
// replies, oldest first (equal times keep their stored order). A reply whose parent is not kept is a
// top-level entry at its own place; a comment that answers a reply is not listed at all.
QList<Comment> visibleComments(const QList<Comment> &comments, const QSet<QString> &blockedUids,
                               const QString &riderUid, UserRole riderRole);
