/*
 * Lets either authorship or role lift a moderator's hiding.
 */
#include "ModeratorHiding.h"

bool isHiddenFrom(const FeedItem &item, const std::optional<QString> &viewerUid, UserRole viewerRole)
{
    if (!item.isHiddenByModerator())
        return false;
    // Without a viewer uid this is false, even for an empty author uid.
    const bool ownItem = viewerUid && *viewerUid == item.authorUid();
    const bool moderates = viewerRole == UserRole::moderator || viewerRole == UserRole::admin;
    return !ownItem && !moderates;
}
