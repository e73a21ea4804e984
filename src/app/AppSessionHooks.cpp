#include "AppSessionHooks.h"

#include "drafts/ComposerDraft.h"

void AppSessionHooks::clearComposerDrafts(QString uid)
{
    ComposerDraft::clear(uid);
}
