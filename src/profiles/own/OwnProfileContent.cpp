/*
 * Works out what the own profile tab shows and permits from the values passed in: the merged video
 * list, the pin count and the username rules. The functions keep nothing between calls; only the
 * date text looks beyond its arguments, to the device language and the local time zone. The
 * username check and the date use the same interval, so the date names the day on which the check
 * starts to pass.
 */
#include "OwnProfileContent.h"

#include "Platform.h"
#include "device/DeviceLocale.h"
#include "text/Graphemes.h"

#include <QDateTime>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <limits>

namespace OwnProfileContent {

QList<ShortVideo> ownVideos(const QList<ShortVideo> &loaded, const QList<ShortVideo> &uploads,
                            const QString &signedInUid)
{
    // Ids whose loaded copy is final. An upload with such an id is left out below, otherwise it
    // would cover the finished copy.
    QSet<QString> settled;
    for (const ShortVideo &video : loaded) {
        if (video.processingStatus == QStringLiteral("ready") || video.processingStatus == QStringLiteral("failed"))
            settled.insert(video.id);
    }
    QList<ShortVideo> combined = loaded;
    if (!signedInUid.isEmpty()) {
        for (const ShortVideo &upload : uploads) {
            if (upload.authorUid == signedInUid && !settled.contains(upload.id))
                combined.append(upload);
        }
    }
    // Of equal ids the later entry wins: walk backwards and keep each id's first sighting.
    QList<ShortVideo> unique;
    QSet<QString> seen;
    // Uploads follow the loaded videos, so this walk meets them first: loaded [A, B] plus upload
    // A' keeps A' and B and skips A. Prepending restores the forward order, [B, A'], before the
    // sort.
    for (auto it = combined.crbegin(); it != combined.crend(); ++it) {
        if (!seen.contains(it->id)) {
            seen.insert(it->id);
            unique.prepend(*it);
        }
    }
    // Stable, so videos with equal creation times keep their merged order instead of swapping
    // places between calls.
    std::stable_sort(unique.begin(), unique.end(), [](const ShortVideo &a, const ShortVideo &b) {
        return a.createdAtEpochMillis > b.createdAtEpochMillis;
    });
    return unique;
}

int pinnedCount(const QList<ShortVideo> &videos, const QList<Post> &posts)
{
    const auto pinnedVideos = std::count_if(videos.cbegin(), videos.cend(), [](const ShortVideo &v) { return v.isSpotlight; });
    const auto pinnedPosts = std::count_if(posts.cbegin(), posts.cend(), [](const Post &p) { return p.isSpotlight; });
    return int(pinnedVideos + pinnedPosts);
}

bool mayChangeUsername(std::optional<qint64> changedAtMs, qint64 nowMs)
{
    if (!changedAtMs || *changedAtMs < 1)
        return true;
    // Compared as a difference, so a time stamp near the 64-bit end cannot overflow the sum.
    return nowMs >= *changedAtMs && nowMs - *changedAtMs >= usernameChangeIntervalMs;
}

bool usernameDraftFits(const QString &draft)
{
    const int length = Graphemes::count(draft.trimmed());
    return length >= 3 && length <= 24;
}

QString usernameChangeDate(qint64 changedAtMs)
{
    // Signed overflow is undefined, so a stamp too close to the 64-bit end stops at the largest
    // value.
    const qint64 reopensMs = changedAtMs > std::numeric_limits<qint64>::max() - usernameChangeIntervalMs
                                 ? std::numeric_limits<qint64>::max()
                                 : changedAtMs + usernameChangeIntervalMs;
    const QDate day = QDateTime::fromMSecsSinceEpoch(reopensMs).toLocalTime().date();
    const bool german = Platform::current().locale().isGerman();
    const QLocale locale(german ? QLocale::German : QLocale::English);
    return locale.toString(day, german ? QStringLiteral("d. MMM yyyy") : QStringLiteral("MMM d, yyyy"));
}

} // namespace OwnProfileContent
