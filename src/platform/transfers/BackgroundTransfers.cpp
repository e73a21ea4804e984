/*
 * Holds the folder for the app's files and the factory that makes transfer sessions, both replaced
 * together by install(). Sessions made earlier are not touched by a later install().
 */
#include "BackgroundTransfers.h"

#include "NetworkTransferSession.h"
#include "Platform.h"

#include <QStandardPaths>

// The empty folder given to the factory keeps the session tables in memory, although m_folder
// names a real place.
BackgroundTransfers::BackgroundTransfers()
    : m_folder(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)), m_factory(networkSessions({}))
{
}

BackgroundTransfers::~BackgroundTransfers() = default;

void BackgroundTransfers::install(QString applicationSupportFolder, Factory factory)
{
    m_folder = std::move(applicationSupportFolder);
    m_factory = std::move(factory);
}

std::unique_ptr<BackgroundTransferSession> BackgroundTransfers::makeSession(const QString &identifier) const
{
    return m_factory(identifier);
}

BackgroundTransfers::Factory BackgroundTransfers::networkSessions(const QString &folder)
{
    // The folder is copied into the factory, but the clock is looked up at each call, so a session
    // uses the platform that is current when it is made.
    return [folder](const QString &identifier) -> std::unique_ptr<BackgroundTransferSession> {
        return std::make_unique<NetworkTransferSession>(identifier, folder, Platform::current().clock());
    };
}
