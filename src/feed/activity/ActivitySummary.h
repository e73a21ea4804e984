#pragma once

#include <QString>
#include <QtGlobal>

// What happened to the rider's own content since the rider last opened the bell.
struct ActivitySummary
{
    qint64 newLikes = 0;
    qint64 newComments = 0;
    qint64 newFollowers = 0;

    // The line beside the bell: "Keine neuen Benachrichtigungen", or the non-zero counts such as
    // "2 neue Likes · 1 neuer Kommentar". German on every device.
    QString label() const;

    bool operator==(const ActivitySummary &) const = default;
};
