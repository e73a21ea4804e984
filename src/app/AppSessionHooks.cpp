#include "AppSessionHooks.h"

#include "drafts/ComposerDraft.h"
#include "relay/RelayRiderData.h"
#include "state/FeedRiderData.h"

#include "Platform.h"

void AppSessionHooks::clearComposerDrafts(QString uid)
{
    ComposerDraft::clear(uid);
}

void AppSessionHooks::forgetRiderData(QString uid)
{
    PushSessionHooks::forgetRiderData(uid);
    Platform &platform = Platform::current();
    forgetFeedDataOf(platform.settings(), uid);
    forgetRelayDataOf(platform.settings(), platform.keychain(), uid);
}
