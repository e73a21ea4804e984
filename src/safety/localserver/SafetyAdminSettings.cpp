/*
 * Turns the stored administration record into the settings that apply, and settings back into a
 * record. Reading fetches the document and lays it over the caller's defaults key by key, so one
 * unusable entry costs only its own setting. Writing starts from the full set of keys and blanks
 * the addresses that match the defaults, which the reading side takes as "use the default".
 */
#include "SafetyAdminSettings.h"

#include "backend/DocumentDatabase.h"
#include "backend/database/DocumentPath.h"
#include "text/DictionaryReaders.h"

namespace {

// Reading, writing and the key lists share these names; after a rename, values saved under the old
// key would no longer be found and the default would apply.
const QString adminEnabledKey = QStringLiteral("enabled");
const QString adminAutomaticKey = QStringLiteral("autoDetectionEnabled");
const QString adminDevicesKey = QStringLiteral("deviceTestsAccepted");
const QString adminPrivacyReviewKey = QStringLiteral("privacyReviewAccepted");
const QString adminStoresKey = QStringLiteral("storeReviewAccepted");
const QString adminPrivacyUrlKey = QStringLiteral("privacyUrl");
const QString adminTermsUrlKey = QStringLiteral("termsUrl");

bool storedAdminSwitch(const QVariantMap &stored, const QString &key, bool fallback)
{
    // The type is checked first because toBool() also converts numbers and texts: a stored 1 gives
    // the fallback, while a stored false overrides a default of true.
    const QVariant value = stored.value(key);
    return value.typeId() == QMetaType::Bool ? value.toBool() : fallback;
}

QString storedAdminAddress(const QVariantMap &stored, const QString &key, const QString &fallback)
{
    const QString value = str(stored, key).value_or(QString());
    return value.isEmpty() ? fallback : value;
}

} // namespace

QStringList SafetyAdminSettings::switchKeys()
{
    return {adminEnabledKey, adminAutomaticKey, adminDevicesKey, adminPrivacyReviewKey, adminStoresKey};
}

QStringList SafetyAdminSettings::addressKeys()
{
    return {adminPrivacyUrlKey, adminTermsUrlKey};
}

SafetyAdminSettings SafetyAdminSettings::applied(const QVariantMap &stored, const SafetyAdminSettings &defaults)
{
    SafetyAdminSettings settings;
    settings.enabled = storedAdminSwitch(stored, adminEnabledKey, defaults.enabled);
    settings.autoDetectionEnabled = storedAdminSwitch(stored, adminAutomaticKey, defaults.autoDetectionEnabled);
    settings.deviceTestsAccepted = storedAdminSwitch(stored, adminDevicesKey, defaults.deviceTestsAccepted);
    settings.privacyReviewAccepted = storedAdminSwitch(stored, adminPrivacyReviewKey, defaults.privacyReviewAccepted);
    settings.storeReviewAccepted = storedAdminSwitch(stored, adminStoresKey, defaults.storeReviewAccepted);
    settings.privacyUrl = storedAdminAddress(stored, adminPrivacyUrlKey, defaults.privacyUrl);
    settings.termsUrl = storedAdminAddress(stored, adminTermsUrlKey, defaults.termsUrl);
    return settings;
}

QVariantMap SafetyAdminSettings::storedOver(const SafetyAdminSettings &defaults) const
{
    // Switches are stored even when they equal the default, so a later change of the defaults
    // moves only the blanked addresses.
    QVariantMap record = asFirestoreData();
    if (privacyUrl == defaults.privacyUrl)
        record.insert(adminPrivacyUrlKey, QString());
    if (termsUrl == defaults.termsUrl)
        record.insert(adminTermsUrlKey, QString());
    return record;
}

QVariantMap SafetyAdminSettings::asFirestoreData() const
{
    return {{adminEnabledKey, enabled},
            {adminAutomaticKey, autoDetectionEnabled},
            {adminDevicesKey, deviceTestsAccepted},
            {adminPrivacyReviewKey, privacyReviewAccepted},
            {adminStoresKey, storeReviewAccepted},
            {adminPrivacyUrlKey, privacyUrl},
            {adminTermsUrlKey, termsUrl}};
}

// The defaults are taken by value because the coroutine uses them after suspending; the database
// is a reference and must outlive the task.
QCoro::Task<SafetyAdminSettings> appliedSafetyAdminSettings(DocumentDatabase &database, SafetyAdminSettings defaults)
{
    const DocumentSnapshot saved = co_await database.getDocument(DocumentPath::parse(QLatin1String(localSafetyAdminSettingsPath)));
    co_return SafetyAdminSettings::applied(saved.data, defaults);
}
