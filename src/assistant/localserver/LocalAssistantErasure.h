#pragma once

class AccountErasure;
class DocumentDatabase;

// A deleted rider's assistant chats and usage counts go. Suggestions ("aiWishes") stay: once sent,
// they are the administrator's to review and decide. `database` must outlive the step.
void registerLocalAssistantErasure(AccountErasure &erasure, DocumentDatabase &database);
