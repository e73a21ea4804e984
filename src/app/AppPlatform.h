#pragma once

#include "Platform.h"

#include <QString>

#include <memory>

class DocumentDatabase;
class LocalAuth;
class LocalDocumentServer;

// The services of the desktop build and the parts of its embedded backend that the app itself
// works with (the terminal that "opens" local account mails).
struct AppPlatform
{
    std::unique_ptr<Platform> platform;
    LocalAuth *auth = nullptr;
    DocumentDatabase *database = nullptr;
    // Serves the installation's legal documents on the loopback interface; null when no port could
    // be had (the documents then have no address).
    std::shared_ptr<LocalDocumentServer> documents;
};

// Real clock, settings, locale, sensors and clipboard, and the embedded local backend with its data
// under `dataDir` and its account functions answering. Local account mails are written under
// `dataDir`/mail and announced on standard output; the legal documents are served on the loopback
// interface.
AppPlatform makeAppPlatform(const QString &dataDir, const QString &version);

// Prints one line of the local backend for the person at the terminal.
void announceLocalMail(const QString &line);
