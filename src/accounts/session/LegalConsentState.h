#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// The backend's answer about the current terms of use and privacy policy for the signed-in rider.
struct LegalConsentState
{
    QString currentVersion;
    // The rider must (again) accept the current version.
    bool required = false;
    // The rider's choice about feedback surveys and news by e-mail.
    bool emailUpdates = false;
    std::optional<QUrl> termsURL;
    std::optional<QUrl> privacyURL;

    // Read leniently from an answer of "getLegalConsent" or "acceptLegalTerms"; anything but a
    // dictionary reads as an empty one (nothing required). Addresses count only as web addresses.
    static LegalConsentState fromAnswer(const QVariant &answer);

    bool operator==(const LegalConsentState &) const = default;
};
