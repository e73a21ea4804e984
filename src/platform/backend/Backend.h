#pragma once

#include <QString>

#include <memory>

class Auth;
class DocumentDatabase;
class FileStorage;
class Functions;
class GoogleSignIn;
class Messaging;
class RemoteConfig;

// The clients of the hosted backend, as one set: the app gets the embedded local backend's, tests a
// fresh in-memory one each.
struct BackendClients
{
    BackendClients();
    BackendClients(BackendClients &&) noexcept;
    BackendClients &operator=(BackendClients &&) noexcept;
    ~BackendClients();

    // False when the backend configuration resource is missing; the app then shows a notice.
    bool configured = true;
    // The OAuth client identifier of the configuration, handed to the Google sign-in client.
    QString googleClientId;
    std::unique_ptr<Auth> auth;
    std::unique_ptr<GoogleSignIn> googleSignIn;
    std::unique_ptr<DocumentDatabase> database;
    std::unique_ptr<FileStorage> storage;
    std::unique_ptr<Functions> functions;
    std::unique_ptr<RemoteConfig> remoteConfig;
    std::unique_ptr<Messaging> messaging;
};
