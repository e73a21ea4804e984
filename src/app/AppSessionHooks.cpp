/*
 * Ties the session's events to what the device stores for a rider: drafts, unfinished video edits,
 * feed settings and relay data.
 */
#include "AppSessionHooks.h"

#include "drafts/ComposerDraft.h"
#include "video/PendingEditRenderer.h"
#include "relay/RelayRiderData.h"
#include "state/FeedRiderData.h"

#include "Platform.h"

QCoro::Task<> AppSessionHooks::noteAccountDeletion(QString uid)
{
    return ComposerDraft::noteDeletion(std::move(uid));
}

void AppSessionHooks::dropAccountDeletionNote(QString uid)
{
    ComposerDraft::dropDeletionNote(uid);
}

QCoro::Task<> AppSessionHooks::clearComposerDrafts(QString uid)
{
    return ComposerDraft::clear(std::move(uid));
}

void AppSessionHooks::sessionKnown(std::optional<QString> uid)
{
    // Runs without a rider too, so deletion notes are settled even when nobody is signed in; only
    // resuming edits needs a uid.
    ComposerDraft::settleDeletions(uid);
    // An edit whose rendering the app's end cut off is made again now, not when the rider looks.
    if (uid)
        Platform::current().shared<PendingEditRenderer>().resume(*uid);
}

void AppSessionHooks::forgetRiderData(QString uid)
{
    // This override replaces the base class's version, so the shell's own cleanup happens only
    // through this call.
    PushSessionHooks::forgetRiderData(uid);
    Platform &platform = Platform::current();
    forgetFeedDataOf(platform.settings(), uid);
    forgetRelayDataOf(platform.settings(), platform.keychain(), uid);
}
