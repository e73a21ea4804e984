#pragma once

#include <QString>

#include <functional>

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
// Roles come from the caller's "users/{uid}" document. A deleted item goes with its files, as its
// author's own removal takes them: a post's picture, a story's picture and a profile's pictures from
// `storage` when one is given, and a short's movie and still picture through `removeShortVideo`
// (the video host's, when one runs) with the short's id. The database, the clock and the storage
// must outlive the handlers.
using ShortVideoRemoval = std::function<void(const QString &shortId)>;
void registerLocalModerationFunctions(LocalFunctions &functions, DocumentDatabase &database, Clock &clock,
                                      FileStorage *storage = nullptr, ShortVideoRemoval removeShortVideo = {});
