#pragma once

#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QtGlobal>

#include <optional>

// One update the backend announces: what to show and where to get it.
struct UpdateNotice
{
    QString version;
    qint64 build = 0;
    QString message;
    // Where to download it; empty when neither the document nor the settings give an address.
    QUrl url;
    bool mandatory = true;

    bool operator==(const UpdateNotice &) const = default;

    // The text stored when the rider dismisses this optional update: version, "#", build ("1.4.0#37").
    QString token() const;
    // For screens: "version", "build", "message", "url" (empty text when none), "mandatory".
    QVariantMap toVariantMap() const;
};

// The installed application's version and build as the update check compares them.
struct InstalledVersion
{
    QString version; // "0" when the application has none
    qint64 build = 0; // 0 when the build is missing or not a decimal number

    static InstalledVersion current();
};

// True when the dotted version `a` is newer than `b`: pieces compared as decimal numbers, position
// by position; a missing or non-numeric piece counts as 0, empty pieces are dropped.
bool isVersionNewerThan(const QString &a, const QString &b);

// Reads the update document ("appConfig/ios") against the installed version: the notice when an
// update exists, none otherwise. `fallbackUrl` stands in for a missing or unusable "downloadUrl".
std::optional<UpdateNotice> readUpdateNotice(const QVariantMap &document, const InstalledVersion &installed,
                                             const QUrl &fallbackUrl);
