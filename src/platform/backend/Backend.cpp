/*
 * Defines the set's special members where the client types are complete, as its unique_ptr members
 * need for deleting them.
 */
#include "Backend.h"

#include "Auth.h"
#include "DocumentDatabase.h"
#include "FileStorage.h"
#include "Functions.h"
#include "GoogleSignIn.h"
#include "Messaging.h"
#include "RemoteConfig.h"

BackendClients::BackendClients() = default;
BackendClients::BackendClients(BackendClients &&) noexcept = default;
BackendClients &BackendClients::operator=(BackendClients &&) noexcept = default;
BackendClients::~BackendClients() = default;
