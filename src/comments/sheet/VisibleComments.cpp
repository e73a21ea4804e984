/*
 * Filters the comments by what the rider may see, then arranges the survivors as top-level entries
 * with their replies beneath. Both steps work on the kept list, so a removed parent no longer
 * holds its replies. Each entry scans that whole list for replies, so the work grows with the
 * square of its length.
 */
#include "VisibleComments.h"

#include <algorithm>

QList<Comment> visibleComments(const QList<Comment> &comments, const QSet<QString> &blockedUids,
                               const QString &riderUid, UserRole riderRole)
{
    QList<Comment> kept;
    for (const Comment &comment : comments) {
        if (blockedUids.contains(comment.authorUid))
            continue;
        if (comment.isHiddenByModerator && comment.authorUid != riderUid && riderRole != UserRole::admin)
            continue;
        kept.append(comment);
    }
    // Collected in a pass of its own, because a reply may stand before its parent in the input.
    QSet<QString> keptIds;
    for (const Comment &comment : kept)
        keptIds.insert(comment.id);

    QList<Comment> listed;
    for (const Comment &entry : kept) {
        // With A, B answering A and C answering B, B is skipped here and added under A, while C is
        // skipped and never picked up. If A was filtered out, B becomes an entry and C follows it.
        if (entry.parentCommentId && keptIds.contains(*entry.parentCommentId))
            continue;
        listed.append(entry);
        QList<Comment> replies;
        for (const Comment &reply : kept) {
            if (reply.parentCommentId == entry.id)
                replies.append(reply);
        }
        std::stable_sort(replies.begin(), replies.end(), [](const Comment &a, const Comment &b) {
            return a.createdAtEpochMillis < b.createdAtEpochMillis;
        });
        listed.append(replies);
    }
    return listed;
}
