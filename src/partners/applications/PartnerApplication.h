#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// One outside application's partner record as "getSafetyPartners" lists it, kept whole; the values
// below are read from it leniently (a value of another kind counts as missing).
struct PartnerApplication
{
    QVariantMap raw;

    // The "id" text, or empty.
    QString id() const;
    // "status", or "PENDING" when there is no text.
    QString status() const;
    // "submittedAt" when the record has that key at all, otherwise "createdAt", as a number; 0 when
    // the chosen value is no number.
    qint64 submittedAt() const;
    // The "v" query item of "reviewVideoUrl", when it is a plain video id ([A-Za-z0-9_-], at most 64
    // characters): only such an id goes into a thumbnail address.
    std::optional<QString> videoId() const;
    // "platforms" when it is a list of texts only; otherwise empty.
    QStringList platforms() const;
    bool isWebsiteApplication() const;
    bool isEmailVerified() const;
    // A website application is approved only with a verified e-mail and a test video.
    bool meetsApprovalConditions() const;
    // The address under `key` when it may be opened (http or https with a host); none otherwise.
    std::optional<QUrl> link(const QString &key) const;
    // The thumbnail of the test video on `host`; none without a video id or a usable address.
    std::optional<QUrl> thumbnail(const QString &host) const;

    // Everything the card shows, as one map for the screen (see PartnerApplicationsModel).
    QVariantMap card(const QString &thumbnailHost) const;

    // The two texts of the dialog that confirms `action` ("approve", "reject", anything else
    // revokes) for this record.
    QString confirmTitle(const QString &action) const;
    QString confirmMessage(const QString &action) const;
};

// The "partners" list of a "getSafetyPartners" answer; anything but a list of dictionaries gives an
// empty list.
QVariantList partnerRecords(const QVariantMap &answer);
