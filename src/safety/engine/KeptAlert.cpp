#include "KeptAlert.h"

#include "Platform.h"
#include "backend/local/JsonFile.h"
#include "device/Notifications.h"
#include "device/Settings.h"
#include "text/FeatureText.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Where earlier versions kept the alert: in the device's settings, one key per field.
const QString legacyPrefix = QStringLiteral("safety.keptAlert.");
const QString legacyUidKey = legacyPrefix + QStringLiteral("uid");
const QString legacyIncidentKey = legacyPrefix + QStringLiteral("incident");
const QString legacyAutomaticKey = legacyPrefix + QStringLiteral("automatic");
const QString legacyDispatchKey = legacyPrefix + QStringLiteral("dispatchAtWallMs");

const QString uidField = QStringLiteral("uid");
const QString incidentField = QStringLiteral("incident");
const QString automaticField = QStringLiteral("automatic");
const QString dispatchField = QStringLiteral("dispatchAtWallMs");

// Where and how the installed platform keeps its alert.
struct KeptAlertPlace
{
    // Empty: in memory.
    QString file;
    std::function<void(const QString &)> announce;
    std::optional<KeptAlert> inMemory;
};

KeptAlertPlace &place()
{
    return Platform::current().shared<KeptAlertPlace>();
}

// What the file holds: an alert, nothing (no file), or damage (with what is wrong).
struct FileRead
{
    std::optional<KeptAlert> alert;
    QString damage;
};

FileRead readFile(const QString &path)
{
    if (!QFileInfo::exists(path))
        return {};
    QString error;
    const std::optional<QJsonObject> stored = readChecksummedJsonObject(path, &error);
    if (!stored)
        return {std::nullopt, error};
    // Every field there with its kind, nothing else: a changed key name is damage, not a missing field.
    StrictJsonObject fields(*stored, path, &error);
    KeptAlert alert;
    alert.uid = fields.text(uidField);
    alert.automatic = fields.flag(automaticField);
    alert.dispatchAtWallMs = fields.integer(dispatchField);
    if (fields.has(incidentField))
        alert.incident = fields.text(incidentField);
    fields.expectNoOtherKeys();
    if (!fields.ok())
        return {std::nullopt, error};
    if (alert.uid.isEmpty() || (alert.incident && alert.incident->isEmpty()))
        return {std::nullopt, QStringLiteral("%1 names no rider or an empty incident").arg(path)};
    return {alert, {}};
}

bool writeFile(const QString &path, const KeptAlert &alert, QString *error)
{
    QJsonObject fields{{uidField, alert.uid},
                       {automaticField, alert.automatic},
                       {dispatchField, double(alert.dispatchAtWallMs)}};
    if (alert.incident)
        fields.insert(incidentField, *alert.incident);
    return writeChecksummedJsonObject(path, fields, error);
}

// A free name beside `path` for its damaged copy; an older copy is never replaced.
QString damagedCopyName(const QString &path)
{
    const QString base = path + QStringLiteral(".damaged");
    QString name = base;
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = base + QLatin1Char('-') + QString::number(n);
    return name;
}

QCoro::Task<> postNotice(LocalNotification notice)
{
    try {
        co_await Platform::current().notifications().add(std::move(notice));
    } catch (...) {
        // The terminal has said it.
    }
}

// The rider's running alert may be lost on this device: said where the person at the terminal and
// the rider look, never swallowed. `where` names what holds the damaged alert now.
void sayUnreadable(const QString &where)
{
    KeptAlertPlace &kept = place();
    if (kept.announce)
        kept.announce(featureText(
            QStringLiteral("Die auf diesem Gerät gehaltene laufende Sicherheitsmeldung ist beschädigt und wurde nicht "
                           "wieder aufgenommen (aufbewahrt: %1). Prüfe im Tab „Fahrt“, ob dein SOS noch läuft.")
                .arg(where),
            QStringLiteral("The running safety alert kept on this device is damaged and was not taken up again (kept "
                           "as %1). Check on the Ride tab whether your SOS still runs.")
                .arg(where)));
    postNotice(LocalNotification{
        unreadableKeptAlertNotice, QStringLiteral("QuillMere SOS"),
        featureText(QStringLiteral("Eine auf diesem Gerät laufende Sicherheitsmeldung konnte nach dem Neustart nicht "
                                   "gelesen werden. Prüfe im Tab „Fahrt“, ob dein SOS noch läuft."),
                    QStringLiteral("A safety alert running on this device could not be read after the restart. Check "
                                   "on the Ride tab whether your SOS still runs.")),
        {}, true});
}

// An earlier version's alert, from the settings into the file; the settings keep it until the file
// does. One that the settings hold only in part is said, as a damaged file is.
void moveOutOfSettings(const QString &path)
{
    Settings &settings = Platform::current().settings();
    if (settings.keys(legacyPrefix).isEmpty())
        return;
    const std::optional<QString> uid = settings.text(legacyUidKey);
    const std::optional<bool> automatic = settings.flag(legacyAutomaticKey);
    const std::optional<qint64> dispatchAt = settings.integer(legacyDispatchKey);
    std::optional<QString> incident = settings.text(legacyIncidentKey);
    const bool incidentUnreadable = settings.value(legacyIncidentKey).isValid() && (!incident || incident->isEmpty());
    if (!uid || uid->isEmpty() || !automatic || !dispatchAt || incidentUnreadable) {
        sayUnreadable(QStringLiteral("settings.ini"));
    } else if (!QFileInfo::exists(path)) {
        QString error;
        if (!writeFile(path, KeptAlert{*uid, incident, *automatic, *dispatchAt}, &error)) {
            if (place().announce)
                place().announce(error);
            return;
        }
    }
    for (const QString &key : settings.keys(legacyPrefix))
        settings.remove(key);
}

} // namespace

void keepAlertsIn(const QString &file, std::function<void(const QString &line)> announce)
{
    KeptAlertPlace &kept = place();
    kept.file = file;
    kept.announce = std::move(announce);
    kept.inMemory.reset();
    moveOutOfSettings(file);
}

std::optional<KeptAlert> KeptAlert::load()
{
    const KeptAlertPlace &kept = place();
    if (kept.file.isEmpty())
        return kept.inMemory;
    FileRead read = readFile(kept.file);
    if (read.damage.isEmpty())
        return read.alert;
    // Set aside, so that the next alert's file never replaces what may still be recovered by hand.
    const QString copy = damagedCopyName(kept.file);
    const bool moved = QFile::rename(kept.file, copy);
    if (kept.announce)
        kept.announce(read.damage);
    sayUnreadable(moved ? copy : kept.file);
    return std::nullopt;
}

void KeptAlert::store() const
{
    KeptAlertPlace &kept = place();
    if (kept.file.isEmpty()) {
        kept.inMemory = *this;
        return;
    }
    QString error;
    if (!writeFile(kept.file, *this, &error) && kept.announce)
        kept.announce(error);
}

void KeptAlert::forget()
{
    KeptAlertPlace &kept = place();
    kept.inMemory.reset();
    if (!kept.file.isEmpty())
        QFile::remove(kept.file);
}

void KeptAlert::forgetOf(const QString &uid)
{
    const KeptAlertPlace &kept = place();
    // A damaged file names nobody for sure: it stays for the next start to set aside and say.
    const std::optional<KeptAlert> alert = kept.file.isEmpty() ? kept.inMemory : readFile(kept.file).alert;
    if (alert && alert->uid == uid)
        forget();
}
