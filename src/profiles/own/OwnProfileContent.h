#pragma once

#include "data/records/Post.h"
#include "data/records/ShortVideo.h"

#include <QList>
#include <QString>

#include <optional>

// What the own profile tab derives from the rider's loaded items, the uploads under way and the
// record: no state of its own, so the tab can recompute it whenever anything changes.
namespace OwnProfileContent {

// How long a username stays before it may be changed again.
constexpr qint64 usernameChangeIntervalMs = 14LL * 24 * 60 * 60 * 1000;

// The own videos the grid shows: the loaded ones, and the uploads of `signedInUid` under way, an
// upload standing in for its loaded copy until that copy is "ready" or "failed"; newest first.
// Nothing of the upload list shows while nobody is signed in (empty `signedInUid`).
QList<ShortVideo> ownVideos(const QList<ShortVideo> &loaded, const QList<ShortVideo> &uploads,
                            const QString &signedInUid);

// Pinned items among the loaded videos and posts (uploads that are not loaded yet do not count).
int pinnedCount(const QList<ShortVideo> &videos, const QList<Post> &posts);

// Whether the username may be changed at `nowMs`, after a change at `changedAtMs` (none, 0 or
// below: never changed).
bool mayChangeUsername(std::optional<qint64> changedAtMs, qint64 nowMs);

// Whether the username editor may send `draft`: 3 to 24 characters once trimmed of white space and
// line breaks at both ends (the server checks which characters it holds).
bool usernameDraftFits(const QString &draft);

// The day from which a username changed at `changedAtMs` may be changed again, as an abbreviated
// date in the device language and the local time zone.
QString usernameChangeDate(qint64 changedAtMs);

} // namespace OwnProfileContent
