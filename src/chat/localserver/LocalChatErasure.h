#pragma once

class AccountErasure;
class DocumentDatabase;

// A deleted rider leaves the friend relations (friends and requests both ways), the shared live
// position and every group: as member, invited rider and founder, with the name and picture address
// the group recorded and the read mark. The group's messages stay for the others, naming the rider
// by account id only, which no longer leads to a name; the thread shows such a sender as "User". A
// group whose last message was the rider's shows the newest message of anyone else in the chat list
// instead, or no message.
// One-to-one chats stay for the other rider, who reads them still under the name the chat recorded
// (a chat of two is known by the other's name); the chat rules refuse new messages to a rider
// without a record, and the thread says the account is gone. `database` must outlive the step.
void registerLocalChatErasure(AccountErasure &erasure, DocumentDatabase &database);
