/*
 * Builds the embedded backend's clients, wires them together and returns them with typed raw
 * pointers to the same objects. Authentication and file storage load first, and a load error in
 * either stops the build before anything else depends on them. The functions client and both rule
 * layers then refer to the one authentication object. Ownership ends up in `clients`, so the raw
 * pointers live only as long as it does.
 */
#include "LocalBackend.h"

#include "LocalAuth.h"
#include "LocalFileStorage.h"
#include "LocalFunctions.h"
#include "LocalGoogleSignIn.h"
#include "LocalMessaging.h"
#include "LocalRemoteConfig.h"
#include "RuledDocumentDatabase.h"
#include "RuledFileStorage.h"

#include <stdexcept>

LocalBackendDamaged::LocalBackendDamaged(const QString &problem)
    : std::runtime_error(QStringLiteral("The embedded local backend does not start, because one of its files is "
                                        "damaged: %1. The file is left as it is; repair or remove it to start.")
                             .arg(problem)
                             .toStdString())
{}

LocalBackend makeLocalBackend(LocalBackendOptions options)
{
    if (!options.clock)
        throw std::invalid_argument("the local backend needs a clock");
    Clock &clock = *options.clock;
    const QString folder = options.dataFolder;
    // An empty folder must give an empty path, which means memory only; plain joining would turn
    // it into "/accounts.json" at the root. The folder "data" gives "data/accounts.json".
    const auto under = [&folder](const QString &name) { return folder.isEmpty() ? QString() : folder + u'/' + name; };

    auto googleTokens = std::make_shared<GoogleTokenRegistry>(clock);
    auto auth = std::make_unique<LocalAuth>(clock, googleTokens, under(QStringLiteral("accounts.json")),
                                            options.passwordIterations);
    auto googleSignIn = std::make_unique<LocalGoogleSignIn>(googleTokens, options.googleTestAccount);
    auto storage = std::make_unique<LocalFileStorage>(under(QStringLiteral("files")));
    // A damaged file of the backend is never written over: the backend stops here, and the file stays
    // as it is until somebody repairs or removes it.
    for (const QString &problem : {auth->loadError(), storage->loadError()}) {
        // The accounts are examined before the files, so when both are damaged the exception names
        // the accounts' problem.
        if (!problem.isEmpty())
            throw LocalBackendDamaged(problem);
    }
    // Keeps a plain pointer to the authentication object. Moving its unique_ptr below does not
    // move the object, so the pointer stays good.
    auto functions = std::make_unique<LocalFunctions>(clock, auth.get(), options.functionsRegion);
    auto remoteConfig = std::make_unique<LocalRemoteConfig>();
    auto messaging = std::make_unique<LocalMessaging>();

    // Clients write through the rules; the server functions hold the database underneath.
    std::unique_ptr<RuledDocumentDatabase> ruled;
    // The database is optional: without one, both `rules` and `clients.database` are null.
    if (options.database)
        ruled = std::make_unique<RuledDocumentDatabase>(std::move(options.database), *auth);

    // The pointers are read before the owners are moved, because a moved-from unique_ptr gives
    // null. That is why `storage` is noted before RuledFileStorage takes it over.
    LocalBackend backend;
    backend.rules = ruled.get();
    backend.auth = auth.get();
    backend.googleSignIn = googleSignIn.get();
    backend.storage = storage.get();
    auto ruledStorage = std::make_unique<RuledFileStorage>(std::move(storage), *auth);
    backend.fileRules = ruledStorage.get();
    backend.functions = functions.get();
    backend.remoteConfig = remoteConfig.get();
    backend.messaging = messaging.get();

    backend.clients.configured = options.configuration.isConfigured();
    backend.clients.googleClientId = options.configuration.googleClientId();
    backend.clients.auth = std::move(auth);
    backend.clients.googleSignIn = std::move(googleSignIn);
    backend.clients.database = std::move(ruled);
    backend.clients.storage = std::move(ruledStorage);
    backend.clients.functions = std::move(functions);
    backend.clients.remoteConfig = std::move(remoteConfig);
    backend.clients.messaging = std::move(messaging);
    return backend;
}

BackendClients makeLocalBackendClients(LocalBackendOptions options)
{
    // Only the owners are kept; the clients sit on the heap and outlive the discarded struct of
    // pointers.
    return makeLocalBackend(std::move(options)).clients;
}
