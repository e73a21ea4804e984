#pragma once

class AccountErasure;
class DocumentDatabase;
class LocalFunctions;

// Registers the embedded backend's answers to "registerPushDevice" and "unregisterPushDevice". The
// local backend has no push delivery, so it only checks the requests the way the server does and
// accepts them: a registration needs a signed-in caller and a token, an unregistration a token.
void registerLocalPushFunctions(LocalFunctions &functions);

// A deleted rider's pushes that still wait for a device are dropped. The embedded backend stores no
// device registrations (see above), so there is nothing else to forget. `database` must outlive the
// step.
void registerLocalPushErasure(AccountErasure &erasure, DocumentDatabase &database);
