#pragma once

class LocalFunctions;

// Registers the embedded backend's answers to "registerPushDevice" and "unregisterPushDevice". The
// local backend has no push delivery, so it only checks the requests the way the server does and
// accepts them: a registration needs a signed-in caller and a token, an unregistration a token.
void registerLocalPushFunctions(LocalFunctions &functions);
