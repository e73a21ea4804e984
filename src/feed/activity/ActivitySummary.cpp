/*
 * Builds the bell's line from up to three parts, in the order likes, comments, followers.
 */
#include "ActivitySummary.h"

#include <QStringList>

namespace {

// `one` is the whole phrase with its number, `many` just the ending with its leading space: 1
// gives "1 neuer Like", 3 gives "3" followed by " neue Likes".
QString countPart(qint64 count, const QString &one, const QString &many)
{
    return count == 1 ? one : QString::number(count) + many;
}

} // namespace

QString ActivitySummary::label() const
{
    QStringList parts;
    if (newLikes >= 1)
        parts.append(countPart(newLikes, QStringLiteral("1 neuer Like"), QStringLiteral(" neue Likes")));
    if (newComments >= 1)
        parts.append(countPart(newComments, QStringLiteral("1 neuer Kommentar"),
                               QStringLiteral(" neue Kommentare")));
    if (newFollowers >= 1)
        parts.append(countPart(newFollowers, QStringLiteral("1 neuer Follower"),
                               QStringLiteral(" neue Follower")));
    if (parts.isEmpty())
        return QStringLiteral("Keine neuen Benachrichtigungen");
    return parts.join(QStringLiteral(" \u00B7 "));
}
