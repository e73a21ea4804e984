#pragma once

#include "backend/local/LocalFunctions.h"
#include "core/Clock.h"
#include "packet/P256.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariant>
#include <qcorotask.h>

#include <map>
#include <memory>
#include <optional>

class DocumentDatabase;
class LocalAuth;

// The state the embedded backend's relay handlers share. Handlers hold it through a shared pointer;
// the timers of held packets hold it weakly, so they end with the last handler.
struct RelayServer
{
    LocalFunctions &functions;
    DocumentDatabase &database;
    Clock &clock;
    QPointer<LocalAuth> auth;
    QString keyFile;
    std::optional<P256Key> key;
    // When this run of the backend began, on its clock: a phone could not withdraw while it was down.
    qint64 startedAtMs = 0;
    // Packets whose incident is being raised right now.
    QSet<QString> inFlight;
    // The release of each held packet, by its delivery id.
    std::map<QString, TimerHandle> holds;
};

using RelayServerPtr = std::shared_ptr<RelayServer>;

namespace relayserver {

inline const QString keysCollection = QStringLiteral("safetyRelayKeys");
inline const QString packetsCollection = QStringLiteral("safetyRelayPackets");

// Raises (or joins) the owner's incident through "triggerSafetyAlert", called as the owner.
QCoro::Task<QVariant> raiseIncident(RelayServerPtr server, QString owner, QVariantMap request);

} // namespace relayserver
