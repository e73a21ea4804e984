#pragma once

#include <QStringList>

class DocumentDatabase;
class LocalFunctions;

// The server functions by which a rider publishes, writes to or asks other riders, likes, reports,
// renames the profile others see, or removes what moderators may still need to see: a banned account
// calls none of them. The app signs a banned account out; a client that keeps its token meets the
// same ban here as at the database and the file store. The safety and relay functions, the account's
// deletion, consent, push registration, feedback and ending a shared position stay open to it.
const QStringList &callsRefusedWhileBanned();

// Refuses the calls above (PermissionDenied, "Dieses Konto wurde gesperrt.") when the caller's record
// in `store` ("users/{uid}") is banned.
void refuseBannedRiderCalls(LocalFunctions &functions, DocumentDatabase &store);
