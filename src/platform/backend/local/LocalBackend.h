#pragma once

#include "BackendConfiguration.h"
#include "GoogleTokenRegistry.h"
#include "PasswordHash.h"
#include "backend/Backend.h"
#include "backend/DocumentDatabase.h"

#include <QString>

#include <memory>
#include <stdexcept>

class Clock;
class LocalAuth;
class LocalFileStorage;
class LocalFunctions;
class LocalGoogleSignIn;
class LocalMessaging;
class LocalRemoteConfig;
class RuledDocumentDatabase;
class RuledFileStorage;

// How to build the embedded local backend.
struct LocalBackendOptions
{
    // Where accounts ("accounts.json") and files ("files/") live; empty keeps everything in memory.
    QString dataFolder;
    // Required; must outlive the clients.
    Clock *clock = nullptr;
    // The document database, made by its own factory; moved into the result as it is.
    std::unique_ptr<DocumentDatabase> database;
    BackendConfiguration configuration = BackendConfiguration::configured(QStringLiteral("local-client-id"));
    QString functionsRegion = QStringLiteral("europe-west3");
    // The account that the local Google sign-in signs in.
    GoogleIdentity googleTestAccount{QStringLiteral("100000000000000000001"), QStringLiteral("google.rider@example.com"),
                                     true, QStringLiteral("Google Rider"), {}};
    // PBKDF2 count for new password hashes; tests lower it because each hash takes a quarter second.
    int passwordIterations = PasswordHash::defaultIterations;
};

// The clients, and typed views of the local ones for tests and local server functions. The pointers
// stay valid as long as `clients` holds the clients.
struct LocalBackend
{
    BackendClients clients;
    LocalAuth *auth = nullptr;
    LocalGoogleSignIn *googleSignIn = nullptr;
    // The store itself, for server functions; clients reach it through `fileRules`.
    LocalFileStorage *storage = nullptr;
    LocalFunctions *functions = nullptr;
    LocalRemoteConfig *remoteConfig = nullptr;
    LocalMessaging *messaging = nullptr;
    // The clients' database, where subsystems register the checks of client writes.
    RuledDocumentDatabase *rules = nullptr;
    // The clients' file store, where the checks of client uploads and removals are registered.
    RuledFileStorage *fileRules = nullptr;
};

// A file of the local backend (its accounts or its file index) is damaged; the message names it and
// the copy kept beside it.
class LocalBackendDamaged : public std::runtime_error
{
public:
    explicit LocalBackendDamaged(const QString &problem);
};

// Builds the local clients (throws std::invalid_argument without a clock, LocalBackendDamaged when a
// file in the data folder cannot be read whole). The functions client names the local
// authentication's signed-in account as the caller of each call.
LocalBackend makeLocalBackend(LocalBackendOptions options);
BackendClients makeLocalBackendClients(LocalBackendOptions options);
