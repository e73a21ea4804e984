#pragma once

#include "backend/local/AccessTable.h"

class FileStorage;
class Settings;

// Who reads and changes rider records ("users/{uid}") through the app's clients.
namespace accessrules {

// The owner changes the profile fields, the administrator the tick and the ban, the session its own
// role as `settings` allows; any rider moves the follow counters, which the follow graph's rules
// hold to the edges of the batch. A dotted path into a field is a write of that field. The owner's
// "avatarUrl" and "bannerUrl" are the addresses `files` gives for the owner's own uploaded pictures,
// or null.
AccessCheck userUpdate(const Settings &settings, const FileStorage &files);

// Any signed-in rider reads a record; a query may not filter or order by a field the caller is not
// shown (it would tell the hidden value).
bool readsUserRecords(const AccessRequest &request);

// The record as the caller is given it: whole to its owner; to others without the address, birth
// date, age mode, language and push token, except that the administrator's console keeps the address.
// A banner that is not the owner's own upload in `files` is shown to nobody.
AccessView userRecordView(const FileStorage &files);
// What userRecordView leaves out for every reader, whatever their role: the banner. (The owner-only
// fields are shown to their owner, the address also to the administrator: readsUserRecords judges
// queries on them by the caller.)
QSet<QString> userRecordViewFields();

} // namespace accessrules
