#pragma once

#include <QString>

#include <functional>
#include <memory>

class BackgroundTransferSession;

// Where the installed platform keeps the app's own files that outlive a run (the phone's
// application-support folder) and how it makes background transfer sessions. Reached as
// Platform::current().shared<BackgroundTransfers>(); until the app or a test installs its own, the
// folder is the user's data folder and sessions are Qt Network sessions kept in memory.
class BackgroundTransfers
{
public:
    using Factory = std::function<std::unique_ptr<BackgroundTransferSession>(const QString &identifier)>;

    BackgroundTransfers();
    ~BackgroundTransfers();

    void install(QString applicationSupportFolder, Factory factory);

    const QString &applicationSupportFolder() const { return m_folder; }
    std::unique_ptr<BackgroundTransferSession> makeSession(const QString &identifier) const;

    // Qt Network sessions whose tables live in `folder`.
    static Factory networkSessions(const QString &folder);

private:
    QString m_folder;
    Factory m_factory;
};
