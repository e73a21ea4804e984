#pragma once

class Clock;
class DocumentDatabase;
class FileStorage;
class LocalFunctions;

// Registers the community tools' server functions on the embedded backend:
//   "updateDisplayName"   the caller's display name (1 to 40 characters once trimmed), at most once
//                         in 24 hours by the server's clock;
//   "getProfileBadges"    the badge catalogue, oldest first (moderators and the administrator);
//   "createProfileBadge"  a catalogue badge from a name and a PNG picture (administrator only);
//   "assignProfileBadge"  awards or withdraws a badge for a rider (administrator only), kept in the
//                         rider's "profileBadgeIds" and in the "profileBadges" the profile shows.
// The clients and the clock must outlive the handlers.
void registerLocalCommunityFunctions(LocalFunctions &functions, DocumentDatabase &database, FileStorage &files,
                                     Clock &clock);
