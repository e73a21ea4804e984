#pragma once

#include <QString>
#include <QUrl>

// Where the own profile's settings menu, and the own profile screen, take the screens of other
// parts of the app that they open. A part that brings such a screen names its QML file here once,
// when its library loads (Q_COREAPP_STARTUP_FUNCTION); a menu row whose screen nobody provides is
// left out of the menu. It lives in this low library so that any part can fill it without linking
// the profile screens. The screens and the initial properties each receives:
// - "chatList": the chat list with its chats tab selected; none.
// - "communityTools": the community tools; `mode` ("name", "blocked" or "badges"), `user` (the
//   signed-in rider's record as its document fields plus "uid", for "name"; else empty), `targetUid`
//   (empty).
// - "hazardModeration": the moderators' list of hazard reports, which brings its own title bar and
//   way back; none.
// - "suggestionReview": the administrator's review of the weekly suggestions; none.
// - "weeklySuggestion": the weekly suggestion, which the help page (a row of the menu) opens; none.
// - "partnerApplications": the administrator's list of partner applications; none.
// Any other screen pushed from the menu lies under the menu's title bar with its way back; one that
// emits `closeRequested()` is taken off again by it.
namespace ProfileMenuSlots {

// Fills the slot `name` with the screen at `qml`, for the life of the process.
void provide(const QString &name, const QUrl &qml);
// The screen of the slot; empty while nothing provides it.
QUrl view(const QString &name);
// Empties the slot (tests of the menu with and without a screen).
void withdraw(const QString &name);

} // namespace ProfileMenuSlots
