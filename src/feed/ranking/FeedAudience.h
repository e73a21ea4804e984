#pragma once

#include "session/User.h"
#include "vehicles/VehicleCategory.h"

#include <QSet>
#include <QString>

#include <optional>

// What the ranked lists need to know of the feed state: who is looking, with which role, whom the
// rider blocks and follows, and the filters the screen has set.
struct FeedAudience
{
    std::optional<QString> currentUserUid; // none when no rider has loaded the feed
    UserRole currentUserRole = UserRole::member;
    QSet<QString> blockedUids;
    QSet<QString> followingUids;
    std::optional<VehicleCategory> selectedCategory; // none: every category
    bool followingOnly = false;                      // short videos of followed riders only
};
