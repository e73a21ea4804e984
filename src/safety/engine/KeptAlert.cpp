#include "KeptAlert.h"

#include "Platform.h"
#include "backend/local/JsonFile.h"
#include "core/PrivateFiles.h"
#include "device/Notifications.h"
#include "device/Settings.h"
#include "device/SettingsValue.h"
#include "text/FeatureText.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonValue>
#include <QRegularExpression>

#include <algorithm>
#include <iterator>

namespace {

// Where earlier versions kept the alert: in the device's settings, one key per field.
const QString legacyPrefix = QStringLiteral("safety.keptAlert.");
const QString legacyUidKey = legacyPrefix + QStringLiteral("uid");
const QString legacyIncidentKey = legacyPrefix + QStringLiteral("incident");
const QString legacyAutomaticKey = legacyPrefix + QStringLiteral("automatic");
const QString legacyDispatchKey = legacyPrefix + QStringLiteral("dispatchAtWallMs");
const QStringList legacyKeys{legacyUidKey, legacyIncidentKey, legacyAutomaticKey, legacyDispatchKey};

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
    // A kept alert could not be read back, and no rider has been told. Kept in noticeFile() as
    // well, so that a restart before the rider signs in does not lose it.
    bool untold = false;
};

// Beside the alert's file; not a twin's name, which removeLeftoverTwins would take.
QString noticeFile(const QString &alertFile)
{
    return alertFile + QStringLiteral(".notice-pending");
}

KeptAlertPlace &place()
{
    return Platform::current().shared<KeptAlertPlace>();
}

void say(const QString &line)
{
    if (const KeptAlertPlace &kept = place(); kept.announce)
        kept.announce(line);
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

// A free name `path` + `suffix` (numbered) for what is set aside; an older one is never replaced.
QString freeNameBeside(const QString &path, const QString &suffix)
{
    const QString base = path + suffix;
    QString name = base;
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = base + QLatin1Char('-') + QString::number(n);
    return name;
}

// The rider's running alert may be lost on this device: said at once on the terminal, never
// swallowed; the rider hears of it once the server shows whose it was (tellUnreadAlert). `where`
// names what holds the damaged alert now.
void sayUnreadable(const QString &where)
{
    KeptAlertPlace &kept = place();
    kept.untold = true;
    QString error;
    if (!kept.file.isEmpty() && !writePrivateFile(noticeFile(kept.file), QByteArray(), &error))
        say(error);
    say(featureText(
        QStringLiteral("Die auf diesem Gerät gehaltene laufende Sicherheitsmeldung ist beschädigt und wurde nicht "
                       "wieder aufgenommen (aufbewahrt: %1). Prüfe im Tab „Fahrt“, ob dein SOS noch läuft.")
            .arg(where),
        QStringLiteral("The running safety alert kept on this device is damaged and was not taken up again (kept "
                       "as %1). Check on the Ride tab whether your SOS still runs.")
            .arg(where)));
}

QCoro::Task<> postNotice(LocalNotification notice)
{
    try {
        co_await Platform::current().notifications().add(std::move(notice));
    } catch (...) {
        // The terminal has said it.
    }
}

// Ids as the backend issues them (a rider's uid, an incident's id): letters and digits. The
// settings kept them without a checksum; a changed byte that leaves this form is caught here.
bool isIssuedId(const std::optional<QString> &text)
{
    static const QRegularExpression id(QStringLiteral("^[A-Za-z0-9]{10,40}$"));
    return text && id.match(*text).hasMatch();
}

// A key one character away from one of the earlier version's keys: a changed byte of its name,
// which would otherwise drop that field without a word.
bool isNearLegacyKey(const QString &key)
{
    return std::any_of(legacyKeys.cbegin(), legacyKeys.cend(), [&key](const QString &legacy) {
        if (key.size() != legacy.size() || key == legacy)
            return false;
        qsizetype differing = 0;
        for (qsizetype i = 0; i < key.size(); ++i)
            differing += key.at(i) != legacy.at(i);
        return differing == 1;
    });
}

// What the settings hold of an earlier version's alert: its keys (none: nothing kept there), and
// the alert when every key is one of its fields with a readable value of its kind, or what is wrong.
struct LegacyRead
{
    QStringList keys;
    std::optional<KeptAlert> alert;
    QString damage;
};

LegacyRead readLegacy(const Settings &settings)
{
    LegacyRead read;
    const QStringList all = settings.keys();
    std::copy_if(all.cbegin(), all.cend(), std::back_inserter(read.keys),
                 [](const QString &key) { return key.startsWith(legacyPrefix) || isNearLegacyKey(key); });
    for (const QString &key : std::as_const(read.keys)) {
        if (!legacyKeys.contains(key)) {
            read.damage = QStringLiteral("settings.ini holds the unknown key %1 beside the alert").arg(key);
            return read;
        }
        if (!settings.value(key).isValid()) {
            read.damage = QStringLiteral("the value of %1 in settings.ini cannot be read").arg(key);
            return read;
        }
    }
    const std::optional<QString> uid = settings.text(legacyUidKey);
    const std::optional<bool> automatic = settings.flag(legacyAutomaticKey);
    const std::optional<qint64> dispatchAt = settings.integer(legacyDispatchKey);
    const bool hasIncident = settings.value(legacyIncidentKey).isValid();
    const std::optional<QString> incident = settings.text(legacyIncidentKey);
    if (!isIssuedId(uid) || !automatic || !dispatchAt || (hasIncident && !isIssuedId(incident)))
        read.damage = QStringLiteral("the alert in settings.ini misses a field or holds one of another form");
    else
        read.alert = KeptAlert{*uid, hasIncident ? incident : std::nullopt, *automatic, *dispatchAt};
    return read;
}

// Writes what the settings held under `keys` beside `path`, for a maintainer: each value in the
// settings' own stored form, null where it could not be read. The new file's name; empty when it
// could not be written (`error` set).
QString setAsideLegacy(const Settings &settings, const QStringList &keys, const QString &path, QString *error)
{
    QJsonObject held;
    for (const QString &key : keys) {
        const QVariant value = settings.value(key);
        held.insert(key, value.isValid() ? QJsonValue(SettingsValue::encode(value)) : QJsonValue());
    }
    const QString aside = freeNameBeside(path, QStringLiteral(".settings.damaged"));
    return writeJsonObject(aside, held, error) ? aside : QString();
}

// An earlier version's alert, from the settings into the file; the settings keep it until the file
// does. One that does not read back whole is never moved in part: what the settings held is set
// aside beside the file and said, as a damaged file is; when even that fails it stays in the settings.
void moveOutOfSettings(const QString &path)
{
    Settings &settings = Platform::current().settings();
    const LegacyRead read = readLegacy(settings);
    if (read.keys.isEmpty())
        return;
    QString error;
    if (!read.alert) {
        const QString aside = setAsideLegacy(settings, read.keys, path, &error);
        say(read.damage);
        if (aside.isEmpty()) {
            say(error);
            sayUnreadable(QStringLiteral("settings.ini"));
            return;
        }
        sayUnreadable(aside);
    } else if (!QFileInfo::exists(path) && !writeFile(path, *read.alert, &error)) {
        say(error);
        return;
    }
    for (const QString &key : read.keys)
        settings.remove(key);
}

} // namespace

void keepAlertsIn(const QString &file, std::function<void(const QString &line)> announce)
{
    KeptAlertPlace &kept = place();
    kept.file = file;
    kept.announce = std::move(announce);
    kept.inMemory.reset();
    kept.untold = false;
    if (file.isEmpty())
        return;
    removeLeftoverTwins(file);
    removeLeftoverTwins(noticeFile(file));
    kept.untold = QFileInfo::exists(noticeFile(file));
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
    const QString copy = freeNameBeside(kept.file, QStringLiteral(".damaged"));
    const bool moved = QFile::rename(kept.file, copy);
    say(read.damage);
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
    if (!writeFile(kept.file, *this, &error))
        say(error);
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
    if (!kept.file.isEmpty())
        removeLeftoverTwins(kept.file);
    // A damaged file names nobody for sure: it stays for the next start to set aside and say.
    const std::optional<KeptAlert> alert = kept.file.isEmpty() ? kept.inMemory : readFile(kept.file).alert;
    if (alert && alert->uid == uid)
        forget();
}

bool KeptAlert::unreadAlertUntold()
{
    return place().untold;
}

void KeptAlert::tellUnreadAlert()
{
    KeptAlertPlace &kept = place();
    kept.untold = false;
    if (!kept.file.isEmpty() && QFileInfo::exists(noticeFile(kept.file)) && !QFile::remove(noticeFile(kept.file)))
        say(QStringLiteral("%1 cannot be removed: the notice may be told again after a restart")
                .arg(noticeFile(kept.file)));
    postNotice(LocalNotification{
        unreadableKeptAlertNotice, QStringLiteral("QuillMere SOS"),
        featureText(QStringLiteral("Eine auf diesem Gerät laufende Sicherheitsmeldung konnte nach dem Neustart nicht "
                                   "gelesen werden. Prüfe im Tab „Fahrt“, ob dein SOS noch läuft."),
                    QStringLiteral("A safety alert running on this device could not be read after the restart. Check "
                                   "on the Ride tab whether your SOS still runs.")),
        {}, true});
}
