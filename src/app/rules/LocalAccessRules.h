#pragma once

class Auth;
class Clock;
class DocumentDatabase;
class RuledDocumentDatabase;
class RuledFileStorage;
class Settings;

// Puts every access rule of the embedded backend on the clients' database and file store: the
// table of collections and file paths (docs/access-rules.md) and the subsystems' own rules that
// refine its rows (follow lists, comments, chats, friends, garage, repair guides, assistant).
// `store` is the database underneath, where server functions write; `settings` names the
// administrator addresses (the setting the session reads), the only accounts that may raise their
// own record to "ADMIN"; `clock` is the backend's, against which a new post's time is judged.
void registerLocalAccessRules(RuledDocumentDatabase &database, RuledFileStorage &files, DocumentDatabase &store,
                              const Auth &auth, const Settings &settings, const Clock &clock);
