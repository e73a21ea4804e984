#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <qcorotask.h>

class DocumentDatabase;

// Where the embedded backend keeps the SOS administration's settings: the release switches
// ("enabled", "autoDetectionEnabled"), their review confirmations and the addresses of the
// service's privacy and terms pages ("privacyUrl", "termsUrl"). The administrator's functions write
// the record; the safety functions follow it.
inline constexpr auto localSafetyAdminSettingsPath = "adminSettings/safety";

// The SOS administration's seven settings as they apply. The administrator's panel shows them and
// the safety functions follow them; both read them through applied() over the same machine
// defaults, so that what the panel shows is what riders get, before anything is saved as well as
// after. A record's key that is missing (or holds another kind) takes the default. The values
// below are the machine's defaults unless its owner gives others (LocalSafetyOptions).
struct SafetyAdminSettings
{
    // The safety area is released to riders.
    bool enabled = true;
    // Fall detection and automatic ride recognition are released: one switch serves both.
    bool autoDetectionEnabled = true;
    // The review confirmations that go with the release; they release nothing themselves.
    bool deviceTestsAccepted = false;
    bool privacyReviewAccepted = false;
    bool storeReviewAccepted = false;
    // Addresses of the service's privacy and terms pages; empty: none.
    QString privacyUrl;
    QString termsUrl;

    // The record's keys, each of which a save must name: the five switches, the two addresses.
    static QStringList switchKeys();
    static QStringList addressKeys();
    // What applies with the stored record `stored` (empty when none) over `defaults`: each switch
    // that holds a boolean, each address that holds a non-empty text; the rest keeps the default.
    static SafetyAdminSettings applied(const QVariantMap &stored, const SafetyAdminSettings &defaults);
    // The record to store for these settings: an address equal to the default is kept empty, so
    // that it goes on following the machine's own (whose host may change between starts).
    QVariantMap storedOver(const SafetyAdminSettings &defaults) const;
    // The seven keys, as "getSafetyAdminSettings" answers them.
    QVariantMap asFirestoreData() const;

    friend bool operator==(const SafetyAdminSettings &, const SafetyAdminSettings &) = default;
};

// The settings that apply now: the stored record over `defaults`.
QCoro::Task<SafetyAdminSettings> appliedSafetyAdminSettings(DocumentDatabase &database, SafetyAdminSettings defaults);
