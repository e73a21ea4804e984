#pragma once

class Clock;
class DocumentDatabase;
class LocalFunctions;

// Registers the friend functions on the embedded backend, so that two riders of one data folder can
// befriend each other:
//   "getFriendStatus"      {"uid"}: the caller's relation to that rider;
//   "sendFriendRequest"    {"uid"}: asks (or, when that rider asked first, accepts);
//   "respondFriendRequest" {"uid", "accept"}: accepts or declines that rider's request (the
//                          addressee alone can);
//   "removeFriend"         {"uid"}: ends the friendship or withdraws the caller's own request;
//   "listFriends"          {}: friends, incoming and outgoing requests with name and avatar.
// The single-rider functions answer {"status": "NONE" | "REQUESTED" | "INCOMING" | "FRIENDS"}. A
// request needs both riders' documents and no block between them. Relations live in
// "friendRelations/<smaller uid>_<larger uid>". The database and the clock must outlive the handlers.
void registerLocalFriendFunctions(LocalFunctions &functions, DocumentDatabase &database, Clock &clock);
