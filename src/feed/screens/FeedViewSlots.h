#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// Where the feed screen, and the feed's views on a linked item's screen, take the views of other
// parts of the app that they host. A part that brings such a view names its QML file here once,
// when its library loads; until then the slot shows nothing. The views and what each receives as
// initial properties (`screen` is a FeedItemActions: the feed tab's FeedScreenState, or a linked
// item's LinkedItemScreen):
// - "pager": the short-video pager; `screen` (its `videos`, `feedActive`, the item actions).
// - "storyRail": the story strip; `uid`, `screen` (it sets `screen.showStory` while a story is open).
// - "chatEntry": the messages button; `onVideo` (bool).
// - "followPill": the follow button of a post card; `following` (bool), `screen`, `authorUid`.
// - "comments": the comment sheet of `screen.feed`'s open item; `screen`.
// - "composer": the post composer; `screen`, `defaultCategory` (raw value).
// - "chat": the one-to-one chat; `otherUid`. It emits `closeRequested()` when the rider goes back.
// - "profile": another rider's profile; `uid`. It emits `closeRequested()` when the rider goes back.
// - "privacySettings": the rider's privacy settings, opened from the own follower lists; `uid`.
class FeedViewSlots : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Fills the slot `name` with the view at `qml`, for the life of the process.
    static void provide(const QString &name, const QUrl &qml);

    // The view of the slot; empty while nothing provides it.
    Q_INVOKABLE QUrl view(const QString &name) const;

private:
    static QHash<QString, QUrl> &views();
};
