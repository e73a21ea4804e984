#pragma once

#include "ItemMenuEntries.h"

#include "state/FeedViewModel.h"

#include "session/User.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The action rail of a short's page, for QML: who may delete from its menu, and sharing. The rail's
// like, comment and menu actions go to the feed screen's state like a post card's.
class ShortRail : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The rail's item menu: the author deletes their own short, the administrator any short (a
    // moderator only through the report queue); moderation is never offered on the page.
    static ItemMenu::Options menuOptions(bool own, UserRole role);

    // The notice a short hidden by a moderator carries: its author reads that only they see it, a
    // moderator or the administrator that others do not; empty for anyone else and for a short shown
    // to everyone.
    static QString hiddenNotice(bool hidden, bool own, UserRole role);

    // Whether the rider of `feed` may delete a short of `authorUid` from the rail.
    Q_INVOKABLE bool canDelete(FeedViewModel *feed, const QString &authorUid) const;
    // hiddenNotice() for the rider of `feed`.
    Q_INVOKABLE QString hiddenNotice(FeedViewModel *feed, const QString &authorUid, bool hidden) const;
    // Hands the short's share text to the share sheet; where the desktop copies it instead, the
    // feed shows a toast saying so.
    Q_INVOKABLE void share(FeedViewModel *feed, const QString &authorUsername, const QString &shortId) const;
};
