#pragma once

class Auth;
class Clock;
class DocumentDatabase;
class LocalFunctions;
class RuledDocumentDatabase;
class RuledFileStorage;
class Settings;

// Puts every access rule of the embedded backend on the clients' database, file store and server
// functions: the table of collections and file paths (docs/access-rules.md), the subsystems' own
// rules that refine its rows (follow lists, comments, chats, friends, garage, repair guides,
// assistant) and the ban, which no write of a banned account passes. `store` is the database
// underneath, where server functions write; `settings` names the administrator addresses (the
// setting the session reads), the only accounts that may raise their own record to "ADMIN"; `clock`
// is the backend's, against which the times of new posts, comments and messages are judged.
void registerLocalAccessRules(RuledDocumentDatabase &database, RuledFileStorage &files, LocalFunctions &functions,
                              DocumentDatabase &store, const Auth &auth, const Settings &settings, const Clock &clock);
