#pragma once

#include "localserver/SafetyAdminSettings.h"

class Clock;
class DocumentDatabase;
class LocalFunctions;

// Registers the administrator's safety-partner functions on the embedded backend, all refused to
// anybody but the administrator:
//   "getSafetyPartners"               every partner record, newest first (never a key or its hash);
//   "registerSafetyPartner"           a new application for review ("PENDING"), from a name, https
//                                     website and privacy addresses and the developer's e-mail;
//   "reviewSafetyPartner"             "approve" (with "reviewAccepted"; issues a new server key, whose
//                                     hash alone is stored), "reject" (open applications) or
//                                     "revoke" (at once);
//   "reissueSafetyPartnerAccessEmail" sends an approved website application's retrieval link again;
//   "getSafetyAdminSettings" / "saveSafetyAdminSettings"
//                                     the release switches of the safety features, their review
//                                     confirmations and the service's privacy and terms addresses,
//                                     read as they apply: the saved record over `adminDefaults`,
//                                     which must be the safety functions' own
//                                     (LocalSafetyOptions::adminDefaults);
//   "rebuildFeedSearchIndex"          walks the searchable collections (the embedded search reads
//                                     them directly, so nothing needs rebuilding) and counts them.
// Keys come from the operating system's random generator and are never logged. The database and the
// clock must outlive the handlers.
void registerLocalPartnerFunctions(LocalFunctions &functions, DocumentDatabase &database, Clock &clock,
                                   SafetyAdminSettings adminDefaults = {});
