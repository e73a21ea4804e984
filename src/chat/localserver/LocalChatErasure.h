#pragma once

class AccountErasure;
class DocumentDatabase;

// A deleted rider leaves the friend relations (friends and requests both ways), the shared live
// position and every group as member or invited rider. One-to-one chats stay for the other rider,
// who reads them still; the chat rules refuse new messages to a rider without a record, and the
// thread says the account is gone. `database` must outlive the step.
void registerLocalChatErasure(AccountErasure &erasure, DocumentDatabase &database);
