#include "KeptAlert.h"

#include "Platform.h"
#include "device/Settings.h"

namespace {

const QString uidKey = QStringLiteral("safety.keptAlert.uid");
const QString incidentKey = QStringLiteral("safety.keptAlert.incident");
const QString automaticKey = QStringLiteral("safety.keptAlert.automatic");
const QString dispatchKey = QStringLiteral("safety.keptAlert.dispatchAtWallMs");

} // namespace

std::optional<KeptAlert> KeptAlert::load()
{
    const Settings &settings = Platform::current().settings();
    const std::optional<QString> uid = settings.text(uidKey);
    const std::optional<bool> automatic = settings.flag(automaticKey);
    const std::optional<qint64> dispatchAt = settings.integer(dispatchKey);
    if (!uid || uid->isEmpty() || !automatic || !dispatchAt)
        return std::nullopt;
    std::optional<QString> incident = settings.text(incidentKey);
    if (incident && incident->isEmpty())
        incident.reset();
    return KeptAlert{*uid, incident, *automatic, *dispatchAt};
}

void KeptAlert::store() const
{
    Settings &settings = Platform::current().settings();
    settings.setValue(uidKey, uid);
    if (incident)
        settings.setValue(incidentKey, *incident);
    else
        settings.remove(incidentKey);
    settings.setValue(automaticKey, automatic);
    settings.setValue(dispatchKey, dispatchAtWallMs);
}

void KeptAlert::forget()
{
    Settings &settings = Platform::current().settings();
    for (const QString &key : {uidKey, incidentKey, automaticKey, dispatchKey})
        settings.remove(key);
}
