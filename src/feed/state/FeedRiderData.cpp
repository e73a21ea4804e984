/*
 * Removes a rider's feed entries key by key, each key built by the class that defines it.
 */
#include "FeedRiderData.h"

#include "ActivityBaseline.h"
#include "InterestStore.h"
#include "LikeOutbox.h"

#include "device/Settings.h"

void forgetFeedDataOf(Settings &settings, const QString &uid)
{
    // Without a uid the keys would name no rider, like a bare "seen_".
    if (uid.isEmpty())
        return;
    for (const QString &key : {ActivityBaseline::likesKey(uid), ActivityBaseline::commentsKey(uid),
                               ActivityBaseline::followersKey(uid), LikeOutbox::keyFor(uid), InterestStore::seenKey(uid)})
        settings.remove(key);
}
