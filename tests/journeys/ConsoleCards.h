#pragma once

#include <QString>

class JourneyApp;
class QQuickItem;

// The moderation console's cards as the administrator sees them.
namespace consolecards {

// The card of the account `username`; null while none is shown.
QQuickItem *userCardOf(JourneyApp &app, const QString &username);
// The item named `name` on the card of `username`; null when the card does not show one.
QQuickItem *onUserCard(JourneyApp &app, const QString &username, const QString &name);

} // namespace consolecards
