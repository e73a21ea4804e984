#pragma once

#include <QString>
#include <QStringList>
#include <qcorotask.h>

class Clock;
class DocumentDatabase;
class LocalFunctions;
class RuledDocumentDatabase;

// Registers the friend functions on the embedded backend, so that two riders of one data folder can
// befriend each other:
//   "getFriendStatus"      {"uid"}: the caller's relation to that rider;
//   "sendFriendRequest"    {"uid"}: asks (or, when that rider asked first, accepts);
//   "respondFriendRequest" {"uid", "accept"}: accepts or declines that rider's request (the
//                          addressee alone can);
//   "removeFriend"         {"uid"}: ends the friendship or withdraws the caller's own request;
//   "listFriends"          {}: friends, incoming and outgoing requests with name and avatar; a
//                          friend the caller has blocked carries "blocked": true.
// The single-rider functions answer {"status": "NONE" | "REQUESTED" | "INCOMING" | "FRIENDS"}. A
// request needs both riders' documents and no block between them. Relations live in
// "friendRelations/<smaller uid>_<larger uid>". The live location functions of LocalFriendLocations.h
// are registered with them. The database and the clock must outlive the handlers.
void registerLocalFriendFunctions(LocalFunctions &functions, DocumentDatabase &database, Clock &clock);

// The riders who are `uid`'s confirmed friends (both agreed), in the store's order.
QCoro::Task<QStringList> confirmedLocalFriends(DocumentDatabase *database, QString uid);

// Whether either rider has blocked the other.
QCoro::Task<bool> blockBetween(DocumentDatabase *database, QString a, QString b);

// Relations and shared positions are the server's alone: app clients neither read nor write
// "friendRelations" and "friendLocations" directly (else a rider could make themself anybody's
// friend, or read every shared position); they go through the friend functions.
void registerLocalFriendRules(RuledDocumentDatabase &rules);
