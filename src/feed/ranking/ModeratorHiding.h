#pragma once

#include "data/records/FeedItem.h"
#include "session/User.h"

#include <QString>

#include <optional>

// Whether a moderator's hiding keeps `item` from the rider `viewerUid` (none: nobody signed in) with
// `viewerRole`: a hidden item is shown to its author and to moderators and administrators alone, on
// every screen that lists or opens it.
bool isHiddenFrom(const FeedItem &item, const std::optional<QString> &viewerUid, UserRole viewerRole);
