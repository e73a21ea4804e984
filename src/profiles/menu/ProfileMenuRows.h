#pragma once

#include "session/User.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <optional>

// The settings menu of the own profile tab, group by group, for one rider: who sees which row and
// which screen each row opens. Rows whose screen no part of the app provides (ProfileMenuSlots) are
// left out, and so is a group left without rows.
struct ProfileMenuRow
{
    QString id;
    QString symbol;
    QString title;
    QString subtitle;
    // The screen and its initial properties.
    QUrl view;
    QVariantMap properties;
    // The screen brings its own title bar (else the menu's bar goes over it).
    bool ownBar = false;
};

struct ProfileMenuGroup
{
    // "rows", or a group drawn by the screen itself: "appearance", "palette", "signOut".
    QString kind;
    QString title;
    QList<ProfileMenuRow> rows;
};

// The groups for the signed-in `user`; none without one.
QList<ProfileMenuGroup> profileMenuGroups(const std::optional<User> &user);

// The administration group is shown to the administrator and to riders with the moderator flag;
// the role "MODERATOR" alone does not show it.
bool showsAdministration(const User &user);
