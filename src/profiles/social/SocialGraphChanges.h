#pragma once

#include <QObject>
#include <QString>

// Tells the screens that show a follow or a block of the signed-in rider (the feed's follow capsules
// and its blocked authors) of every change that a SocialRepository of this process has written,
// wherever it was made: a follow on a pushed profile shows on the feed beneath it at once. Each
// signal says the state that now holds, not a toggle, so hearing one twice does no harm.
// Process-wide: SocialGraphChanges::shared(); main thread only.
class SocialGraphChanges : public QObject
{
    Q_OBJECT

public:
    static SocialGraphChanges &shared();

Q_SIGNALS:
    // `riderUid` now follows `targetUid` (or no longer does).
    void followChanged(const QString &riderUid, const QString &targetUid, bool following);
    // `riderUid` now blocks `blockedUid` (or no longer does).
    void blockChanged(const QString &riderUid, const QString &blockedUid, bool blocked);
};
