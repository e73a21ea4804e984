#pragma once

class Clock;
class DocumentDatabase;
class FileStorage;
class LocalFunctions;

// Registers the story server functions on the embedded backend:
//   "listStories"  the live stories of the riders the caller follows and the caller's own, newest
//                  first; expired ones (by the server's clock), stories a moderator hid and those
//                  of riders blocked either way are left out; "isReported" marks the caller's open
//                  reports;
//   "publishStory" stores a JPEG of at most 4 MiB (checked here too) under the caller's uid in the
//                  file store and lists it for a day; at most 10 a day, and only for the account
//                  the device names in "expectedUid";
//   "deleteStory"  the author's own story, with its picture.
// Stories are the documents "stories/{id}"; reports of them ("submitContentReport" with
// "targetType" "story") belong to the moderation functions. The database, the file store and the
// clock must outlive the handlers.
void registerLocalStoryFunctions(LocalFunctions &functions, DocumentDatabase &database, FileStorage &storage,
                                 Clock &clock);
