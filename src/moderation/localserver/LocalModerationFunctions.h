#pragma once

class Clock;
class DocumentDatabase;
class FileStorage;
class LocalFunctions;

// Registers the server functions of content reports and moderation on the embedded backend, with
// the least behaviour the app relies on:
//   "submitContentReport"   files an open report in "contentReports" for the signed-in caller;
//   "getOpenContentReports" lists the open reports, newest first (moderators and the administrator);
//   "getReportedContent"    the reported thing, the item around it and whether it still exists;
//   "resolveContentReport"  dismisses, hides, deletes or (administrator only) bans, and closes the
//                           report;
//   "setModerator"          sets a rider's moderator flag (administrator only).
// Roles come from the caller's "users/{uid}" document. Deleting a reported story also deletes its
// picture from `storage` when one is given. The database, the clock and the storage must outlive
// the handlers.
void registerLocalModerationFunctions(LocalFunctions &functions, DocumentDatabase &database, Clock &clock,
                                      FileStorage *storage = nullptr);
