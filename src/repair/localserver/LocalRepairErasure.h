#pragma once

class AccountErasure;
class DocumentDatabase;

// The server keeps no repair history of a rider (recent look-ups live on the device); its look-up
// requests are shared by everyone asking about the same vehicle and code, so they stay, but a deleted
// rider's name ("requesterUid") leaves them. `database` must outlive the step.
void registerLocalRepairErasure(AccountErasure &erasure, DocumentDatabase &database);
